#pragma once

#include "app/ImageFrameView.h"
#include "app/WorkspaceWindow.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "dialogs/ScreenColors.h"
#include "views/TovrikView.h"

#include <memory>
#include <optional>

namespace TheTovrik {

class ImageStatusDlg;
class TextCanvas;

// The image view as the image frames host it: answers what a frame asks of its view, is the
// window a workspace tab holds (it leaves its tab when it goes), and gives the colour dialogs its
// screen colours.
class TovrikImageView final : public TovrikView, public ImageFrameView, public WorkspaceWindow, public ScreenColors {
public:
    TovrikImageView();
    ~TovrikImageView() override;

    // Points the colour dialogs at the image view active in the main frame, and their repaints at
    // every image view.
    static void InstallColorServices();
    // Whether any image view has a popup value editor open.
    static bool IsAnyPopupEditorOpen();

    // One text column and one text row in list units.
    static constexpr double kTextColumnWidth = 6.2;
    static constexpr int kTextRowHeight = 16;

    // The image as plain text (for mail); null without fields or for an empty image.
    std::unique_ptr<TextCanvas> RenderAsText();

    void ForwardFrameClick(platform::POINT screen) override { TovrikView::ForwardFrameClick(screen); }
    // Opens the status window at the point; the button is not needed.
    void ShowImageStatus(uintptr_t buttonKey, platform::POINT screen) override;
    // The status window filled from the image, not yet shown.
    std::unique_ptr<ImageStatusDlg> MakeImageStatus(platform::POINT screen);
    void MarkFrameModeChanged() override { TovrikView::MarkFrameModeChanged(); }
    bool IsHideOnClose() const override { return TovrikView::IsHideOnClose(); }
    int GetScreenId() const override { return screenId_; }
    int GetScreenId() override { return screenId_; }
    bool IsEditMode() const override { return TovrikView::IsEditMode(); }
    void SetEditMode(bool edit, bool save) override { TovrikView::SetEditMode(edit, save); }

    // ScreenColors: the field list's colour-table indexes, 0 without one.
    int GetScreenBackgroundColor() const override;
    int GetScreenForegroundColor() const override;
    void SetScreenBackgroundColor(int index) override;
    void SetScreenForegroundColor(int index) override;
    void RepaintNow() override;

    // WorkspaceWindow.
    const GuidString& GetImageGuid() override { return TovrikView::GetImageGuid(); }
    platform::Window* GetFrameWindow() override;
    ChildFrame* GetChildFrame() override;
    void CloseImageWindow() override { CloseView(); }
    bool IsKept() const override { return kept_; }
    void SetKept(bool kept) override { kept_ = kept; }
    void ApplyImageConfiguration(clsWorkspaceImageConfiguration& image) override;
    // A window opened for a record of the workspace being loaded is one the load keeps; the
    // record waits for the image's definition.
    void SetImageConfiguration(clsWorkspaceImageConfiguration* image) override;
    int GetDataNormalColor() override;
    int GetDataBackgroundColor() override;
    int GetScreenForegroundColor() override;
    int GetScreenBackgroundColor() override;
    double GetZoom() override { return BaseView::GetZoom(); }
    bool WriteInterface(KQStream& stream) override { return TovrikView::WriteInterface(stream); }
    bool MatchesFieldValues(const StringMapping& values) override { return TovrikView::MatchesFieldValues(values); }
    bool IsLocalDocument() override { return false; }
    std::string GetDocumentPathName() override { return {}; }

    // The record still waiting for the image's definition; null when none waits.
    clsWorkspaceImageConfiguration* GetImageConfiguration() const { return configuration_.Raw(); }

protected:
    void OnDestroy() override;
    // The zoom presets of the workstation settings: ZoomDefault, ZoomFactor1, ZoomFactor2.
    double GetZoomPresetValue(int preset) const override;
    // A floating frame is maximized or minimized as a window; a frame in the main frame's image
    // area is maximized to fill that area and minimized to its caption bar along its bottom.
    void ShowFrame(FrameShow show) override;
    bool IsFrameMinimized() const override;
    FramePlacement TakeWaitingConfiguration() override;

private:
    // Colours, zoom and stored values of the record onto the image's fields.
    void LayConfiguration(clsWorkspaceImageConfiguration& image);

    bool kept_ = false;
    // The rectangle of a frame maximized in the image area, to come back to.
    std::optional<platform::RECT> normalFrameRect_;
    KQRef_Ptr<clsWorkspaceImageConfiguration> configuration_;
};

// Any image view's fields as plain text (for mail); null without fields or for an empty image.
std::unique_ptr<TextCanvas> RenderImageAsText(BaseImageView& view);

} // namespace TheTovrik
