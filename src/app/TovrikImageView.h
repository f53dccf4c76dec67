#pragma once

#include "app/ImageFrameView.h"
#include "views/TovrikView.h"

namespace TheTovrik {

// The image view as the image frames host it: answers what a frame asks of its view.
class TovrikImageView final : public TovrikView, public ImageFrameView {
public:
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
