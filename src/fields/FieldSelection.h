#pragma once

#include "platform/Guarded.h"

#include <vector>

namespace TheTovrik {

class BaseField;

// An ordered set of fields of one list, which it does not own. A field may go while it is
// selected (its list replaced by a new definition): its entry then reads null and is skipped,
// and is dropped at the next change, so that indexes stay put while someone walks the
// selection. Positions of the iteration are 1-based; 0 is no position.
class FieldSelection {
public:
    FieldSelection() = default;
    FieldSelection(const FieldSelection& other) { *this = other; }
    FieldSelection& operator=(const FieldSelection& other);

    // False when the field is already held; otherwise it becomes the current field.
    bool Add(BaseField* field);
    bool Remove(BaseField* field);
    void Clear();
    void Subtract(const FieldSelection& other);
    void Intersect(const FieldSelection& other);
    // The symmetric difference; added fields become current in turn.
    void Toggle(const FieldSelection& other);
    // Forgets the entries of fields that have gone.
    void DropGone();

    int IndexOf(const BaseField* field) const;
    // Null for an index outside the selection or a field that has gone.
    BaseField* GetAt(int index) const;
    // Entries, gone fields included until the next change.
    int GetCount() const { return static_cast<int>(fields_.size()); }
    bool HasLiveField() const;
    BaseField* GetLast() const;
    BaseField* GetCurrent() const { return current_.Get(); }
    bool IsInListOrder() const { return inListOrder_; }
    void SetInListOrder(bool inOrder) { inListOrder_ = inOrder; }
    // Both indexes lie inside the selection.
    void Swap(int first, int second);

    int GetHeadPosition() const { return fields_.empty() ? 0 : 1; }
    int GetTailPosition() const { return GetCount(); }
    // Called with a position from 1 to the count; it moves on, to 0 past the end. Gone fields
    // are passed over; null once none is left in that direction.
    BaseField* GetNext(int& position) const;
    BaseField* GetPrev(int& position) const;

private:
    bool inListOrder_ = false;
    platform::Guarded<BaseField> current_;
    std::vector<platform::Guarded<BaseField>> fields_;
};

} // namespace TheTovrik
