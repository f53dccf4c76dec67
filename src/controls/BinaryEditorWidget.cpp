/*
 * Shows a byte array as a page of up to ten typed fields and writes each edited field straight
 * back into the bytes. data_ holds the only copy of the values; count_, type_ and first_ say how
 * it is cut into elements and which element the page starts with. Changes of type, size or page
 * adjust these first and then call RebuildValues, which fills the fields from data_. On OK the
 * host can read the bytes through GetBinaryValue.
 */
#include "controls/BinaryEditorWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/MessageBox.h"
#include "util/KQDate.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace TheTovrik {

namespace {

constexpr int kValueLeft = 5;
constexpr int kValueWidth = 150;
constexpr int kValueHeight = 20;
constexpr int kValueTitleWidth = 75;
constexpr int kRowStep = 21;
constexpr int kRowOffset = 184;

} // namespace

BinaryEditorWidget::BinaryEditorWidget(WidgetHost* host) : BaseWidget(host) {
    LoadInterface(EditorLayouts::kBinaryEditor);
    CreateAndShow(false);
}

// Call this before SetBinaryValue, which divides the length by the element size of the type set
// here. An unknown type falls back to integers.
void BinaryEditorWidget::SetFormat(int32_t type) {
    type_ = type >= kIntegers && type <= kDates ? type : kIntegers;
    if (FieldList* list = GetFieldList())
        if (BaseField* field = list->FindField(kType))
            field->SetIntValue(type_);
}

void BinaryEditorWidget::SetBinaryValue(const uint8_t* bytes, int length) {
    // Bytes that don't fill a whole element are dropped: 10 bytes of integers give 2 elements and
    // keep 8 bytes. Null or a length of zero or less gives an empty array.
    count_ = bytes && length > 0 ? length / ElementSize() : 0;
    data_.assign(static_cast<size_t>(count_) * ElementSize(), 0);
    if (!data_.empty())
        std::memcpy(data_.data(), bytes, data_.size());
    first_ = 0;
    if (FieldList* list = GetFieldList())
        if (BaseField* field = list->FindField(kSize))
            field->SetIntValue(count_);
    RebuildValues(true);
}

// The pointer goes into data_ itself, so it holds only until the next resize, type change or
// SetBinaryValue. An empty array gives null and length 0.
const uint8_t* BinaryEditorWidget::GetBinaryValue(int& length) const {
    length = static_cast<int>(data_.size());
    return data_.empty() ? nullptr : data_.data();
}

// New elements are zero bytes, and a negative count is taken as 0.
void BinaryEditorWidget::Resize(int count) {
    const int old = count_;
    count_ = std::max(0, count);
    data_.resize(static_cast<size_t>(count_) * ElementSize(), 0);
    // The shown page stays within the values: the last ten when it fell beyond them.
    if (first_ >= count_)
        first_ = std::max(0, count_ - kShown);
    // From ten elements up, the page keeps its ten fields and only needs new contents; below ten
    // on either side of the change, the number of fields may differ.
    RebuildValues(old < kShown || count_ < kShown);
}

void BinaryEditorWidget::ChangeType(int type) {
    if (type < kIntegers || type > kDates || type == type_)
        return;
    // Doubles take 8 bytes, integers and dates 4, so only a change to or from doubles alters the
    // count. Five integers (20 bytes) become two doubles (16 bytes), which drops the last integer;
    // changing back gives four integers.
    const bool wasDoubles = type_ == kDoubles;
    type_ = type;
    if (type_ == kDoubles && !wasDoubles)
        count_ /= 2;
    else if (wasDoubles && type_ != kDoubles)
        count_ *= 2;
    data_.resize(static_cast<size_t>(count_) * ElementSize());
    if (first_ >= count_)
        first_ = std::max(0, count_ - kShown);
    if (FieldList* list = GetFieldList())
        if (BaseField* field = list->FindField(kSize))
            field->SetIntValue(count_);
    // The value fields must be created anew here, since their field type follows the element type.
    RebuildValues(true);
}

