/*
 * Moves single property values in and out of a field, chosen by group bit. Find gives a bit's
 * table entry, and the entry's encoding tells a caller which accessor pair applies, the integer or
 * the string one; Copy follows just this path. The table, the two order arrays and the four
 * accessor switches have to cover the same groups, and nothing checks that at compile time. All
 * data here is constant, so the only thing changed is the field passed in.
 */
#include "peers/BasePropertyGroups.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"

#include <array>

namespace TheTovrik {

namespace {

using Encoding = BasePropertyGroups::Encoding;
using Group = BasePropertyGroups::Group;

// Each row holds the bit, the interface property id and the encoding. The order of rows has no
// effect as long as no bit occurs twice. The size must match the number of rows: a larger one
// would add zeroed entries, and Find would then return a group for bit 0. The encoding must agree
// with the switches below: a String group is served by GetString and SetString, the others by
// GetInt and SetInt.
constexpr std::array<Group, 30> kGroups = {{
    {FieldFlags::F_STATE, 21, Encoding::Int},
    {FieldFlags::F_MANUAL, 10, Encoding::Int},
    {FieldFlags::F_ENABLED, 9, Encoding::Bool},
    {FieldFlags::F_VISIBLE, 8, Encoding::Bool},
    {FieldFlags::F_BLANKABLE, 46, Encoding::Bool},
    {FieldFlags::F_FORMAT, 11, Encoding::Int},
    {FieldFlags::F_LEFT, 1, Encoding::Int},
    {FieldFlags::F_TOP, 2, Encoding::Int},
    {FieldFlags::F_WIDTH, 3, Encoding::Int},
    {FieldFlags::F_HEIGHT, 4, Encoding::Int},
    {FieldFlags::F_TITLE, 8000, Encoding::String},
    {FieldFlags::F_TITLEWIDTH, 6, Encoding::Int},
    {FieldFlags::F_TITLEJUSTIFY, 7, Encoding::Int},
    {FieldFlags::F_JUSTIFY, 5, Encoding::Int},
    {FieldFlags::F_ALIGN, 44, Encoding::Int},
    {FieldFlags::F_RESETTIME, 20, Encoding::Int},
    {FieldFlags::F_FORECOLOR, 16, Encoding::Int},
    {FieldFlags::F_BACKCOLOR, 17, Encoding::Int},
    {FieldFlags::F_TITLEFORECOLOR, 18, Encoding::Int},
    {FieldFlags::F_TITLEBACKCOLOR, 19, Encoding::Int},
    {FieldFlags::F_FONTTYPE, 13, Encoding::Int},
    {FieldFlags::F_FONTSIZE, 14, Encoding::Int},
    {FieldFlags::F_FONTNAME, 8002, Encoding::String},
    {FieldFlags::F_FONTSTYLE, 15, Encoding::Int},
    {FieldFlags::F_MANUALSUPPORTMASK, 45, Encoding::Int},
    {FieldFlags::F_ROUNDTOFORMAT, 12, Encoding::Bool},
    {FieldFlags::F_CUSTOM4, 8005, Encoding::String},
    {FieldFlags::F_PAINTFRAME, 48, Encoding::Int},
    {FieldFlags::F_BLINKINTERVAL, 50, Encoding::Int},
    {FieldFlags::F_IMAGETYPE, 51, Encoding::Int},
}};

// Both arrays hold the same 30 bits, 1 to 33 without 5, 6 and 29. They are deliberately not
// ascending, for instance 31 comes before 4 and 25 before 24, so they must not be sorted.
constexpr std::array<int, 30> kLoadOrder = {1,  2,  3,  31, 4,  7,  28, 8,  9,  10, 11, 12, 13, 14, 15,
                                            30, 16, 17, 18, 19, 20, 21, 22, 23, 25, 24, 26, 27, 32, 33};
// Differs from the load order in one place: bit 30 comes before 14 and 15 here, and after them
// there. A new group has to be added to both.
constexpr std::array<int, 30> kRefreshOrder = {1,  2,  3,  31, 4,  7,  28, 8,  9,  10, 11, 12, 13, 30, 14,
                                               15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 24, 26, 27, 32, 33};

} // namespace

// A linear search through 30 rows. The result points into the constant table, so it stays valid
// and must not be freed.
const Group* BasePropertyGroups::Find(int bit) {
    for (const Group& group : kGroups)
        if (group.bit == bit)
            return &group;
    return nullptr;
}

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const int> BasePropertyGroups::LoadOrder() {
    return kLoadOrder;
}

std::span<const int> BasePropertyGroups::RefreshOrder() {
    return kRefreshOrder;
}

// Handles the 27 groups whose encoding is Int or Bool. A string group or an unlisted bit gives 0,
// which looks the same as a real 0, so a caller that must tell them apart asks Find first.
int32_t BasePropertyGroups::GetInt(const BaseField& field, int bit) {
    switch (bit) {
    case FieldFlags::F_STATE:
        return field.GetState();
    case FieldFlags::F_MANUAL:
        return field.GetManual();
    case FieldFlags::F_ENABLED:
        // Bool groups are brought to exactly 1 or 0, the two values the Bool encoding allows in
        // its single byte.
        return field.IsEnabled() ? 1 : 0;
    case FieldFlags::F_VISIBLE:
        return field.IsVisible() ? 1 : 0;
    case FieldFlags::F_BLANKABLE:
        return field.IsBlankable() ? 1 : 0;
    case FieldFlags::F_FORMAT:
        return field.GetFormat();
    case FieldFlags::F_LEFT:
        return field.GetLeft();
    case FieldFlags::F_TOP:
        return field.GetTop();
    case FieldFlags::F_WIDTH:
        return field.GetWidth();
    case FieldFlags::F_HEIGHT:
        return field.GetHeight();
    case FieldFlags::F_TITLEWIDTH:
        return field.GetTitleWidth();
    case FieldFlags::F_TITLEJUSTIFY:
        return field.GetTitleJustify();
    case FieldFlags::F_JUSTIFY:
        return field.GetJustify();
    case FieldFlags::F_ALIGN:
        return field.GetAlign();
    case FieldFlags::F_RESETTIME:
        return field.GetResetTime();
    case FieldFlags::F_FORECOLOR:
        return field.GetForeColor();
    case FieldFlags::F_BACKCOLOR:
        return field.GetBackColor();
    case FieldFlags::F_TITLEFORECOLOR:
        return field.GetTitleForeColor();
    case FieldFlags::F_TITLEBACKCOLOR:
        return field.GetTitleBackColor();
    case FieldFlags::F_FONTTYPE:
        return field.GetFontType();
    case FieldFlags::F_FONTSIZE:
        return field.GetFontSize();
    case FieldFlags::F_FONTSTYLE:
        return field.GetFontStyle();
    case FieldFlags::F_MANUALSUPPORTMASK:
        return field.GetManualSupportMask();
    case FieldFlags::F_ROUNDTOFORMAT:
        return field.IsRoundToFormat() ? 1 : 0;
    case FieldFlags::F_PAINTFRAME:
        return field.GetPaintFrame();
    case FieldFlags::F_BLINKINTERVAL:
        return field.GetBlinkInterval();
    case FieldFlags::F_IMAGETYPE:
        return field.GetImageType();
    default:
        return 0;
    }
}

// Mirrors GetInt case by case; a group added to one belongs in the other too. String groups and
// unlisted bits are ignored without any sign to the caller.
void BasePropertyGroups::SetInt(BaseField& field, int bit, int32_t value) {
    switch (bit) {
    case FieldFlags::F_STATE:
        field.SetState(value);
        break;
    case FieldFlags::F_MANUAL:
        field.SetManual(value);
        break;
    case FieldFlags::F_ENABLED:
        // Any non-zero value switches the flag on, so 5 and -1 both enable the field and GetInt
        // then has only a bool to report.
        field.SetEnabled(value != 0);
        break;
    case FieldFlags::F_VISIBLE:
        field.SetVisible(value != 0);
        break;
    case FieldFlags::F_BLANKABLE:
        field.SetBlankable(value != 0);
        break;
    case FieldFlags::F_FORMAT:
        field.SetFormat(value);
        break;
    case FieldFlags::F_LEFT:
        field.SetLeft(value);
        break;
    case FieldFlags::F_TOP:
        field.SetTop(value);
        break;
    case FieldFlags::F_WIDTH:
        field.SetWidth(value);
        break;
    case FieldFlags::F_HEIGHT:
        field.SetHeight(value);
        break;
    case FieldFlags::F_TITLEWIDTH:
        field.SetTitleWidth(value);
        break;
    case FieldFlags::F_TITLEJUSTIFY:
        field.SetTitleJustify(value);
        break;
    case FieldFlags::F_JUSTIFY:
        field.SetJustify(value);
        break;
    case FieldFlags::F_ALIGN:
        field.SetAlign(value);
        break;
    case FieldFlags::F_RESETTIME:
        field.SetResetTime(value);
        break;
    case FieldFlags::F_FORECOLOR:
        field.SetForeColor(value);
        break;
    case FieldFlags::F_BACKCOLOR:
        field.SetBackColor(value);
        break;
    case FieldFlags::F_TITLEFORECOLOR:
        field.SetTitleForeColor(value);
        break;
    case FieldFlags::F_TITLEBACKCOLOR:
        field.SetTitleBackColor(value);
        break;
    case FieldFlags::F_FONTTYPE:
        field.SetFontType(value);
        break;
    case FieldFlags::F_FONTSIZE:
        field.SetFontSize(value);
        break;
    case FieldFlags::F_FONTSTYLE:
        field.SetFontStyle(value);
        break;
    case FieldFlags::F_MANUALSUPPORTMASK:
        field.SetManualSupportMask(value);
        break;
    case FieldFlags::F_ROUNDTOFORMAT:
        field.SetRoundToFormat(value != 0);
        break;
    case FieldFlags::F_PAINTFRAME:
        field.SetPaintFrame(value);
        break;
    case FieldFlags::F_BLINKINTERVAL:
        field.SetBlinkInterval(value);
        break;
    case FieldFlags::F_IMAGETYPE:
        field.SetImageType(value);
        break;
    default:
        break;
    }
}

// Covers the three String groups. Other bits give an empty string, which cannot be told from a
// group whose text is empty.
std::string BasePropertyGroups::GetString(const BaseField& field, int bit) {
    switch (bit) {
    case FieldFlags::F_TITLE:
        return field.GetTitle();
    case FieldFlags::F_FONTNAME:
        // The result is a string of its own, so it does not depend on the field after the call.
        return field.GetFontName();
    case FieldFlags::F_CUSTOM4:
        return field.GetToolTip();
    default:
        return {};
    }
}

// The text arrives as a C string and so ends at its first zero character. Bits outside the three
// String groups are ignored.
void BasePropertyGroups::SetString(BaseField& field, int bit, const char* text) {
    switch (bit) {
    case FieldFlags::F_TITLE:
        field.SetTitle(text);
        break;
    case FieldFlags::F_FONTNAME:
        field.SetFontName(text);
        break;
    case FieldFlags::F_CUSTOM4:
        field.SetToolTip(text);
        break;
    default:
        break;
    }
}

// Reads from source and writes through field's setter, with Bool groups going the integer way as 1
// or 0. A bit without a table entry changes nothing, so class-specific bits must be copied
// elsewhere.
void BasePropertyGroups::Copy(BaseField& field, const BaseField& source, int bit) {
    const Group* group = Find(bit);
    if (!group)
        return;
    // The temporary string lives until SetString returns, which keeps its c_str() valid for the
    // whole call, even when field and source are the same object.
    if (group->encoding == Encoding::String)
        SetString(field, bit, GetString(source, bit).c_str());
    else
        SetInt(field, bit, GetInt(source, bit));
}

} // namespace TheTovrik
