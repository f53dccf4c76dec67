#pragma once

#include "app/FrameMetrics.h"
#include "app/clsCaptionButton.h"

#include <algorithm>
#include <memory>
#include <string>

namespace TheTovrik {

// The caption of an image frame with its status button: it keeps the full title, gives the
// shortened one, and turns a press and release on the button into opening the image status.
// T is the frame; it repaints (RepaintCaption, RepaintCaptionRect), measures (GetWindowWidth,
// HasMinMaxBox, CaptionTextWidth) and opens the status (ShowImageStatusAt).
template <typename T>
class clsCaptionManager {
public:
    static constexpr int kSizeMaximized = 2;

    clsCaptionManager(T& frame, std::string text) : frame_(frame), text_(std::move(text)) {}
    virtual ~clsCaptionManager() = default;

    void SetButton(std::unique_ptr<clsCaptionButton> button) {
        const bool hadButton = button_ != nullptr;
        pressed_ = nullptr;
        button_ = std::move(button);
        if (hadButton)
            frame_.RepaintCaption();
        else if (button_)
            frame_.RepaintCaptionRect(button_->GetRect());
    }
    void SetButtonValue(uintptr_t key, int value) {
        if (!button_ || button_->GetKey() != key || button_->GetValue() == value)
            return;
        button_->SetValue(value);
        frame_.RepaintCaptionRect(button_->GetRect());
    }
    const clsCaptionButton* GetButton() const { return button_.get(); }
    bool IsPressed() const { return pressed_ != nullptr; }
    bool IsCaptured() const { return captured_; }

    // Points are in window coordinates of the frame.
    clsCaptionButton* HitTest(platform::POINT point) const {
        const platform::RECT* r = button_ ? &button_->GetRect() : nullptr;
        if (r && point.x >= r->left && point.x < r->right && point.y >= r->top && point.y < r->bottom)
            return button_.get();
        return nullptr;
    }
    // True when the press was on the button and is now the manager's.
    bool OnLButtonDown(bool onCaption, platform::POINT point) {
        if (!onCaption || !HitTest(point))
            return false;
        captured_ = true;
        SetPressed(button_.get());
        return true;
    }
    // While captured the button shows pressed exactly while the held mouse is over it.
    void OnMouseMove(bool onCaption, bool leftDown, platform::POINT point) {
        if (captured_)
            SetPressed(onCaption && leftDown ? HitTest(point) : nullptr);
    }
    // True when the release ended a press on the button.
    bool OnLButtonUp(bool onCaption, platform::POINT point) {
        if (!captured_)
            return false;
        captured_ = false;
        SetPressed(nullptr);
        if (clsCaptionButton* hit = onCaption ? HitTest(point) : nullptr)
            frame_.ShowImageStatusAt(*hit);
        return true;
    }

    void OnSetText(std::string text) {
        text_ = std::move(text);
        frame_.RepaintCaption();
    }
    const std::string& GetFullText() const { return text_; }
    // The title as the caption shows it: cut before the button.
    std::string GetText() const {
        if (!button_)
            return text_;
        return ShortenCaptionTitle(text_, button_->GetRect().left,
                                   [this](std::string_view s) { return frame_.CaptionTextWidth(s); });
    }

    void OnSize(int type) {
        if (!button_) {
            return;
        }
        if (type != kSizeMaximized) {
            const platform::RECT old = button_->GetRect();
            button_->CalcRect(frame_.GetWindowWidth(), frame_.HasMinMaxBox(), button_->GetDistance(),
                              button_->GetWidth());
            if (type == lastSizeType_ || lastSizeType_ > kSizeMaximized) {
                const platform::RECT& now = button_->GetRect();
                frame_.RepaintCaptionRect(platform::RECT{std::min(old.left, now.left), std::min(old.top, now.top),
                                                         std::max(old.right, now.right),
                                                         std::max(old.bottom, now.bottom)});
            } else {
                frame_.RepaintCaption();
            }
        }
        lastSizeType_ = type;
    }
    // The narrowest window that still shows the button beside the caption buttons; 0 without one.
    int GetMinTrackWidth() const {
        if (!button_)
            return 0;
        return clsCaptionButton::GetButtonsOffset(frame_.HasMinMaxBox(), button_->GetDistance()) +
               button_->GetWidth() + FrameMetrics::kSmallIcon + 32;
    }

private:
    void SetPressed(clsCaptionButton* button) {
        if (pressed_ == button)
            return;
        pressed_ = button;
        if (button_)
            frame_.RepaintCaptionRect(button_->GetRect());
    }

    T& frame_;
    std::string text_;
    bool captured_ = false;
    std::unique_ptr<clsCaptionButton> button_;
    clsCaptionButton* pressed_ = nullptr;
    int lastSizeType_ = 0;
};

} // namespace TheTovrik
