#pragma once

#include "app/ImageFrameView.h"
#include "views/TovrikView.h"

#include <memory>

namespace TheTovrik {

class TextCanvas;

// The image view as the image frames host it: answers what a frame asks of its view.
class TovrikImageView final : public TovrikView, public ImageFrameView {
public:
    // One text column and one text row in list units.
    static constexpr double kTextColumnWidth = 6.2;
    static constexpr int kTextRowHeight = 16;

    // The image as plain text (for mail); null without fields or for an empty image.
    std::unique_ptr<TextCanvas> RenderAsText();
    void ForwardFrameClick(platform::POINT) override {}
    void ShowImageStatus(uintptr_t, platform::POINT) override {}
    void MarkFrameModeChanged() override { TovrikView::MarkFrameModeChanged(); }
    bool IsHideOnClose() const override { return TovrikView::IsHideOnClose(); }
    int GetScreenId() const override { return screenId_; }
    int GetScreenId() override { return screenId_; }
    bool IsEditMode() const override { return TovrikView::IsEditMode(); }
    void SetEditMode(bool edit, bool save) override { TovrikView::SetEditMode(edit, save); }
};

} // namespace TheTovrik
