/*
 * Stores the content and look of one grid cell, keeping text, number, data type and value state in
 * the object itself and the other properties in a block allocated on the first write.
 * propSetFlags_ records which properties have been given, and changedMask_ which of the tracked
 * ones really changed. Setters keep both up to date. The copy and merge methods all end in
 * Transfer, which uses the source's flags to decide what reaches the destination, whereas the copy
 * constructor and assignment duplicate the whole cell regardless of flags.
 */
#include "controls/GridCell.h"

#include "util/KQException.h"

#include <charconv>
#include <new>

namespace TheTovrik {

namespace {

// "%lf" prints six decimals; a cell with a number of decimals prints that many. Written with
// to_chars so that the user's locale never changes the decimal point.
std::string FormatNumber(double number, int decimals) {
    // Even the largest double, with 309 digits before the point, fits here with a sign, the point
    // and six decimals: 317 characters. If a large number of decimals overflows the buffer,
    // to_chars reports an error and the result is an empty string.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed,
                                      decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc())
        return std::string();
    // to_chars writes no terminating zero, so the end comes from result.ptr. For example, 2.5 with
    // two decimals gives "2.50".
    return std::string(buffer, result.ptr);
}

// Returns true only when the stored value differs, which the setters use to raise a change bit. A
// NaN never equals itself, so storing one counts as a change each time.
template <class T> bool Assign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

// Constant-initialised: a cell read during another file's static initialisation finds it ready.
constinit const CUGCell::SeldomSet CUGCell::kNoneSet;

// Duplicates the seldom block rather than sharing it, so a later write to one cell can't show up
// in the other.
CUGCell::CUGCell(const CUGCell& other)
    : propSetFlags_(other.propSetFlags_), changedMask_(other.changedMask_), text_(other.text_),
      doubleValue_(other.doubleValue_), dataType_(other.dataType_), valueState_(other.valueState_),
      seldom_(other.seldom_ ? std::make_unique<SeldomSet>(*other.seldom_) : nullptr) {}

// Reuses the block this cell already owns when both sides have one, and frees it when the source
// has none.
CUGCell& CUGCell::operator=(const CUGCell& other) {
    if (this == &other)
        return *this;
    propSetFlags_ = other.propSetFlags_;
    changedMask_ = other.changedMask_;
    text_ = other.text_;
    doubleValue_ = other.doubleValue_;
    dataType_ = other.dataType_;
    valueState_ = other.valueState_;
    if (!other.seldom_)
        seldom_.reset();
    else if (seldom_)
        *seldom_ = *other.seldom_;
    else
        seldom_ = std::make_unique<SeldomSet>(*other.seldom_);
    return *this;
}

CUGCell::~CUGCell() = default;

// Allocates the block with default values on first use. Setters that compare through a getter
// first avoid this allocation when nothing would change.
CUGCell::SeldomSet& CUGCell::SeldomToWrite() {
    if (!seldom_)
        seldom_ = std::make_unique<SeldomSet>();
    return *seldom_;
}

// Null means that the state has no wording and the cell's own text stands. The empty string for a
// blank state is different: it replaces the text in Transfer.
const char* CUGCell::ValueStateText(int state) {
    switch (state) {
    case VALUESTATE_BLANK:
        return "";
    case VALUESTATE_NA:
        return "N/A";
    case VALUESTATE_ERROR:
        return "Error";
    default:
        return nullptr;
    }
}

// Flags and change mask are replaced along with the values, so change bits gathered earlier are
// gone.
void CUGCell::ClearAll() {
    *this = CUGCell();
}

// Null is refused before anything is altered. A repeated text raises no change bit but still sets
// the data type and flags.
void CUGCell::SetText(const char* text) {
    if (text == nullptr)
        KQ_THROW_VALUE(0);
    // Compared in place: a live update that repeats the shown text costs no copy.
    if (text_ != text) {
        text_.assign(text);
        changedMask_ |= CHANGED_VALUE;
    }
    dataType_ = UGCELLDATA_STRING;
    propSetFlags_ |= UGCELL_TEXT_SET | UGCELL_DATATYPE_SET;
    // valueState_ keeps its number, but without the flag a transfer hands on this text instead of
    // a wording such as "N/A".
    propSetFlags_ &= ~UGCELL_VALUESTATE_SET;
}

// Keeps the number only as text and leaves doubleValue_ alone. Change is judged on the formatted
// text: with two decimals, 1.004 after 1.00 is still "1.00" and counts as no change.
// SetNumberDecimals must come first, as it doesn't reformat existing text.
void CUGCell::SetNumber(double number) {
    const int decimals = IsPropertySet(UGCELL_NUMBERDEC_SET) ? Seldom().decimals : 6;
    MarkChanged(CHANGED_VALUE, Assign(text_, FormatNumber(number, decimals)));
    dataType_ = UGCELLDATA_NUMBER;
    propSetFlags_ |= UGCELL_TEXT_SET | UGCELL_DATATYPE_SET;
}

void CUGCell::SetLabelText(const char* text) {
    SeldomToWrite().label = text ? text : "";
    propSetFlags_ |= UGCELL_LABEL_SET;
}

void CUGCell::SetMask(const char* text) {
    SeldomToWrite().mask = text ? text : "";
    propSetFlags_ |= UGCELL_MASK_SET;
}

void CUGCell::SetDataType(int type) {
    dataType_ = type;
    propSetFlags_ |= UGCELL_DATATYPE_SET;
}

void CUGCell::SetParam(int param) {
    SeldomToWrite().param = param;
    propSetFlags_ |= UGCELL_PARAM_SET;
}

// Setting the value the cell already reports does nothing, so a default given explicitly leaves
// the set flag off and won't be carried by a transfer. SetCellTypeEx, SetValueType, SetPropB and
// SetEditOnDoubleClick work the same way.
void CUGCell::SetCellType(int index) {
    if (index != GetCellType()) {
        SeldomToWrite().cellType = index;
        changedMask_ |= CHANGED_CELLTYPE;
        propSetFlags_ |= UGCELL_CELLTYPE_SET;
    }
}

void CUGCell::SetCellTypeEx(int extension) {
    if (extension != GetCellTypeEx()) {
        SeldomToWrite().cellTypeEx = extension;
        changedMask_ |= CHANGED_CELLTYPEEX;
        propSetFlags_ |= UGCELL_CELLTYPEEX_SET;
    }
}

// Unlike SetCellType, this sets the flag even when the colour equals the current one; only the
// change bit depends on a difference.
void CUGCell::SetTextColor(platform::COLORREF color) {
    MarkChanged(CHANGED_TEXTCOLOR, Assign(SeldomToWrite().textColor, color));
    propSetFlags_ |= UGCELL_TEXTCOLOR_SET;
}

void CUGCell::SetBackColor(platform::COLORREF color) {
    MarkChanged(CHANGED_BACKCOLOR, Assign(SeldomToWrite().backColor, color));
    propSetFlags_ |= UGCELL_BACKCOLOR_SET;
}

void CUGCell::SetHTextColor(platform::COLORREF color) {
    SeldomToWrite().hTextColor = color;
    propSetFlags_ |= UGCELL_HTEXTCOLOR_SET;
}

void CUGCell::SetHBackColor(platform::COLORREF color) {
    SeldomToWrite().hBackColor = color;
    propSetFlags_ |= UGCELL_HBACKCOLOR_SET;
}

void CUGCell::SetBorderStyle(int16_t style) {
    MarkChanged(CHANGED_BORDERSTYLE, Assign(SeldomToWrite().borderStyle, style));
    propSetFlags_ |= UGCELL_BORDERSTYLE_SET;
}

void CUGCell::SetBorderColor(const platform::Pen& pen) {
    SeldomToWrite().borderPen = pen;
    propSetFlags_ |= UGCELL_BORDER_SET;
}

void CUGCell::SetFont(const platform::Font& font) {
    MarkChanged(CHANGED_FONT, Assign(SeldomToWrite().font, font));
    propSetFlags_ |= UGCELL_FONT_SET;
}

// Only the pointer is kept, and transfers pass on the same pointer, so the bitmap has to outlive
// its use through these cells.
void CUGCell::SetBitmap(const void* bitmap) {
    SeldomToWrite().bitmap = bitmap;
    propSetFlags_ |= UGCELL_BITMAP_SET;
}

void CUGCell::SetAlignment(int16_t alignment) {
    MarkChanged(CHANGED_ALIGNMENT, Assign(SeldomToWrite().alignment, alignment));
    propSetFlags_ |= UGCELL_ALIGNMENT_SET;
}

void CUGCell::SetExtraMemory(std::vector<uint8_t> block) {
    SeldomToWrite().extraMemory = std::move(block);
    propSetFlags_ |= UGCELL_EXTRAMEMORY_SET;
}

// The three values share one flag and travel together in a transfer.
void CUGCell::SetJoinInfo(int origin, int col, int row) {
    SeldomSet& seldom = SeldomToWrite();
    seldom.joinOrigin = origin;
    seldom.joinCol = col;
    seldom.joinRow = row;
    propSetFlags_ |= UGCELL_JOIN_SET;
}

void CUGCell::SetReadOnly(int readOnly) {
    SeldomToWrite().readOnly = readOnly;
    propSetFlags_ |= UGCELL_READONLY_SET;
}

void CUGCell::SetNumberDecimals(int16_t decimals) {
    SeldomToWrite().decimals = decimals;
    propSetFlags_ |= UGCELL_NUMBERDEC_SET;
}

void CUGCell::SetValueType(short type) {
    if (type != GetValueType()) {
        SeldomToWrite().valueType = type;
        changedMask_ |= CHANGED_VALUETYPE;
        propSetFlags_ |= UGCELL_VALUETYPE_SET;
    }
}

void CUGCell::SetPropB(int value) {
    if (value != GetPropB()) {
        SeldomToWrite().propB = value;
        changedMask_ |= CHANGED_PROPB;
        propSetFlags_ |= UGCELL_PROPB_SET;
    }
}

// Leaves this cell's text as it is; the state's wording is put in only on the destination of a
// transfer.
void CUGCell::SetValueState(int state) {
    if (Assign(valueState_, state)) {
        changedMask_ |= CHANGED_VALUESTATE;
        propSetFlags_ |= UGCELL_VALUESTATE_SET;
    }
}

void CUGCell::SetEditOnDoubleClick(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value != Seldom().editOnDoubleClick) {
        SeldomToWrite().editOnDoubleClick = value;
        changedMask_ |= CHANGED_EDITDBLCLICK;
        propSetFlags_ |= UGCELL_EDITDBLCLICK_SET;
    }
}