// Refills the page from data_. With fromScratch it first replaces the fields themselves, needed
// when their number or type changes; paging alone reuses them.
void BinaryEditorWidget::RebuildValues(bool fromScratch) {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    if (fromScratch) {
        for (int id = kFirstValue; id < kFirstValue + kShown; ++id) {
            if (BaseField* field = list->FindField(id)) {
                // Taken out of the list before the delete, so that the list keeps no pointer to a
                // destroyed field.
                list->RemoveField(field);
                delete field;
            }
        }
        const int32_t fieldType = type_ == kDoubles ? FT_DOUBLE : type_ == kDates ? FT_DATE : FT_INTEGER;
        for (int position = 0; position < std::min(count_, kShown); ++position) {
            BaseField* field = BaseField::Create(fieldType, kFirstValue + position, list);
            if (field && type_ == kDoubles)
                field->SetFormat(kDoubleFormat);
            if (field)
                field->SetEnabled(true);
        }
    }
    for (int position = 0; position < kShown && position + first_ < count_; ++position) {
        const int id = kFirstValue + position;
        BaseField* field = list->FindField(id);
        if (!field)
            continue;
        const int element = position + first_;
        // Rows follow the field id: id 10 sits at 210 - 184 = 26, and each further row is 21
        // lower.
        field->SetRect(kValueLeft, kRowStep * id - kRowOffset, kValueWidth, kValueHeight);
        field->SetTitleWidth(kValueTitleWidth);
        field->SetTitle(("Value" + std::to_string(element)).c_str());
        const uint8_t* at = data_.data() + static_cast<size_t>(element) * ElementSize();
        if (type_ == kDoubles) {
            double value = 0;
            // The elements lie in a plain byte vector, so they are copied out rather than read
            // through a cast pointer.
            std::memcpy(&value, at, sizeof value);
            field->SetDoubleValue(value);
        } else if (type_ == kDates) {
            KQDate date;
            // ElementSize counts 4 bytes for a date, so KQDate must keep that size for its copies
            // to stay within one element.
            std::memcpy(&date, at, sizeof date);
            field->SetDateValue(date);
        } else {
            int32_t value = 0;
            std::memcpy(&value, at, sizeof value);
            field->SetIntValue(value);
        }
    }
    if (BaseField* previous = list->FindField(kPrevious))
        previous->SetEnabled(first_ != 0);
    if (BaseField* next = list->FindField(kNext))
        next->SetEnabled(count_ >= first_ + kShown);
    Invalidate();
}

void BinaryEditorWidget::StoreValue(const BaseField& field) {
    // The id gives the place on the page and first_ the start of the page: id 13 with first_ 20 is
    // element 23. The range check keeps the write inside data_.
    const int element = field.GetId() - kFirstValue + first_;
    if (element < 0 || element >= count_)
        return;
    uint8_t* at = data_.data() + static_cast<size_t>(element) * ElementSize();
    if (type_ == kDoubles) {
        const double value = field.GetDoubleValue();
        std::memcpy(at, &value, sizeof value);
    } else if (type_ == kDates) {
        const KQDate date = field.GetDateValue();
        std::memcpy(at, &date, sizeof date);
    } else {
        const int32_t value = field.GetIntValue();
        std::memcpy(at, &value, sizeof value);
    }
}

void BinaryEditorWidget::OnFieldEvent(BaseField* field) {
    if (field)
        HandleField(field->GetId());
}

bool BinaryEditorWidget::HandleField(int id) {
    FieldList* list = GetFieldList();
    BaseField* field = list ? list->FindField(id) : nullptr;
    switch (id) {
    case kType:
        if (field)
            ChangeType(field->GetIntValue());
        return true;
    case kSize:
        // A report of the count already held is ignored, which spares a rebuild of the fields.
        if (field && field->GetIntValue() != count_)
            Resize(field->GetIntValue());
        return true;
    case kPrevious:
        // A page start below ten goes back to 0, not below it: from 5 the page shows elements 0 to
        // 9.
        first_ = std::max(0, first_ - kShown);
        RebuildValues(false);
        return true;
    case kNext:
        first_ += kShown;
        if (count_ - first_ < 2 * kShown)
            first_ = std::max(0, count_ - kShown);
        RebuildValues(false);
        return true;
    case kOk:
        Close(platform::IDOK);
        return true;
    case kCancel:
        Close(platform::IDCANCEL);
        return true;
    default:
        if (field && id >= kFirstValue && id < kFirstValue + kShown) {
            StoreValue(*field);
            return true;
        }
        return false;
    }
}

} // namespace TheTovrik
