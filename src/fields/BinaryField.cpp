/*
 * Keeps a block of bytes, shows its length as text and lets an editor change it. StoreBinaryValue
 * alone replaces or resizes the block; SetBinaryValue adds the new text, repaint, change mark,
 * state reset and flash. AcceptWidgetValue first sizes the block through SetBinaryValue and then
 * fills in the editor's bytes. Painting gives the title the left part of the field and the value
 * the rest.
 */
#include "fields/BinaryField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

namespace {

std::unique_ptr<uint8_t[]> CopyBlock(const uint8_t* bytes, int32_t length) {
    // An empty block is null, not an array of length zero.
    if (length < 1 || !bytes)
        return nullptr;
    auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
    std::memcpy(block.get(), bytes, static_cast<size_t>(length));
    return block;
}

} // namespace

BinaryField::BinaryField(int32_t id, FieldList* list) : BaseField(id, list, FT_BINARY) {
    SetEnabled(true);
    SetTitleJustify(1);
    SetHeight(kBinaryFieldHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

// The length counts as 0 when the other field has no block, so the copy claims no bytes it lacks.
BinaryField::BinaryField(const BinaryField& other)
    : BaseField(other), length_(other.data_ ? other.length_ : 0),
      data_(CopyBlock(other.data_.get(), other.length_)) {}

std::unique_ptr<BaseField> BinaryField::Clone() const {
    return std::unique_ptr<BaseField>(new BinaryField(*this));
}

const uint8_t* BinaryField::GetBinaryValue(int& length) const {
    length = data_ ? length_ : 0;
    return data_.get();
}

bool BinaryField::SetBinaryValue(const uint8_t* bytes, int length) {
    const bool changed = StoreBinaryValue(bytes, length);
    if (changed) {
        FormatText();
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    // Runs for equal bytes too: setting a value ends a blank or error state even when nothing else
    // changes.
    SetState(kStateNormal);
    if (changed)
        StartBlinking();
    return changed;
}

// Null bytes ask for a new length with the old content kept: from 4 to 6 bytes the first 4 stay
// and the last 2 are zero, from 6 to 4 the first 4 stay. Null with an unchanged length still
// returns true, so the caller treats it as a change.
bool BinaryField::StoreBinaryValue(const uint8_t* bytes, int length) {
    // A negative length is an empty value.
    length = std::max(length, 0);
    if (length == length_) {
        if (!bytes)
            return true;
        // The length test comes first because data_ may be null when the field is empty.
        const bool changed = length > 0 && std::memcmp(bytes, data_.get(), static_cast<size_t>(length)) != 0;
        if (changed)
            std::memmove(data_.get(), bytes, static_cast<size_t>(length));
        return changed;
    }
    std::unique_ptr<uint8_t[]> block;
    if (length > 0) {
        block = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
        if (bytes)
            std::memcpy(block.get(), bytes, static_cast<size_t>(length));
        else if (data_)
            std::memcpy(block.get(), data_.get(), static_cast<size_t>(std::min(length, length_)));
    }
    // The old block lives until this point, so bytes may point into it during the copy above.
    data_ = std::move(block);
    length_ = length;
    return true;
}

void BinaryField::FormatText() {
    SetDisplayText(std::to_string(length_) + " Bytes");
}

void BinaryField::Click() {
    WidgetFactory* factory = GetWidgetFactory();
    ValueWidget* editor = factory ? factory->CreateBinaryEditorWidget(*this) : nullptr;
    if (!editor)
        return;
    editor->SetBlankable(IsBlankable());
    editor->SetManual(GetManual());
    editor->SetState(GetState());
    editor->SetManualSupportMask(GetManualSupportMask());
    editor->SetFormat(GetFormat());
    int length = 0;
    const uint8_t* bytes = GetBinaryValue(length);
    editor->SetBinaryValue(bytes, length);
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
}

void BinaryField::AcceptWidgetValue(platform::Window* widget) {
    if (ValueWidget* editor = dynamic_cast<ValueWidget*>(widget)) {
        int length = 0;
        editor->GetBinaryValue(length);
        // Sets the length only. Null bytes make StoreBinaryValue return true, so the repaint,
        // change mark and flash follow even when the length stays the same.
        SetBinaryValue(nullptr, length);
        int given = 0;
        const uint8_t* bytes = editor->GetBinaryValue(given);
        // Bounded by both blocks, since the editor may give fewer bytes than the length set above.
        const int count = std::min(given, length_);
        if (bytes && data_ && count > 0)
            std::memcpy(data_.get(), bytes, static_cast<size_t>(count));
        // Must follow SetBinaryValue, which resets the state to normal.
        SetState(editor->GetState());
        SetManual(editor->GetManual());
        SetFormat(editor->GetFormat());
    }
    // The container is told even when the widget is no ValueWidget and nothing was taken over.
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void BinaryField::Paint(DC& dc) {
    PaintTitleAndValue(dc);
}

void BinaryField::PaintTitle(DC& dc) {
    const RECT& field = GetRect();
    // Cut off at the field's right edge: with left 10, right 110 and title width 131 the title
    // ends at 110, and PaintValue finds no room left.
    const RECT area{field.left, field.top, std::min(field.left + GetTitleWidth(), field.right), field.bottom};
    if (area.Width() < 1 || area.Height() < 1)
        return;
    ColorManager& colors = ColorManager::Instance();
    const std::string& title = GetTitle();
    POINT origin{area.left, area.top};
    if (!title.empty()) {
        PaintFrame(dc);
        origin = TextOrigin(dc, area, title, GetTitleJustify(), GetAlign());
        colors.SetTextColor(dc, TitleForeColorOrDefault());
    }
    colors.SetBkColor(dc, TitleBackColorOrDefault());
    // Also called for an empty title, because the opaque output fills the area with the back
    // colour.
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &area, title);
}

void BinaryField::PaintValue(DC& dc) {
    const RECT& field = GetRect();
    const RECT area{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    if (area.Width() < 1 || area.Height() < 1)
        return;
    std::string text = TextOrStateText();
    const POINT origin = text.empty() ? POINT{} : TextOrigin(dc, area, text, GetJustify(), GetAlign());

    int32_t fore = ValueForeColor();

    int32_t back;
    // The focus colour goes before the printing test, so it applies on paper too.
    if (HasFocusMark())
        back = kColorFocus;
    else if (dc.IsPrinting())
        back = BackColorOrDefault();
    else
        back = GetStateColor();
    // Overrides the focus, print and state colours alike.
    if (IsMarked())
        back = kColorPending;
    // Swapped last, so the back colour chosen above becomes the text colour: a marked field blinks
    // with text in colour 44.
    if (IsBlinkOn())
        std::swap(fore, back);

    ColorManager& colors = ColorManager::Instance();
    colors.SetTextColor(dc, fore);
    colors.SetBkColor(dc, back);
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &area, text);
    // Comes after the opaque fill, which would cover any part of the frame inside the area.
    PaintFrame(dc);
}

} // namespace TheTovrik