// SetText runs second and leaves the data type as string and the value state flag off. A change in
// either the number or the text counts as a changed value.
void CUGCell::SetDoubleValue(double value, const std::string& text) {
    MarkChanged(CHANGED_VALUE, Assign(doubleValue_, value));
    SetText(text.c_str());
    propSetFlags_ |= UGCELL_DOUBLEVALUE_SET;
}

// Has neither a set flag nor a change bit. An empty text for a cell without a block is already the
// state it reports, so no block is allocated; SetGroupKey treats 0 alike.
void CUGCell::SetExtraText(const std::string& text) {
    if (seldom_ || !text.empty())
        SeldomToWrite().extraText = text;
}

void CUGCell::SetGroupKey(int key) {
    if (seldom_ || key != 0)
        SeldomToWrite().groupKey = key;
}

void CUGCell::CopyFrom(const CUGCell* source) {
    Transfer(*source, *this, false);
}

void CUGCell::CopyInto(CUGCell* dest) const {
    dest->SetExtraText(GetExtraText());
    Transfer(*this, *dest, false);
}

void CUGCell::MergeFrom(const CUGCell* source) {
    Transfer(*source, *this, true);
}

void CUGCell::MergeInto(CUGCell* dest) const {
    Transfer(*this, *dest, true);
}

