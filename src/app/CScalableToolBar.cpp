#include "app/CScalableToolBar.h"

#include "views/BaseFrame.h"

#include <algorithm>

namespace TheTovrik {

namespace {

struct ToolbarSize {
    int id;
    platform::SIZE button;
};

constexpr ToolbarSize kToolbarSizes[] = {
    {128, {32, 24}},
    {139, {46, 34}},
    {145, {64, 48}},
    {148, {80, 60}},
};

} // namespace

bool CScalableToolBar::GetToolbarButtonSize(int toolbarId, platform::SIZE& size) {
    for (const ToolbarSize& entry : kToolbarSizes) {
        if (entry.id == toolbarId) {
            size = entry.button;
            return true;
        }
    }
    return false;
}

bool CScalableToolBar::LoadToolBar(int toolbarId) {
    platform::SIZE size;
    if (!GetToolbarButtonSize(toolbarId, size))
        return false;
    SetButtonSize(size);
    imageCount_ = GetButtonCount();
    return true;
}

void CScalableToolBar::StartBlink(int command, int bitmapId, platform::UINT intervalMs) {
    if (IsBlinking(command))
        return;
    blinking_.push_back({command, bitmapId, false});
    if (blinking_.size() == 1)
        SetTimer(kBlinkTimer, intervalMs);
}

void CScalableToolBar::StopBlink(int command, bool restore) {
    const auto it = std::find_if(blinking_.begin(), blinking_.end(),
                                 [command](const BUTTON_BLINK_DESCRIPTION& d) { return d.command == command; });
    if (it == blinking_.end())
        return;
    if (blinking_.size() == 1)
        KillTimer(kBlinkTimer);
    if (restore && it->showingAlternate)
        BlinkStep();
    SetButtonInverted(static_cast<platform::UINT>(command), false);
    blinking_.erase(it);
}

bool CScalableToolBar::IsBlinking(int command) const {
    return std::any_of(blinking_.begin(), blinking_.end(),
                       [command](const BUTTON_BLINK_DESCRIPTION& d) { return d.command == command; });
}

bool CScalableToolBar::IsShowingAlternate(int command) const {
    return std::any_of(blinking_.begin(), blinking_.end(), [command](const BUTTON_BLINK_DESCRIPTION& d) {
        return d.command == command && d.showingAlternate;
    });
}

void CScalableToolBar::SetButtonStyle(platform::UINT command, platform::UINT style) {
    SetCheckButton(command, (style & 0xFFFF) == BaseFrame::kButtonStyleCheckBox);
    SetChecked(command, (style & BaseFrame::kButtonStateChecked) != 0);
    EnableButton(command, (style & BaseFrame::kButtonStateDisabled) == 0);
}

void CScalableToolBar::OnTimer(platform::UINT id) {
    if (id == kBlinkTimer)
        BlinkStep();
    platform::ToolBarControl::OnTimer(id);
}

void CScalableToolBar::BlinkStep() {
    for (auto it = blinking_.rbegin(); it != blinking_.rend(); ++it) {
        it->showingAlternate = !it->showingAlternate;
        SetButtonInverted(static_cast<platform::UINT>(it->command), it->showingAlternate);
    }
}

} // namespace TheTovrik
