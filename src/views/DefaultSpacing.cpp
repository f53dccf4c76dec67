/*
 * Loads and saves the spacing defaults as integers in one profile section; the entry names in both
 * methods must match, or a saved value would not be read back.
 */
#include "views/DefaultSpacing.h"
#include "util/Profile.h"

namespace TheTovrik {

DefaultSpacing DefaultSpacing::FromProfile() {
    // An untouched object supplies the fallbacks, so the member initialisers are their only
    // source: a missing XGap gives 2.
    const DefaultSpacing defaults;
    DefaultSpacing spacing;
    spacing.idOffset = GetProfileInt(kSection, "IDOffset", defaults.idOffset);
    spacing.width = GetProfileInt(kSection, "Width", defaults.width);
    spacing.titleWidth = GetProfileInt(kSection, "TitleWidth", defaults.titleWidth);
    spacing.xGap = GetProfileInt(kSection, "XGap", defaults.xGap);
    spacing.yGap = GetProfileInt(kSection, "YGap", defaults.yGap);
    spacing.xOffset = GetProfileInt(kSection, "XOffset", defaults.xOffset);
    spacing.yOffset = GetProfileInt(kSection, "YOffset", defaults.yOffset);
    // Only a stored 1 counts as true; 0, 2 or -1 all read as false.
    spacing.equalGaps = GetProfileInt(kSection, "EqualGap", defaults.equalGaps ? 1 : 0) == 1;
    return spacing;
}

void DefaultSpacing::WriteToProfile() const {
    WriteProfileInt(kSection, "IDOffset", idOffset);
    WriteProfileInt(kSection, "Width", width);
    WriteProfileInt(kSection, "TitleWidth", titleWidth);
    WriteProfileInt(kSection, "XGap", xGap);
    WriteProfileInt(kSection, "YGap", yGap);
    WriteProfileInt(kSection, "XOffset", xOffset);
    WriteProfileInt(kSection, "YOffset", yOffset);
    WriteProfileInt(kSection, "EqualGap", equalGaps ? 1 : 0);
}

} // namespace TheTovrik