// A copy replaces the destination's flags, a merge adds to them. Either way only flagged values
// are written: copying a source without a label over a cell labelled "A" drops the label flag but
// leaves "A" stored. When merging a source that has only text into a cell with text and font, the
// text is replaced and the font stays.
void CUGCell::Transfer(const CUGCell& source, CUGCell& dest, bool merge) {
    if (&source == &dest)
        return;
    const uint32_t flags = source.propSetFlags_;
    if (merge) {
        dest.propSetFlags_ |= flags;
        dest.changedMask_ |= source.changedMask_;
    } else {
        dest.propSetFlags_ = flags;
        dest.changedMask_ = source.changedMask_;
    }
    if (flags & UGCELL_TEXT_SET)
        dest.text_ = source.text_;
    if (flags & UGCELL_DATATYPE_SET)
        dest.dataType_ = source.dataType_;
    if (flags & UGCELL_DOUBLEVALUE_SET)
        dest.doubleValue_ = source.doubleValue_;
    // The extra text and the group key go over always: a destination without seldom properties
    // already has them empty when the source has none either.
    if (source.seldom_)
        TransferSeldom(*source.seldom_, flags, dest);
    else if (dest.seldom_)
        TransferSeldom(kNoneSet, flags, dest);
    // Has to follow the text copy above, because the wording overrides it: a source with the text
    // "12.50" and the N/A state gives a destination showing "N/A", while the source keeps "12.50".
    if (flags & UGCELL_VALUESTATE_SET) {
        dest.valueState_ = source.valueState_;
        if (const char* shown = ValueStateText(source.valueState_))
            dest.text_ = shown;
    }
}

