#pragma once

#include "app/ImageFrameView.h"
#include "app/WorkspaceWindow.h"
#include "views/TovrikView.h"

namespace TheTovrik {

// The image view as the image frames host it: answers what a frame asks of its view, and is the
// window a workspace tab holds. It leaves its tab when it goes.
class TovrikImageView final : public TovrikView, public ImageFrameView, public WorkspaceWindow {
public:
    void ForwardFrameClick(platform::POINT) override {}
    void ShowImageStatus(uintptr_t, platform::POINT) override {}
    void MarkFrameModeChanged() override { TovrikView::MarkFrameModeChanged(); }
    bool IsHideOnClose() const override { return TovrikView::IsHideOnClose(); }
    int GetScreenId() const override { return screenId_; }
    int GetScreenId() override { return screenId_; }
    bool IsEditMode() const override { return TovrikView::IsEditMode(); }
    void SetEditMode(bool, bool) override {}

    // WorkspaceWindow.
    const GuidString& GetImageGuid() override { return TovrikView::GetImageGuid(); }
    platform::Window* GetFrameWindow() override;
    ChildFrame* GetChildFrame() override;
    void CloseImageWindow() override { CloseView(); }
    bool IsKept() const override { return kept_; }
    void SetKept(bool kept) override { kept_ = kept; }
    void ApplyImageConfiguration(clsWorkspaceImageConfiguration& image) override;
    // A window opened for a record of the workspace being loaded is one the load keeps.
    void SetImageConfiguration(clsWorkspaceImageConfiguration* image) override {
        configuration_ = image;
        kept_ = kept_ || image != nullptr;
    }
    int GetDataNormalColor() override;
    int GetDataBackgroundColor() override;
    int GetScreenForegroundColor() override;
    int GetScreenBackgroundColor() override;
    double GetZoom() override { return BaseView::GetZoom(); }
    // The view keeps no interface form of its fields; the workspace stores the image without one.
    bool WriteInterface(KQStream&) override { return false; }
    bool IsLocalDocument() override { return false; }
    std::string GetDocumentPathName() override { return {}; }

    clsWorkspaceImageConfiguration* GetImageConfiguration() const { return configuration_; }

protected:
    void OnDestroy() override;

private:
    bool kept_ = false;
    clsWorkspaceImageConfiguration* configuration_ = nullptr;
};

} // namespace TheTovrik
