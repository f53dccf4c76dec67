#include "app/AppImageViewServices.h"

#include "dialogs/KQ_MsgBox.h"

namespace TheTovrik {

void AppImageViewServices::ShowMessage(const std::string& text, const std::string& caption,
                                       platform::Window* parent) {
    KQ_MsgBox box(text, caption, parent);
    box.DoModal();
}

} // namespace TheTovrik
