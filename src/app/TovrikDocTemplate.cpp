/*
 * Opens images by building a document and a view and moving both into a new frame, which this
 * object then owns in a list. The program mode picks the frame class, and callers get a plain
 * pointer they must not delete. Frames whose window is gone are cleared out at the next opening.
 */
#include "app/TovrikDocTemplate.h"

#include "app/BaseImageDoc.h"
#include "app/FloatingChildFrame.h"
#include "app/MDIChildFrame.h"
#include "app/BaseApp.h"
#include "views/BaseImageView.h"

namespace TheTovrik {

TovrikDocTemplate::TovrikDocTemplate(ViewFactory viewFactory) : viewFactory_(std::move(viewFactory)) {}

TovrikDocTemplate::~TovrikDocTemplate() = default;

void TovrikDocTemplate::SetDefaultTitle(BaseImageDoc& document) {
    document.SetTitle("");
}

ImageChildFrame* TovrikDocTemplate::OpenImage(platform::Window* mdiParent, const platform::RECT& rect,
                                              std::string_view title) {
    auto document = std::make_unique<BaseImageDoc>();
    if (!document->OnNewDocument())
        return nullptr;
    SetDefaultTitle(*document);
    // Without a factory the frame is created with a null view.
    std::unique_ptr<BaseView> view = viewFactory_ ? viewFactory_() : nullptr;
    // Closing a window does not remove its entry, so pointers to closed frames become invalid
    // here.
    std::erase_if(frames_, [](const auto& frame) { return !platform::Window::IsWindow(frame->GetSafeHwnd()); });
    const BaseApp* app = BaseApp::Get();
    bool created = false;
    if (app && app->IsFloatingMode()) {
        auto frame = std::make_unique<FloatingChildFrame>();
        created = frame->CreateFloating(rect, title, std::move(document), std::move(view));
        frames_.push_back(std::move(frame));
    } else {
        auto frame = std::make_unique<MDIChildFrame>();
        created = frame->CreateFrame(mdiParent, rect, title, std::move(document), std::move(view));
        frames_.push_back(std::move(frame));
    }
    if (!created) {
        // The frame was appended before the result was checked, so the last entry is the failed
        // one; its document and view were already moved away.
        frames_.pop_back();
        return nullptr;
    }
    // The first update waits until the frame exists; other view classes get none.
    if (auto* imageView = dynamic_cast<BaseImageView*>(frames_.back()->GetView()))
        imageView->OnInitialUpdate();
    return frames_.back().get();
}

ImageChildFrame* TovrikDocTemplate::OpenImage(platform::Window* mdiParent, platform::SIZE size,
                                              std::string_view title) {
    ImageChildFrame* frame = OpenImage(mdiParent, platform::RECT{0, 0, size.cx, size.cy}, title);
    // A new frame does not exactly cover the one opened before it.
    if (frame)
        frame->PlaceAsNew();
    return frame;
}

ImageChildFrame* TovrikDocTemplate::OpenDocumentFile(std::string_view path) {
    // The document lives for this call only.
    BaseImageDoc document;
    document.OnOpenDocument(path);
    return nullptr;
}

} // namespace TheTovrik
