/*
 * Keeps a grid cell's properties as plain members and records beside them which have been set and
 * which have changed. The setters store a value and update these two masks, though not all by the
 * same rule: some set the property bit on each call, others only when the value differs. The copy
 * and merge methods all end in Transfer, which moves the properties whose bits the source has set.
 * A value state is kept apart from the text while it is set, and replaces the text when the cell
 * is transferred.
 */
#include "controls/ReferenceGridCell.h"

#include "util/KQException.h"

#include <charconv>
#include <new>

namespace TheTovrik {

namespace {

// "%lf" prints six decimals; a cell with a number of decimals prints that many. Written with
// to_chars so that the user's locale never changes the decimal point.
std::string ReferenceFormatNumber(double number, int decimals) {
    // The largest double has 309 digits before the point, so 400 characters hold it with a sign
    // and the usual six decimals. A request that does not fit makes to_chars fail and yields an
    // empty string. A negative number of decimals counts as 0.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed,
                                      decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

// Stores the value if it differs and tells whether it did, which lets a setter raise its changed
// bit in the same step. The comparison is the type's own: for doubles, NaN differs from itself and
// is reported as a change each time, while 0.0 and -0.0 are equal and the old one stays.
template <class T> bool ReferenceAssign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

// The empty text of the blank state is not the same as null: Transfer writes the empty text into
// the destination, but leaves its text alone on null. Numbers outside the known states give null
// too.
const char* ReferenceUGCell::ValueStateText(int state) {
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

void ReferenceUGCell::ClearAll() {
    *this = ReferenceUGCell();
}

void ReferenceUGCell::SetText(const char* text) {
    // The check comes first, so a cell is unchanged when the exception leaves.
    if (text == nullptr)
        KQ_THROW_VALUE(0);
    MarkChanged(CHANGED_VALUE, ReferenceAssign(text_, std::string(text)));
    dataType_ = UGCELLDATA_STRING;
    propSetFlags_ |= UGCELL_TEXT_SET | UGCELL_DATATYPE_SET;
    // A text takes the cell out of its value state by dropping the bit. The number in valueState_
    // stays, so the bit and not the number tells whether a state applies.
    propSetFlags_ &= ~UGCELL_VALUESTATE_SET;
}

void ReferenceUGCell::SetNumber(double number) {
    const int decimals = IsPropertySet(UGCELL_NUMBERDEC_SET) ? decimals_ : 6;
    MarkChanged(CHANGED_VALUE, ReferenceAssign(text_, ReferenceFormatNumber(number, decimals)));
    dataType_ = UGCELLDATA_NUMBER;
    propSetFlags_ |= UGCELL_TEXT_SET | UGCELL_DATATYPE_SET;
}

// Null is taken as an empty label, which still counts as set and is therefore copied over a
// destination's label. No changed bit is raised.
void ReferenceUGCell::SetLabelText(const char* text) {
    label_ = text ? text : "";
    propSetFlags_ |= UGCELL_LABEL_SET;
}

void ReferenceUGCell::SetMask(const char* text) {
    mask_ = text ? text : "";
    propSetFlags_ |= UGCELL_MASK_SET;
}

void ReferenceUGCell::SetDataType(int type) {
    dataType_ = type;
    propSetFlags_ |= UGCELL_DATATYPE_SET;
}

void ReferenceUGCell::SetParam(int param) {
    param_ = param;
    propSetFlags_ |= UGCELL_PARAM_SET;
}

// The property bit is set only when the value differs from the stored one. Setting 0 on a fresh
// cell, whose type is already 0, leaves the property unset, and a copy then does not carry it. The
// extension, value type, prop B, value state and double click setters follow the same rule.
void ReferenceUGCell::SetCellType(int index) {
    if (ReferenceAssign(cellType_, index)) {
        changedMask_ |= CHANGED_CELLTYPE;
        propSetFlags_ |= UGCELL_CELLTYPE_SET;
    }
}

void ReferenceUGCell::SetCellTypeEx(int extension) {
    if (ReferenceAssign(cellTypeEx_, extension)) {
        changedMask_ |= CHANGED_CELLTYPEEX;
        propSetFlags_ |= UGCELL_CELLTYPEEX_SET;
    }
}

// The property bit is set even if the colour is the one already stored, so setting 0 on a fresh
// cell makes it defined without marking a change.
void ReferenceUGCell::SetTextColor(platform::COLORREF color) {
    MarkChanged(CHANGED_TEXTCOLOR, ReferenceAssign(textColor_, color));
    propSetFlags_ |= UGCELL_TEXTCOLOR_SET;
}

void ReferenceUGCell::SetBackColor(platform::COLORREF color) {
    MarkChanged(CHANGED_BACKCOLOR, ReferenceAssign(backColor_, color));
    propSetFlags_ |= UGCELL_BACKCOLOR_SET;
}

// Highlight colours have no changed bit, so a caller cannot learn of this from the changed mask.
void ReferenceUGCell::SetHTextColor(platform::COLORREF color) {
    hTextColor_ = color;
    propSetFlags_ |= UGCELL_HTEXTCOLOR_SET;
}

void ReferenceUGCell::SetHBackColor(platform::COLORREF color) {
    hBackColor_ = color;
    propSetFlags_ |= UGCELL_HBACKCOLOR_SET;
}

void ReferenceUGCell::SetBorderStyle(int16_t style) {
    MarkChanged(CHANGED_BORDERSTYLE, ReferenceAssign(borderStyle_, style));
    propSetFlags_ |= UGCELL_BORDERSTYLE_SET;
}

void ReferenceUGCell::SetBorderColor(const platform::Pen& pen) {
    borderPen_ = pen;
    propSetFlags_ |= UGCELL_BORDER_SET;
}

void ReferenceUGCell::SetFont(const platform::Font& font) {
    MarkChanged(CHANGED_FONT, ReferenceAssign(font_, font));
    propSetFlags_ |= UGCELL_FONT_SET;
}

void ReferenceUGCell::SetBitmap(const void* bitmap) {
    bitmap_ = bitmap;
    propSetFlags_ |= UGCELL_BITMAP_SET;
}

void ReferenceUGCell::SetAlignment(int16_t alignment) {
    MarkChanged(CHANGED_ALIGNMENT, ReferenceAssign(alignment_, alignment));
    propSetFlags_ |= UGCELL_ALIGNMENT_SET;
}

// The block is taken by value and moved in. An empty block still counts as set.
void ReferenceUGCell::SetExtraMemory(std::vector<uint8_t> block) {
    extraMemory_ = std::move(block);
    propSetFlags_ |= UGCELL_EXTRAMEMORY_SET;
}

// One bit covers all three numbers, so they are set and transferred together.
void ReferenceUGCell::SetJoinInfo(int origin, int col, int row) {
    joinOrigin_ = origin;
    joinCol_ = col;
    joinRow_ = row;
    propSetFlags_ |= UGCELL_JOIN_SET;
}

void ReferenceUGCell::SetReadOnly(int readOnly) {
    readOnly_ = readOnly;
    propSetFlags_ |= UGCELL_READONLY_SET;
}

void ReferenceUGCell::SetNumberDecimals(int16_t decimals) {
    decimals_ = decimals;
    propSetFlags_ |= UGCELL_NUMBERDEC_SET;
}

void ReferenceUGCell::SetValueType(short type) {
    if (ReferenceAssign(valueType_, static_cast<int>(type))) {
        changedMask_ |= CHANGED_VALUETYPE;
        propSetFlags_ |= UGCELL_VALUETYPE_SET;
    }
}

void ReferenceUGCell::SetPropB(int value) {
    if (ReferenceAssign(propB_, value)) {
        changedMask_ |= CHANGED_PROPB;
        propSetFlags_ |= UGCELL_PROPB_SET;
    }
}

// The text is not touched here: GetText still returns the old one until the cell is transferred.
void ReferenceUGCell::SetValueState(int state) {
    if (ReferenceAssign(valueState_, state)) {
        changedMask_ |= CHANGED_VALUESTATE;
        propSetFlags_ |= UGCELL_VALUESTATE_SET;
    }
}

void ReferenceUGCell::SetEditOnDoubleClick(bool on) {
    if (ReferenceAssign(editOnDoubleClick_, static_cast<uint8_t>(on ? 1 : 0))) {
        changedMask_ |= CHANGED_EDITDBLCLICK;
        propSetFlags_ |= UGCELL_EDITDBLCLICK_SET;
    }
}

void ReferenceUGCell::SetDoubleValue(double value, const std::string& text) {
    // The same bit is raised for the number here and for the text inside SetText. Going from 1.5
    // shown as "1.5" to 1.5 shown as "1.50" therefore marks a change too. SetText also makes the
    // data type a string and ends a value state.
    MarkChanged(CHANGED_VALUE, ReferenceAssign(doubleValue_, value));
    SetText(text.c_str());
    propSetFlags_ |= UGCELL_DOUBLEVALUE_SET;
}

void ReferenceUGCell::CopyFrom(const ReferenceUGCell* source) {
    Transfer(*source, *this, false);
}

void ReferenceUGCell::CopyInto(ReferenceUGCell* dest) const {
    dest->extraText_ = extraText_;
    Transfer(*this, *dest, false);
}

void ReferenceUGCell::MergeFrom(const ReferenceUGCell* source) {
    Transfer(*source, *this, true);
}

void ReferenceUGCell::MergeInto(ReferenceUGCell* dest) const {
    Transfer(*this, *dest, true);
}

// Copies property by property, guided by the source's bits. Members the source has not set keep
// their old values in the destination, even in a plain copy that drops their bits. If the
// destination has a label "A" and the source only a text, a copy leaves the label unset with "A"
// still stored, while a merge keeps it set.
void ReferenceUGCell::Transfer(const ReferenceUGCell& source, ReferenceUGCell& dest, bool merge) {
    if (&source == &dest)
        return;
    const uint32_t flags = source.propSetFlags_;
    if (merge) {
        dest.propSetFlags_ |= flags;
        dest.changedMask_ |= source.changedMask_;
    } else {
        dest.propSetFlags_ = flags;
        // The mask is taken from the source and not worked out by comparing the cells, so equal
        // values can arrive marked as changed.
        dest.changedMask_ = source.changedMask_;
    }
    if (flags & UGCELL_TEXT_SET)
        dest.text_ = source.text_;
    if (flags & UGCELL_LABEL_SET)
        dest.label_ = source.label_;
    if (flags & UGCELL_MASK_SET)
        dest.mask_ = source.mask_;
    if (flags & UGCELL_DATATYPE_SET)
        dest.dataType_ = source.dataType_;
    if (flags & UGCELL_PARAM_SET)
        dest.param_ = source.param_;
    if (flags & UGCELL_CELLTYPE_SET)
        dest.cellType_ = source.cellType_;
    if (flags & UGCELL_CELLTYPEEX_SET)
        dest.cellTypeEx_ = source.cellTypeEx_;
    if (flags & UGCELL_TEXTCOLOR_SET)
        dest.textColor_ = source.textColor_;
    if (flags & UGCELL_BACKCOLOR_SET)
        dest.backColor_ = source.backColor_;
    if (flags & UGCELL_HTEXTCOLOR_SET)
        dest.hTextColor_ = source.hTextColor_;
    if (flags & UGCELL_HBACKCOLOR_SET)
        dest.hBackColor_ = source.hBackColor_;
    if (flags & UGCELL_BORDERSTYLE_SET)
        dest.borderStyle_ = source.borderStyle_;
    if (flags & UGCELL_BORDER_SET)
        dest.borderPen_ = source.borderPen_;
    if (flags & UGCELL_FONT_SET)
        dest.font_ = source.font_;
    if (flags & UGCELL_BITMAP_SET)
        dest.bitmap_ = source.bitmap_;
    if (flags & UGCELL_ALIGNMENT_SET)
        dest.alignment_ = source.alignment_;
    if (flags & UGCELL_EXTRAMEMORY_SET) {
        // If memory runs out, the destination gives up the block and its bit together, so the bit
        // never promises a block that is not there. The remaining properties are still copied.
        try {
            dest.extraMemory_ = source.extraMemory_;
        } catch (const std::bad_alloc&) {
            dest.extraMemory_.clear();
            dest.propSetFlags_ &= ~UGCELL_EXTRAMEMORY_SET;
        }
    }
    if (flags & UGCELL_JOIN_SET) {
        dest.joinOrigin_ = source.joinOrigin_;
        dest.joinCol_ = source.joinCol_;
        dest.joinRow_ = source.joinRow_;
    }
    if (flags & UGCELL_NUMBERDEC_SET)
        dest.decimals_ = source.decimals_;
    if (flags & UGCELL_READONLY_SET)
        dest.readOnly_ = source.readOnly_;
    if (flags & UGCELL_VALUETYPE_SET)
        dest.valueType_ = source.valueType_;
    if (flags & UGCELL_PROPB_SET)
        dest.propB_ = source.propB_;
    if (flags & UGCELL_DOUBLEVALUE_SET)
        dest.doubleValue_ = source.doubleValue_;
    if (flags & UGCELL_EDITDBLCLICK_SET)
        dest.editOnDoubleClick_ = source.editOnDoubleClick_;
    // These two have no property bit, so they are overwritten in merges as well, even by an empty
    // text or a zero key.
    dest.extraText_ = source.extraText_;
    dest.groupKey_ = source.groupKey_;
    // This must follow the copying of the text, because the state's text replaces it. A source
    // with text "12" in the N/A state gives a destination that reads "N/A", while the source keeps
    // "12". The normal state gives null and leaves the text as copied.
    if (flags & UGCELL_VALUESTATE_SET) {
        dest.valueState_ = source.valueState_;
        if (const char* shown = ValueStateText(source.valueState_))
            dest.text_ = shown;
    }
}

} // namespace TheTovrik
