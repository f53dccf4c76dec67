/*
 * Computes where dialogs and popup editors go, in plain rectangle arithmetic that touches no
 * window. CentreDialog centres on the whole screen and centres again in one half when the twin
 * monitor settings ask for it, PlaceBesideField tries the sides of a field in turn, and FitZoom
 * gives a scale for a window too large for the screen. TwinMonitorSettings carries the settings
 * from and to the profile.
 */
#include "controls/DialogPlacement.h"

#include "util/Profile.h"

namespace TheTovrik {

using platform::RECT;
using platform::SIZE;

namespace {

// Grows (or, with negative amounts, shrinks) the rectangle on each side.
RECT Inflate(RECT r, int dx, int dy) {
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// The size difference is negative for a window smaller than the screen, so the screen shrinks: 800
// in a width of 1920 gives -560 a side, from 560 to 1360. An odd difference loses its half pixel
// on both sides, leaving the result one pixel off the needed size.
RECT CentreIn(SIZE needed, const RECT& screen) {
    return Inflate(screen, (needed.cx - screen.Width()) / 2, (needed.cy - screen.Height()) / 2);
}

} // namespace

TwinMonitorSettings TwinMonitorSettings::Read() {
    TwinMonitorSettings settings;
    settings.twinHorizontal = GetProfileInt(kSection, kTwinHorizontal, 0);
    settings.twinVertical = GetProfileInt(kSection, kTwinVertical, 0);
    settings.horizontalPreferredSide = GetProfileInt(kSection, kHorizontalPreferredSide, 0);
    settings.verticalPreferredSide = GetProfileInt(kSection, kVerticalPreferredSide, 0);
    return settings;
}

void TwinMonitorSettings::Write() const {
    WriteProfileInt(kSection, kTwinHorizontal, twinHorizontal);
    WriteProfileInt(kSection, kHorizontalPreferredSide, horizontalPreferredSide);
    WriteProfileInt(kSection, kTwinVertical, twinVertical);
    WriteProfileInt(kSection, kVerticalPreferredSide, verticalPreferredSide);
}

std::optional<double> FitZoom(SIZE needed, const RECT& screen) {
    if (needed.cx < screen.Width() && needed.cy < screen.Height())
        return std::nullopt;
    // Keeps a zero or negative size out of the divisions below.
    if (needed.cx <= 0 || needed.cy <= 0)
        return std::nullopt;
    // For 2000 x 1100 on 1600 x 1000 the excess is 400 against 100, so the width decides and the
    // zoom is 0.8. Equal excesses go to the height.
    const float zoom = needed.cx - screen.Width() > needed.cy - screen.Height()
                           ? static_cast<float>(screen.Width()) / static_cast<float>(needed.cx)
                           : static_cast<float>(screen.Height()) / static_cast<float>(needed.cy);
    return static_cast<double>(zoom);
}

RECT CentreDialog(SIZE needed, RECT screen, const TwinMonitorSettings& twin) {
    RECT r = CentreIn(needed, screen);
    const int halfWidth = screen.Width() / 2;
    // On a screen from 0 to 3840 a width of 800 lands at 1520 to 2320, across the middle at 1920;
    // side 0 moves it to 560 to 1360, any other side to 2480 to 3280. A dialog as wide as a half
    // or wider stays centred.
    if (twin.twinHorizontal != 0 && r.Width() < halfWidth && r.left < halfWidth && r.right > halfWidth) {
        if (twin.horizontalPreferredSide != 0)
            screen.left = screen.right - halfWidth;
        else
            screen.right = screen.right - halfWidth;
        r = CentreIn(needed, screen);
    }
    const int halfHeight = screen.Height() / 2;
    if (twin.twinVertical != 0 && r.Height() < halfHeight && r.top < halfHeight && r.bottom > halfHeight) {
        if (twin.verticalPreferredSide != 0)
            screen.top = screen.bottom - halfHeight;
        else
            screen.bottom = screen.bottom - halfHeight;
        // Only the top and bottom are taken over, so the horizontal choice made above stands.
        const RECT half = CentreIn(needed, screen);
        r.top = half.top;
        r.bottom = half.bottom;
    }
    return r;
}

RECT PlaceBesideField(SIZE needed, const RECT& field, const RECT& usable) {
    // Beside the field the popup lines up with the field's top, but moves up when it would pass
    // the bottom: top 700 and height 400 with a limit of 800 give 400.
    const int besideTop = field.top + needed.cy > usable.bottom ? usable.bottom - needed.cy : field.top;
    int left = 0;
    int top = 0;
    if (field.right + needed.cx <= usable.right) {
        left = field.right;
        top = besideTop;
    } else if (field.left - needed.cx >= 0) {
        left = field.left - needed.cx;
        top = besideTop;
    } else if (field.bottom + needed.cy <= usable.bottom) {
        // Below or above the field the popup keeps to the right edge of the usable area instead of
        // following the field's left.
        left = usable.right - needed.cx;
        top = field.bottom;
    } else if (field.top - needed.cy >= 0) {
        left = usable.right - needed.cx;
        top = field.top - needed.cy;
    } else {
        left = usable.right - needed.cx;
        top = usable.bottom - needed.cy;
    }
    return RECT{left, top, left + needed.cx, top + needed.cy};
}

} // namespace TheTovrik
