/*
 * Loads a toolbar's picture strip, recolours it to the system's button colours and repaints it as
 * buttons blink. LoadToolBar settles the button size, image size and image count, and
 * RebuildBitmap composes the strip from these and the blinking list. StartBlink and StopBlink keep
 * that list and the single timer its entries share; each tick reaches BlinkStep, which rebuilds
 * the strip or, without pictures, inverts the buttons.
 */
#include "app/CScalableToolBar.h"

#include "app/ToolBarPictures.h"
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

// Paired by position with kMarkerColorIndexes, so both arrays must keep the same order:
// colour-table entry 138, at position 2, becomes COLOR_BTNFACE.
constexpr int kButtonColors[4] = {platform::COLOR_BTNTEXT, platform::COLOR_BTNSHADOW, platform::COLOR_BTNFACE,
                                  platform::COLOR_BTNHIGHLIGHT};
constexpr int kPictureColors = 16;
// What a button adds around its picture.
constexpr platform::SIZE kButtonFrame{7, 7};

// A COLORREF holds red in its lowest byte, while the quad starts with blue: 0x00112233 becomes
// {0x11, 0x22, 0x33, 0}.
platform::RGBQUAD ToQuad(platform::COLORREF color) {
    return platform::RGBQUAD{static_cast<uint8_t>(platform::GetBValue(color)),
                             static_cast<uint8_t>(platform::GetGValue(color)),
                             static_cast<uint8_t>(platform::GetRValue(color)), 0};
}

} // namespace

// The static is filled once, so a colour table changed after the first call doesn't alter the
// markers.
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
        // Comparing a copy and stopping at the first match keeps a colour just written from being
        // taken for a later marker and replaced again.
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
    // Only a 4-bit DIB section has the 16-entry table that the recolouring rewrites; other
    // pictures are refused.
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

platform::SIZE CScalableToolBar::ImageSizeOf(platform::SIZE buttonSize) {
    return platform::SIZE{buttonSize.cx - kButtonFrame.cx, buttonSize.cy - kButtonFrame.cy};
}

// An unknown id returns before anything changes, so the toolbar already loaded stays as it was. A
// missing strip still counts as success: the image count stays 0 and the buttons do without
// pictures.
bool CScalableToolBar::LoadToolBar(int toolbarId) {
    platform::SIZE size;
    if (!GetToolbarButtonSize(toolbarId, size))
        return false;
    ToolBarPictures::Register();
    toolbarId_ = toolbarId;
    imageSize_ = ImageSizeOf(size);
    SetButtonSize(size);
    bitmapWidth_ = bitmapHeight_ = imageCount_ = 0;
    if (std::unique_ptr<platform::Bitmap> strip = LoadScaledBitmap(toolbarId)) {
        bitmapWidth_ = strip->GetWidth();
        bitmapHeight_ = strip->GetHeight();
        // Whole images only: toolbar 128 has 32x24 buttons and so 25x17 images, and a strip 410
        // wide gives 16 of them. RebuildBitmap then wants a width of 400 and loads the strip again
        // at that size instead of using this one.
        imageCount_ = bitmapWidth_ / imageSize_.cx;
        RebuildBitmap(false, std::move(strip));
    }
    return true;
}

// A command already blinking keeps its first alternate and phase. The new entry starts with the
// button's own picture, so the other look first appears at the next step.
void CScalableToolBar::StartBlink(int command, int bitmapId, platform::UINT intervalMs) {
    if (IsBlinking(command))
        return;
    BUTTON_BLINK_DESCRIPTION blink{command, bitmapId, nullptr, false};
    if (bitmapId != 0)
        blink.alternate = LoadScaledBitmap(bitmapId);
    blinking_.push_back(std::move(blink));
    // The first entry's interval drives the shared timer; buttons added while it runs blink at
    // that pace, whatever interval they pass.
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
    // This has to come before the erase, since the step only turns back buttons still in the list.
    // It flips the other blinking buttons as well.
    if (restore && it->showingAlternate)
        BlinkStep();
    // Its picture is its own again on the next rebuild; a bar without pictures shows it at once.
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
    // The kind is compared as a whole low word, while the states are tested as single bits, so
    // they combine freely with either kind.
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
    if (imageCount_ > 0) {
        RebuildBitmap(true);
        return;
    }
    // Without pictures the buttons blink as their inverted texts.
    for (auto it = blinking_.rbegin(); it != blinking_.rend(); ++it) {
        it->showingAlternate = !it->showingAlternate;
        SetButtonInverted(static_cast<platform::UINT>(it->command), it->showingAlternate);
    }
}

// Starts from a fresh strip each time, because alternates and inversions are painted into the
// pixels; a button back in its normal phase then needs no drawing. The states flip only once the
// strip exists, so a failed load leaves phases and images alone.
bool CScalableToolBar::RebuildBitmap(bool flip, std::unique_ptr<platform::Bitmap> loaded) {
    const platform::SIZE size{imageSize_.cx * imageCount_, imageSize_.cy};
    std::unique_ptr<platform::Bitmap> strip =
        loaded && loaded->GetWidth() == size.cx && loaded->GetHeight() == size.cy ? std::move(loaded)
                                                                                  : LoadScaledBitmap(toolbarId_, &size);
    if (!strip)
        return false;
    for (auto it = blinking_.rbegin(); it != blinking_.rend(); ++it) {
        if (flip)
            it->showingAlternate = !it->showingAlternate;
        if (!it->showingAlternate)
            continue;
        const int index = CommandToIndex(static_cast<platform::UINT>(it->command));
        // A command without a button, or one whose index lies past the strip, has no picture to
        // paint, yet its phase has already flipped and stays in step.
        if (index < 0 || index >= imageCount_)
            continue;
        // Images lie side by side, so with 25-pixel images index 3 starts at x = 75.
        const int x = index * imageSize_.cx;
        if (it->alternate)
            strip->CopyRect(x, 0, imageSize_.cx, imageSize_.cy, *it->alternate, 0, 0);
        else
            strip->InvertRect(x, 0, imageSize_.cx, imageSize_.cy);
    }
    SetButtonImages(*strip, imageSize_);
    for (const BUTTON_BLINK_DESCRIPTION& blink : blinking_)
        SetButtonInverted(static_cast<platform::UINT>(blink.command), blink.showingAlternate);
    return true;
}

} // namespace TheTovrik
