#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/ToolBarControl.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace TheTovrik {

// The main frame's toolbar: loaded in one of four button sizes, its pictures drawn from the strip
// of that size, and able to make buttons blink between their picture and an alternate one (or
// their inverted picture). GUI thread only.
class CScalableToolBar final : public platform::ToolBarControl {
public:
    static constexpr platform::UINT kBlinkTimer = 1000;
    // The colour-table entries whose colours mark text, shadow, face and highlight in the
    // button pictures.
    static constexpr int kMarkerColorIndexes[4] = {136, 137, 138, 139};

    struct BUTTON_BLINK_DESCRIPTION {
        int command = 0;
        // The bitmap resource of its other look, 0 for none.
        int alternateBitmap = 0;
        // Null: the button blinks as its inverted picture.
        std::shared_ptr<platform::Bitmap> alternate;
        bool showingAlternate = false;
    };

    CScalableToolBar(float minScale, float maxScale) : minScale_(minScale), maxScale_(maxScale) {}
    ~CScalableToolBar() override { DestroyWindow(); }

    // The button size of a toolbar resource (128, 139, 145 or 148); false for another id.
    static bool GetToolbarButtonSize(int toolbarId, platform::SIZE& size);
    bool LoadToolBar(int toolbarId);
    // The toolbar resource last loaded, 0 before the first.
    int GetLoadedId() const { return toolbarId_; }

    // A 16-colour picture resource with its marker colours made the button colours, stretched to
    // the size (its own size when null); null when it cannot be read.
    static std::unique_ptr<platform::Bitmap> LoadScaledBitmap(int resourceId,
                                                              const platform::SIZE* size = nullptr);
    // The table's entries that equal a marker (text, shadow, face, highlight) become the matching
    // button colour; the first matching marker wins.
    static void ReplaceMarkerColors(std::vector<platform::RGBQUAD>& table,
                                    std::span<const platform::COLORREF, 4> markers);
    // The markers of the colour table, read on first use.
    static const std::array<platform::COLORREF, 4>& MarkerColors();
    int GetImageCount() const { return imageCount_; }
    platform::SIZE GetImageSize() const { return imageSize_; }
    // The image size of a button size: the button's frame takes the rest.
    static platform::SIZE ImageSizeOf(platform::SIZE buttonSize);

    void StartBlink(int command, int bitmapId, platform::UINT intervalMs);
    void StopBlink(int command, bool restore);
    bool IsBlinking(int command) const;
    bool IsShowingAlternate(int command) const;
    const std::vector<BUTTON_BLINK_DESCRIPTION>& GetBlinking() const { return blinking_; }
    // The button's kind (low word) and state (high word) in one value, as BaseFrame names them.
    // Nothing for a command without a button.
    void SetButtonStyle(platform::UINT command, platform::UINT style);
    float GetMinScale() const { return minScale_; }
    float GetMaxScale() const { return maxScale_; }

protected:
    void OnTimer(platform::UINT id) override;
    void OnLButtonDblClk(platform::UINT, platform::POINT) override {}

private:
    void BlinkStep();
    // The strip made anew from the toolbar's resource (or from the one just loaded, when it has the
    // strip's size), blinking buttons in their next state; false (nothing changed) when it cannot
    // be made.
    bool RebuildBitmap(bool flip, std::unique_ptr<platform::Bitmap> loaded = nullptr);

    int toolbarId_ = 0;
    platform::SIZE imageSize_;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    int imageCount_ = 0;
    std::vector<BUTTON_BLINK_DESCRIPTION> blinking_;
    float minScale_;
    float maxScale_;
};

} // namespace TheTovrik
