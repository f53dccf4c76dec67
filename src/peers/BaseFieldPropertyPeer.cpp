/*
 * Turns a field's values into editable text and typed text back into setter calls. The constructor
 * loads the choice lists and fills the property table; callers then name a property by its index
 * there, and GetPropertyText and SetPropertyText switch on the entry's bit to reach the matching
 * accessor. The Format and Parse helpers convert in between, those for choices and flags through
 * the virtual GetChoiceList. SetPropertyText calls a setter only after the text has parsed, so
 * rejected text leaves the field untouched. A new common property needs an AddProperty call and a
 * case in both switches.
 */
#include "peers/BaseFieldPropertyPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldType.h"
#include "lists/StringMapping.h"
#include "peers/FieldPropertyLists.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/ValueFormat.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace TheTovrik {

namespace {

// Flags lists name at most this many rows, one per bit.
constexpr int kFlagRows = 32;
// A font style of -1 (the list's) is shown as this one.
constexpr int kDefaultFontStyleShown = 8;

// The cast to unsigned char matters: isspace is undefined for the negative values a plain char can
// hold. Blank text yields a pointer to its terminator, not null.
const char* SkipBlanks(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

char UpperOf(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

char LowerOf(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

// field_ is set in the initialiser list because IsRoot already reads it here. A null field counts
// as not being the root and gets the ordinary set. The order of the AddProperty calls fixes each
// property's index.
BaseFieldPropertyPeer::BaseFieldPropertyPeer(BaseField* field) : field_(field) {
    FieldPropertyLists::Load(choiceLists_);
    if (!IsRoot()) {
        AddProperty("Left", FieldFlags::F_LEFT, PK_TEXT, 0);
        AddProperty("Top", FieldFlags::F_TOP, PK_TEXT, 0);
        AddProperty("Title Justification", FieldFlags::F_TITLEJUSTIFY, PK_CHOICE, kJustificationList);
        AddProperty("Visible", FieldFlags::F_VISIBLE, PK_CHOICE, kBooleanList);
        AddProperty("Enable", FieldFlags::F_ENABLED, PK_CHOICE, kBooleanList);
        AddProperty("Paint Frame", FieldFlags::F_PAINTFRAME, PK_CHOICE, kPaintFrameList);
        AddProperty("Alignment", FieldFlags::F_ALIGN, PK_CHOICE, kAlignmentList);
        AddProperty("Width", FieldFlags::F_WIDTH, PK_TEXT, 0);
        AddProperty("Height", FieldFlags::F_HEIGHT, PK_TEXT, 0);
        // The tool tip travels under the F_CUSTOM4 bit; both switches below map that bit to
        // GetToolTip and SetToolTip.
        AddProperty("Tool Tip", FieldFlags::F_CUSTOM4, PK_TEXT, 0);
        AddProperty("Blink Interval", FieldFlags::F_BLINKINTERVAL, PK_TEXT, 0);
    } else {
        // The root's sizes carry a choice list, which is why GetPropertyText and SetPropertyText
        // ask IsRoot before they handle width and height.
        AddProperty("Width", FieldFlags::F_WIDTH, PK_CHOICE_OR_NUMBER, kScreenWidthList);
        AddProperty("Height", FieldFlags::F_HEIGHT, PK_CHOICE_OR_NUMBER, kScreenHeightList);
        AddProperty("Image Type", FieldFlags::F_IMAGETYPE, PK_CHOICE, kImageTypeList);
    }
    AddProperty("Title", FieldFlags::F_TITLE, PK_TEXT, 0);
    AddProperty("Title Fore Color", FieldFlags::F_TITLEFORECOLOR, PK_CHOICE, kColorList);
    AddProperty("Title Back Color", FieldFlags::F_TITLEBACKCOLOR, PK_CHOICE, kColorList);
    AddProperty("Font Type", FieldFlags::F_FONTTYPE, PK_CHOICE, kFontTypeList);
    AddProperty("Font Size", FieldFlags::F_FONTSIZE, PK_CHOICE, kFontSizeList);
    AddProperty("Font Name", FieldFlags::F_FONTNAME, PK_TEXT, 0);
    AddProperty("Font Style", FieldFlags::F_FONTSTYLE, PK_FLAGS, kFontStyleList);
}

BaseFieldPropertyPeer::~BaseFieldPropertyPeer() = default;

bool BaseFieldPropertyPeer::IsRoot() const {
    return field_ && field_->GetType() == FT_LISTROOT;
}

// Appends without looking for duplicates. With two entries for one bit, the Find methods and the
// Remove methods built on them reach only the earlier one. A null name is stored as an empty one.
bool BaseFieldPropertyPeer::AddProperty(const char* name, int bit, int kind, int list) {
    properties_.push_back(PropertyInfo{name ? name : "", bit, kind, list});
    return true;
}

bool BaseFieldPropertyPeer::RemovePropertyById(int bit) {
    const int index = FindPropertyById(bit);
    if (index < 0)
        return false;
    // Every later property moves down by one, so indexes and PropertyInfo pointers obtained before
    // the call must be looked up again.
    properties_.erase(properties_.begin() + index);
    return true;
}

bool BaseFieldPropertyPeer::RemovePropertyByName(const char* name) {
    const int index = FindPropertyByName(name);
    if (index < 0)
        return false;
    properties_.erase(properties_.begin() + index);
    return true;
}

int BaseFieldPropertyPeer::FindPropertyById(int bit) const {
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (properties_[static_cast<size_t>(i)].bit == bit)
            return i;
    return -1;
}

int BaseFieldPropertyPeer::FindPropertyByName(const char* name) const {
    if (!name)
        return -1;
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (properties_[static_cast<size_t>(i)].name == name)
            return i;
    return -1;
}

// The pointer leads into the vector and holds only until the next AddProperty or Remove call.
const BaseFieldPropertyPeer::PropertyInfo* BaseFieldPropertyPeer::GetPropertyAt(int index) const {
    if (index < 0 || index >= GetPropertyCount())
        return nullptr;
    return &properties_[static_cast<size_t>(index)];
}

int BaseFieldPropertyPeer::GetPropertyBit(int index) const {
    const PropertyInfo* info = GetPropertyAt(index);
    return info ? info->bit : -1;
}

const StringMapping* BaseFieldPropertyPeer::GetChoiceList(int index) const {
    const PropertyInfo* info = GetPropertyAt(index);
    // List 0 marks a property without choices, so no list may be registered for use under that
    // number.
    if (!info || info->list == 0)
        return nullptr;
    return choiceLists_.Lookup(info->list);
}

// A missing list, a value without a row and a row without a name all end in kNoChoiceText, so the
// text is replaced in every case.
void BaseFieldPropertyPeer::FormatChoice(std::string& text, int value, int index) const {
    const StringMapping* list = GetChoiceList(index);
    const int row = list ? list->FindRowByValue(value) : -1;
    const std::string* name = row >= 0 ? list->GetShortName(row) : nullptr;
    text = name ? *name : kNoChoiceText;
}

void BaseFieldPropertyPeer::FormatChoiceOrInt(std::string& text, int value, int index) const {
    FormatChoice(text, value, index);
    // The failed lookup is recognised by its text, so a row whose short name is "!Index" would
    // show as its number.
    if (text == kNoChoiceText)
        FormatInt(text, value);
}

// The list has to be tried first. ParseInt accepts any text that begins with a number, so a row
// named "640 wide" would otherwise be read as 640 instead of the row's own value.
bool BaseFieldPropertyPeer::ParseChoiceOrInt(int& value, const char* text, int index) const {
    return ParseChoice(value, text, index) || ParseInt(value, text);
}

// Leaves value alone unless a row matches, which lets callers go on to ParseInt with the same
// variable.
bool BaseFieldPropertyPeer::ParseChoice(int& value, const char* text, int index) const {
    const StringMapping* list = GetChoiceList(index);
    if (!list || !text)
        return false;
    const int row = list->FindRowByShortName(text);
    if (row < 0)
        return false;
    value = list->GetValue(row);
    return true;
}

void BaseFieldPropertyPeer::FormatInt(std::string& text, int value) {
    text = std::to_string(value);
}

void BaseFieldPropertyPeer::FormatDouble(std::string& text, double value) {
    char buffer[64];
    // Sixteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3. The longest
    // result, with sign and exponent, is far shorter than the buffer. to_chars writes no
    // terminator, hence the assignment up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    text.assign(buffer, result.ptr);
}

void BaseFieldPropertyPeer::FormatDate(std::string& text, const KQDate& date) {
    text = ValueFormat::Instance().FormatDate(date, kDateFormat);
}

// Text after the number is ignored: "12px" gives 12, "0x1F" gives 31 and "010" gives 8. On failure
// value keeps what it had.
bool BaseFieldPropertyPeer::ParseInt(int& value, const char* text) {
    if (!text)
        return false;
    const char* start = SkipBlanks(text);
    const char* digits = (*start == '-' || *start == '+') ? start + 1 : start;
    // strtoll returns 0 when it finds no number, which would look like a typed 0, so a digit is
    // required beforehand.
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return false;
    const long long read = std::strtoll(start, nullptr, 0);
    // Reading in the wider type lets out-of-range numbers stop at the int limits instead of
    // wrapping: "0xFFFFFFFF" gives 2147483647, not -1.
    value = static_cast<int>(read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : read);
    return true;
}

bool BaseFieldPropertyPeer::ParseDouble(double& value, const char* text) {
    if (!text)
        return false;
    const char* start = SkipBlanks(text);
    // from_chars, unlike strtod, rejects a leading plus sign. It also ignores the locale, so the
    // decimal separator is a point everywhere.
    if (*start == '+')
        ++start;
    const char* end = start + std::strlen(start);
    double read = 0.0;
    const auto result = std::from_chars(start, end, read, std::chars_format::general);
    if (result.ptr == start || result.ec == std::errc::invalid_argument)
        return false;
    value = read;
    return true;
}

bool BaseFieldPropertyPeer::ParseDate(KQDate& date, const char* text) {
    if (!text)
        return false;
    try {
        ValueFormat::Instance().ParseDate(date, text);
    } catch (const KQException&) {
        return false;
    }
    return true;
}

// With rows 1 to 3 named Bold, Italic and Underline, value 5 (bits 0 and 2) gives "UiB". Rows
// without a name add no letter, so the named rows must run from 1 without a gap for ParseFlags to
// match letters to the same rows.
void BaseFieldPropertyPeer::FormatFlags(std::string& text, int value, int index) {
    const StringMapping* list = GetChoiceList(index);
    if (!list) {
        text = kNoChoiceText;
        return;
    }
    text.clear();
    // The shift works on an unsigned copy so that a negative value, with bit 31 set, is handled as
    // plain bits.
    const auto bits = static_cast<unsigned>(value);
    for (int row = kFlagRows; row >= 1; --row) {
        const std::string* name = list->GetShortName(row);
        if (!name || name->empty())
            continue;
        const bool set = ((bits >> (row - 1)) & 1u) != 0;
        text += set ? UpperOf((*name)[0]) : LowerOf((*name)[0]);
    }
}

// Inverse of FormatFlags: with the same three names "UiB" gives 4 + 1 = 5. Shorter text leaves the
// higher bits clear, so "B" gives 1 and empty text gives 0 and succeeds. One wrong letter, or a
// letter for an unnamed row, rejects the whole text.
bool BaseFieldPropertyPeer::ParseFlags(int& value, const char* text, int index) {
    const StringMapping* list = GetChoiceList(index);
    if (!list || !text)
        return false;
    std::string letters(text);
    // The last letter stands for row 1.
    std::string reversed(letters.rbegin(), letters.rend());
    // Besides matching the row limit, this keeps the shift below at 31 or less, the most a 32-bit
    // unsigned allows.
    if (reversed.size() > static_cast<size_t>(kFlagRows))
        return false;
    unsigned bits = 0;
    for (int p = static_cast<int>(reversed.size()); p >= 1; --p) {
        const std::string* name = list->GetShortName(p);
        if (!name || name->empty())
            return false;
        const char c = reversed[static_cast<size_t>(p - 1)];
        if (c == UpperOf((*name)[0]))
            bits |= 1u << (p - 1);
        else if (c != LowerOf((*name)[0]))
            return false;
    }
    value = static_cast<int>(bits);
    return true;
}

void BaseFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const PropertyInfo* info = GetPropertyAt(index);
    if (!info || !field_)
        return;
    BaseField& field = *field_;
    switch (info->bit) {
    case FieldFlags::F_ENABLED:
        // The boolean list needs rows with the values 1 and 0, since these are what is looked up
        // here and what SetPropertyText compares with.
        FormatChoice(text, field.IsEnabled() ? 1 : 0, index);
        break;
    case FieldFlags::F_VISIBLE:
        FormatChoice(text, field.IsVisible() ? 1 : 0, index);
        break;
    case FieldFlags::F_LEFT:
        FormatInt(text, field.GetLeft());
        break;
    case FieldFlags::F_TOP:
        FormatInt(text, field.GetTop());
        break;
    case FieldFlags::F_BLINKINTERVAL:
        FormatInt(text, field.GetBlinkInterval());
        break;
    case FieldFlags::F_WIDTH:
    case FieldFlags::F_HEIGHT: {
        const int size = info->bit == FieldFlags::F_WIDTH ? field.GetWidth() : field.GetHeight();
        if (IsRoot())
            FormatChoiceOrInt(text, size, index);
        else
            FormatInt(text, size);
        break;
    }
    case FieldFlags::F_TITLE:
        text = field.GetTitle();
        break;
    case FieldFlags::F_TITLEJUSTIFY:
        FormatChoice(text, field.GetTitleJustify(), index);
        break;
    case FieldFlags::F_ALIGN:
        FormatChoice(text, field.GetAlign(), index);
        break;
    case FieldFlags::F_TITLEFORECOLOR:
        FormatChoice(text, field.GetTitleForeColor(), index);
        break;
    case FieldFlags::F_TITLEBACKCOLOR:
        FormatChoice(text, field.GetTitleBackColor(), index);
        break;
    case FieldFlags::F_FONTTYPE:
        FormatChoice(text, field.GetFontType(), index);
        break;
    case FieldFlags::F_FONTSIZE:
        FormatChoice(text, field.GetFontSize(), index);
        break;
    case FieldFlags::F_PAINTFRAME:
        FormatChoice(text, field.GetPaintFrame(), index);
        break;
    case FieldFlags::F_IMAGETYPE:
        FormatChoice(text, field.GetImageType(), index);
        break;
    case FieldFlags::F_FONTNAME:
        text = field.GetFontName();
        break;
    case FieldFlags::F_FONTSTYLE: {
        const int32_t style = field.GetFontStyle();
        // -1 has all bits set and would show every letter in upper case; 8 is bit 3 alone, so only
        // the letter of row 4 is.
        FormatFlags(text, style == -1 ? kDefaultFontStyleShown : style, index);
        break;
    }
    case FieldFlags::F_CUSTOM4:
        text = field.GetToolTip();
        break;
    default:
        break;
    }
}

bool BaseFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    const PropertyInfo* info = GetPropertyAt(index);
    if (!info || !field_ || !text)
        return false;
    BaseField& field = *field_;
    int value = 0;
    switch (info->bit) {
    case FieldFlags::F_ENABLED:
        if (!ParseChoice(value, text, index))
            return false;
        field.SetEnabled(value == 1);
        return true;
    case FieldFlags::F_VISIBLE:
        if (!ParseChoice(value, text, index))
            return false;
        field.SetVisible(value == 1);
        return true;
    case FieldFlags::F_LEFT:
    case FieldFlags::F_TOP:
    case FieldFlags::F_BLINKINTERVAL:
        if (!ParseInt(value, text))
            return false;
        // The outer labels admit three bits, so the last branch can only be the blink interval. A
        // bit added to those labels needs its own branch here.
        if (info->bit == FieldFlags::F_LEFT)
            field.SetLeft(value);
        else if (info->bit == FieldFlags::F_TOP)
            field.SetTop(value);
        else
            field.SetBlinkInterval(value);
        return true;
    case FieldFlags::F_WIDTH:
    case FieldFlags::F_HEIGHT:
        // Only the root tries its list before the number, for the reason given at
        // ParseChoiceOrInt; any other field takes a number alone.
        if (!(IsRoot() && ParseChoice(value, text, index)) && !ParseInt(value, text))
            return false;
        if (info->bit == FieldFlags::F_WIDTH)
            field.SetWidth(value);
        else
            field.SetHeight(value);
        return true;
    case FieldFlags::F_TITLE:
        field.SetTitle(text);
        return true;
    case FieldFlags::F_FONTNAME:
        field.SetFontName(text);
        return true;
    case FieldFlags::F_CUSTOM4:
        field.SetToolTip(text);
        return true;
    case FieldFlags::F_TITLEJUSTIFY:
    case FieldFlags::F_JUSTIFY:
    case FieldFlags::F_ALIGN:
    case FieldFlags::F_FONTTYPE:
    case FieldFlags::F_FONTSIZE:
    case FieldFlags::F_PAINTFRAME:
    case FieldFlags::F_IMAGETYPE:
        if (!ParseChoice(value, text, index))
            return false;
        switch (info->bit) {
        case FieldFlags::F_TITLEJUSTIFY:
            field.SetTitleJustify(value);
            break;
        case FieldFlags::F_JUSTIFY:
            field.SetJustify(value);
            break;
        case FieldFlags::F_ALIGN:
            field.SetAlign(value);
            break;
        case FieldFlags::F_FONTTYPE:
            field.SetFontType(value);
            break;
        case FieldFlags::F_FONTSIZE:
            field.SetFontSize(value);
            break;
        case FieldFlags::F_PAINTFRAME:
            field.SetPaintFrame(value);
            break;
        // Stands for F_IMAGETYPE, the one outer label not named in this inner switch. Another bit
        // added above without a case here would end up in SetImageType.
        default:
            field.SetImageType(value);
            break;
        }
        return true;
    case FieldFlags::F_TITLEFORECOLOR:
    case FieldFlags::F_TITLEBACKCOLOR:
        // A colour need not be a row of the list: text that names none is read as a number.
        if (!ParseChoice(value, text, index) && !ParseInt(value, text))
            return false;
        if (info->bit == FieldFlags::F_TITLEFORECOLOR)
            field.SetTitleForeColor(value);
        else
            field.SetTitleBackColor(value);
        return true;
    case FieldFlags::F_FONTSTYLE:
        if (!ParseFlags(value, text, index))
            return false;
        field.SetFontStyle(value);
        return true;
    default:
        return false;
    }
}

} // namespace TheTovrik
