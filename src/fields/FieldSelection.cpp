#include "fields/FieldSelection.h"

#include <algorithm>
#include <utility>

namespace TheTovrik {

FieldSelection& FieldSelection::operator=(const FieldSelection& other) {
    if (this == &other)
        return *this;
    fields_ = other.fields_;
    inListOrder_ = other.inListOrder_;
    current_ = other.current_ ? other.current_ : GetLast();
    return *this;
}

bool FieldSelection::Add(BaseField* field) {
    if (IndexOf(field) >= 0)
        return false;
    fields_.push_back(field);
    current_ = field;
    inListOrder_ = false;
    return true;
}

bool FieldSelection::Remove(BaseField* field) {
    const int index = IndexOf(field);
    if (index < 0)
        return false;
    if (field == current_)
        current_ = index > 0 ? fields_[index - 1] : nullptr;
    fields_.erase(fields_.begin() + index);
    return true;
}

void FieldSelection::Clear() {
    fields_.clear();
    current_ = nullptr;
}

void FieldSelection::Subtract(const FieldSelection& other) {
    // Walking a selection while removing from it would skip fields and run past its end.
    if (&other == this) {
        Subtract(FieldSelection(other));
        return;
    }
    int position = other.GetHeadPosition();
    while (position != 0)
        Remove(other.GetNext(position));
    inListOrder_ = false;
}

void FieldSelection::Intersect(const FieldSelection& other) {
    FieldSelection dropped;
    for (BaseField* field : fields_)
        if (other.IndexOf(field) < 0)
            dropped.Add(field);
    Subtract(dropped);
}

void FieldSelection::Toggle(const FieldSelection& other) {
    if (&other == this) {
        Toggle(FieldSelection(other));
        return;
    }
    int position = other.GetHeadPosition();
    while (position != 0) {
        BaseField* field = other.GetNext(position);
        if (!Remove(field))
            Add(field);
    }
    inListOrder_ = false;
}

int FieldSelection::IndexOf(const BaseField* field) const {
    const auto it = std::find(fields_.begin(), fields_.end(), field);
    return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

BaseField* FieldSelection::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? fields_[index] : nullptr;
}

void FieldSelection::Swap(int first, int second) {
    std::swap(fields_[first], fields_[second]);
}

BaseField* FieldSelection::GetNext(int& position) const {
    BaseField* field = fields_[position - 1];
    position = position < GetCount() ? position + 1 : 0;
    return field;
}

BaseField* FieldSelection::GetPrev(int& position) const {
    BaseField* field = fields_[position - 1];
    --position;
    return field;
}

} // namespace TheTovrik
