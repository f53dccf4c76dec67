#pragma once

#include "app/ImageViewShell.h"

#include <vector>

namespace TheTovrik {

class ImageChildFrame;
class TovrikDocTemplate;
class WorkspaceManager;

// The program's shell for the view manager: its document templates make the image frames in
// the main frame (or floating ones), and the workspace tabs hold the windows.
class ApplicationViewShell final : public ImageViewShell {
public:
    // The size of a new image frame before its image places it.
    static constexpr int kNewFrameWidth = 640;
    static constexpr int kNewFrameHeight = 480;

    // The caller keeps the template alive as long as the shell.
    void AddTemplate(TovrikDocTemplate& docTemplate) { templates_.push_back(&docTemplate); }

    int GetTemplateCount() override { return static_cast<int>(templates_.size()); }
    int GetBoundScreenId(int templateIndex) override;
    void SetBoundScreenId(int templateIndex, int screenId) override;
    ImageUI* OpenDocument(int templateIndex, const std::string& title, bool show) override;
    platform::Window* OpenDocumentFile(const std::string& path) override;
    void SetLockOptions(ImageUI* view, bool lockable, bool forceLock) override;
    void HideFrame(ImageUI* view) override;

    bool AddImageWindow(ImageUI* view, int tab, clsWorkspaceImageConfiguration* configuration) override;
    // A running image has one window: one on another tab is found too, and restoring it shows
    // that tab.
    ImageUI* FindWindowByImageGuid(const GuidString& image) override;
    ImageUI* FindWindowByFieldValues(int screenId, const StringMapping& values) override;
    void RestoreImageWindow(ImageUI* view) override;

    // The frame around the view; null when none.
    static ImageChildFrame* FrameOf(ImageUI* view);

private:
    std::vector<TovrikDocTemplate*> templates_;
};

} // namespace TheTovrik