// Allocates the destination's block if needed. Transfer passes kNoneSet when only the destination
// has a block, which empties its extra text and group key.
void CUGCell::TransferSeldom(const SeldomSet& source, uint32_t flags, CUGCell& dest) {
    SeldomSet& to = dest.SeldomToWrite();
    if (flags & UGCELL_LABEL_SET)
        to.label = source.label;
    if (flags & UGCELL_MASK_SET)
        to.mask = source.mask;
    if (flags & UGCELL_PARAM_SET)
        to.param = source.param;
    if (flags & UGCELL_CELLTYPE_SET)
        to.cellType = source.cellType;
    if (flags & UGCELL_CELLTYPEEX_SET)
        to.cellTypeEx = source.cellTypeEx;
    if (flags & UGCELL_TEXTCOLOR_SET)
        to.textColor = source.textColor;
    if (flags & UGCELL_BACKCOLOR_SET)
        to.backColor = source.backColor;
    if (flags & UGCELL_HTEXTCOLOR_SET)
        to.hTextColor = source.hTextColor;
    if (flags & UGCELL_HBACKCOLOR_SET)
        to.hBackColor = source.hBackColor;
    if (flags & UGCELL_BORDERSTYLE_SET)
        to.borderStyle = source.borderStyle;
    if (flags & UGCELL_BORDER_SET)
        to.borderPen = source.borderPen;
    if (flags & UGCELL_FONT_SET)
        to.font = source.font;
    if (flags & UGCELL_BITMAP_SET)
        to.bitmap = source.bitmap;
    if (flags & UGCELL_ALIGNMENT_SET)
        to.alignment = source.alignment;
    if (flags & UGCELL_EXTRAMEMORY_SET) {
        try {
            to.extraMemory = source.extraMemory;
        } catch (const std::bad_alloc&) {
            // When memory runs out, the destination gives up this one property and its flag, so it
            // never claims a block it doesn't hold, and the remaining properties are still
            // transferred.
            to.extraMemory.clear();
            dest.propSetFlags_ &= ~UGCELL_EXTRAMEMORY_SET;
        }
    }
    if (flags & UGCELL_JOIN_SET) {
        to.joinOrigin = source.joinOrigin;
        to.joinCol = source.joinCol;
        to.joinRow = source.joinRow;
    }
    if (flags & UGCELL_NUMBERDEC_SET)
        to.decimals = source.decimals;
    if (flags & UGCELL_READONLY_SET)
        to.readOnly = source.readOnly;
    if (flags & UGCELL_VALUETYPE_SET)
        to.valueType = source.valueType;
    if (flags & UGCELL_PROPB_SET)
        to.propB = source.propB;
    if (flags & UGCELL_EDITDBLCLICK_SET)
        to.editOnDoubleClick = source.editOnDoubleClick;
    // Not guarded by flags, so even a merge overwrites these two, with empty values if the source
    // has none.
    to.extraText = source.extraText;
    to.groupKey = source.groupKey;
}

} // namespace TheTovrik
