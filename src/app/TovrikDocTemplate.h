#pragma once

#include "platform/gui/GuiTypes.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace TheTovrik {

class BaseImageDoc;
class BaseView;
class ImageChildFrame;

namespace platform {
class Window;
}

// Makes the document, view and frame of one image: the frame class follows the program's mode
// (a floating frame in floating mode, else a frame in the main frame's image area). The view
// comes from the factory given, so the image view plugs in here.
class TovrikDocTemplate {
public:
    // The document string of the template's resource 129.
    static constexpr const char* kDocumentString =
        "\nQCalc\nTovrikCalc\nTovrik Calculators (*.qmox)\n.qmox\nTovrik.Document\nTovrik Calculator";

    using ViewFactory = std::function<std::unique_ptr<BaseView>()>;

    explicit TovrikDocTemplate(ViewFactory viewFactory);
    ~TovrikDocTemplate();
    TovrikDocTemplate(const TovrikDocTemplate&) = delete;
    TovrikDocTemplate& operator=(const TovrikDocTemplate&) = delete;

    // New documents are not named after the document type.
    static void SetDefaultTitle(BaseImageDoc& document);
    // A new document, view and frame; null when the frame cannot be made. mdiParent is the main
    // frame in MDI mode. The template keeps the frame until its window is gone.
    ImageChildFrame* OpenImage(platform::Window* mdiParent, const platform::RECT& rect, std::string_view title);
    // The same without a place of its own: the frame goes where the cascade of its area says.
    ImageChildFrame* OpenImage(platform::Window* mdiParent, platform::SIZE size, std::string_view title);
    // The screen the template makes images of; 0 when it is free for any.
    int GetBoundScreenId() const { return boundScreenId_; }
    void SetBoundScreenId(int screenId) { boundScreenId_ = screenId; }
    // "Open Other Document": the document cannot be shown here, so this reports the failure and
    // makes nothing.
    ImageChildFrame* OpenDocumentFile(std::string_view path);

private:
    ViewFactory viewFactory_;
    std::vector<std::unique_ptr<ImageChildFrame>> frames_;
    int boundScreenId_ = 0;
};

} // namespace TheTovrik
