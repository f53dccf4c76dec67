#include "app/BaseImageDoc.h"

#include "platform/gui/MessageBox.h"

namespace TheTovrik {

bool BaseImageDoc::OnOpenDocument(std::string_view) {
    platform::MessageBox(nullptr, kOpenFailure, "", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool BaseImageDoc::OnSaveDocument(std::string_view) {
    return false;
}

} // namespace TheTovrik
