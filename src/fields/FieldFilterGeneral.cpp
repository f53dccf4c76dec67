/*
 * Matches fields against a prototype whose change mask doubles as the list of criteria. Setting a
 * property on the prototype marks its group, and Accept then compares just the marked groups
 * through SameProperty, stopping at the first difference. Clearing the prototype's marks therefore
 * drops the criteria, even though its values remain.
 */
#include "fields/FieldFilterGeneral.h"
#include "fields/FieldTypeCodes.h"

namespace TheTovrik {

namespace {

// The compared properties; value, class-specific, blink and image type groups never are.
bool SameProperty(const BaseField& a, const BaseField& b, int bit) {
    // Both fields are read through the same getters and compared for exact equality, with no
    // tolerance for positions or sizes.
    switch (bit) {
    case FieldFlags::F_STATE:
        return a.GetState() == b.GetState();
    case FieldFlags::F_MANUAL:
        return a.GetManual() == b.GetManual();
    case FieldFlags::F_ENABLED:
        return a.IsEnabled() == b.IsEnabled();
    case FieldFlags::F_VISIBLE:
        return a.IsVisible() == b.IsVisible();
    case FieldFlags::F_BLANKABLE:
        return a.IsBlankable() == b.IsBlankable();
    case FieldFlags::F_ROUNDTOFORMAT:
        return a.IsRoundToFormat() == b.IsRoundToFormat();
    case FieldFlags::F_PAINTFRAME:
        return a.GetPaintFrame() == b.GetPaintFrame();
    case FieldFlags::F_FORMAT:
        return a.GetFormat() == b.GetFormat();
    case FieldFlags::F_LEFT:
        return a.GetLeft() == b.GetLeft();
    case FieldFlags::F_TOP:
        return a.GetTop() == b.GetTop();
    case FieldFlags::F_WIDTH:
        return a.GetWidth() == b.GetWidth();
    case FieldFlags::F_HEIGHT:
        return a.GetHeight() == b.GetHeight();
    case FieldFlags::F_TITLE:
        return a.GetTitle() == b.GetTitle();
    case FieldFlags::F_TITLEWIDTH:
        return a.GetTitleWidth() == b.GetTitleWidth();
    case FieldFlags::F_TITLEJUSTIFY:
        return a.GetTitleJustify() == b.GetTitleJustify();
    case FieldFlags::F_JUSTIFY:
        return a.GetJustify() == b.GetJustify();
    case FieldFlags::F_ALIGN:
        return a.GetAlign() == b.GetAlign();
    case FieldFlags::F_RESETTIME:
        return a.GetResetTime() == b.GetResetTime();
    case FieldFlags::F_FORECOLOR:
        return a.GetForeColor() == b.GetForeColor();
    case FieldFlags::F_BACKCOLOR:
        return a.GetBackColor() == b.GetBackColor();
    case FieldFlags::F_TITLEFORECOLOR:
        return a.GetTitleForeColor() == b.GetTitleForeColor();
    case FieldFlags::F_TITLEBACKCOLOR:
        return a.GetTitleBackColor() == b.GetTitleBackColor();
    case FieldFlags::F_FONTTYPE:
        return a.GetFontType() == b.GetFontType();
    case FieldFlags::F_FONTSIZE:
        return a.GetFontSize() == b.GetFontSize();
    case FieldFlags::F_FONTNAME:
        return a.GetFontName() == b.GetFontName();
    case FieldFlags::F_FONTSTYLE:
        return a.GetFontStyle() == b.GetFontStyle();
    case FieldFlags::F_MANUALSUPPORTMASK:
        return a.GetManualSupportMask() == b.GetManualSupportMask();
    // A marked group without a comparison must not reject a field, so it counts as equal.
    default:
        return true;
    }
}

// The highest group with a case above, bit 31. A comparison added for a later group, such as
// F_IMAGETYPE at 33, is never reached unless this limit is raised too.
constexpr int kLastComparedBit = FieldFlags::F_PAINTFRAME;

} // namespace

// Tracking all changes marks a group even when the value set equals the current one. Asking for a
// reset time of 10, the default, thus still becomes a criterion. The id, null list and type given
// here are not compared.
FieldFilterGeneral::FieldFilterGeneral() : prototype_(0, nullptr, FT_CAPTION) {
    prototype_.SetTrackAllChanges(true);
}

bool FieldFilterGeneral::Accept(const BaseField& field) const {
    const FieldFlags& criteria = prototype_.GetChangeFlags();
    // Runs in bit order: with F_VISIBLE (4) and F_LEFT (9) marked, a field of different visibility
    // is refused before its left edge is read.
    for (int bit = 0; bit <= kLastComparedBit; ++bit)
        if (criteria.Test(bit) && !SameProperty(field, prototype_, bit))
            return false;
    return true;
}

} // namespace TheTovrik
