#include "app/CScalableToolBar.h"

#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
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

constexpr int kButtonColors[4] = {platform::COLOR_BTNTEXT, platform::COLOR_BTNSHADOW, platform::COLOR_BTNFACE,
                                  platform::COLOR_BTNHIGHLIGHT};
constexpr int kPictureColors = 16;

platform::RGBQUAD ToQuad(platform::COLORREF color) {
    return platform::RGBQUAD{static_cast<uint8_t>(platform::GetBValue(color)),
                             static_cast<uint8_t>(platform::GetGValue(color)),
                             static_cast<uint8_t>(platform::GetRValue(color)), 0};
}

} // namespace

const std::array<platform::COLORREF, 4>& CScalableToolBar::MarkerColors() {
    static const std::array<platform::COLORREF, 4> markers = [] {
        std::array<platform::COLORREF, 4> colors{};
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = ColorManager::Instance().GetColor(kMarkerColorIndexes[i]);
        return colors;
    }();
    return markers;
}

void CScalableToolBar::ReplaceMarkerColors(std::vector<platform::RGBQUAD>& table,
                                           std::span<const platform::COLORREF, 4> markers) {
    for (platform::RGBQUAD& entry : table) {
        const platform::RGBQUAD original = entry;
        for (size_t i = 0; i < markers.size(); ++i) {
            if (original == ToQuad(markers[i])) {
                entry = ToQuad(platform::GetSysColor(kButtonColors[i]));
                break;
            }
        }
    }
}

std::unique_ptr<platform::Bitmap> CScalableToolBar::LoadScaledBitmap(int resourceId,
                                                                     const platform::SIZE* size) {
    std::unique_ptr<platform::Bitmap> picture = platform::BitmapResources::Load(resourceId);
    if (!picture || !picture->IsDibSection() || picture->GetBitsPerPixel() != 4)
        return nullptr;
    std::vector<platform::RGBQUAD> table = picture->GetDIBColorTable();
    table.resize(kPictureColors);
    ReplaceMarkerColors(table, MarkerColors());
    picture->SetDIBColorTable(0, table);
    return size ? picture->Stretch(size->cx, size->cy)
                : picture->Stretch(picture->GetWidth(), picture->GetHeight());
}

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
    const auto it =
        std::find_if(blinking_.begin(), blinking_.end(),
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
