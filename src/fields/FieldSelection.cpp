/*
 * Keeps selected fields as guarded pointers in an ordered vector, beside a current field and a
 * list-order flag. Adding, removing and the set operations drop the entries of vanished fields, so
 * an index or position taken before such a change may be stale after it, while the const lookups
 * leave the entries in place. The set operations are built on Add and Remove, which keep the
 * current field up to date.
 */
#include "fields/FieldSelection.h"

#include "fields/BaseField.h"

#include <algorithm>
#include <utility>

namespace TheTovrik {

// The copy leaves out vanished fields, so its indexes can differ from the source's. If the source
// has no live current field, the last live entry of the copy becomes current.
FieldSelection& FieldSelection::operator=(const FieldSelection& other) {
    if (this == &other)
        return *this;
    fields_ = other.fields_;
    inListOrder_ = other.inListOrder_;
    DropGone();
    current_ = other.current_ ? other.current_ : platform::Guarded<BaseField>(GetLast());
    return *this;
}

void FieldSelection::DropGone() {
    std::erase_if(fields_, [](const platform::Guarded<BaseField>& field) { return !field; });
}

bool FieldSelection::Add(BaseField* field) {
    DropGone();
    if (field == nullptr || IndexOf(field) >= 0)
        return false;
    fields_.emplace_back(field);
    current_ = field;
    inListOrder_ = false;
    return true;
}

bool FieldSelection::Remove(BaseField* field) {
    DropGone();
    const int index = IndexOf(field);
    if (index < 0)
        return false;
    // With three fields held and the second current, removing it makes the first current; removing
    // a current first field leaves none current, though two remain.
    if (field == current_.Get())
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
    for (const platform::Guarded<BaseField>& field : other.fields_)
        if (field)
            Remove(field.Get());
    // Needed when the other selection held no live field, as then no Remove has run to drop the
    // gone entries.
    DropGone();
    inListOrder_ = false;
}

// Collects first and subtracts afterwards, because erasing from the vector inside the loop would
// invalidate its iterators.
void FieldSelection::Intersect(const FieldSelection& other) {
    FieldSelection dropped;
    for (const platform::Guarded<BaseField>& field : fields_)
        if (field && other.IndexOf(field.Get()) < 0)
            dropped.Add(field.Get());
    Subtract(dropped);
}

void FieldSelection::Toggle(const FieldSelection& other) {
    if (&other == this) {
        Toggle(FieldSelection(other));
        return;
    }
    // Remove answers false for a field that is not held, which is then added, so one pass handles
    // both cases.
    for (const platform::Guarded<BaseField>& field : other.fields_)
        if (field && !Remove(field.Get()))
            Add(field.Get());
    DropGone();
    inListOrder_ = false;
}

int FieldSelection::IndexOf(const BaseField* field) const {
    if (field == nullptr)
        return -1;
    const auto it =
        std::find_if(fields_.begin(), fields_.end(),
                     [field](const platform::Guarded<BaseField>& held) { return held.Get() == field; });
    return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

BaseField* FieldSelection::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? fields_[index].Get() : nullptr;
}

bool FieldSelection::HasLiveField() const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [](const platform::Guarded<BaseField>& f) { return bool(f); });
}

BaseField* FieldSelection::GetLast() const {
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
        if (*it)
            return it->Get();
    return nullptr;
}

void FieldSelection::Swap(int first, int second) {
    std::swap(fields_[first], fields_[second]);
}

// The position moves on before the field is tested: with three entries, position 3 reads the third
// and becomes 0, which ends the walk. A position above the count would read outside the vector.
BaseField* FieldSelection::GetNext(int& position) const {
    while (position != 0) {
        BaseField* field = fields_[position - 1].Get();
        position = position < GetCount() ? position + 1 : 0;
        if (field)
            return field;
    }
    return nullptr;
}

BaseField* FieldSelection::GetPrev(int& position) const {
    while (position != 0) {
        BaseField* field = fields_[position - 1].Get();
        --position;
        if (field)
            return field;
    }
    return nullptr;
}

} // namespace TheTovrik
