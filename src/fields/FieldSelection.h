#pragma once

#include <vector>

namespace TheTovrik {

class BaseField;

// An ordered set of fields of one list, which it does not own. Positions of the iteration are
// 1-based; 0 is no position.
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

    int IndexOf(const BaseField* field) const;
    BaseField* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(fields_.size()); }
    BaseField* GetLast() const { return fields_.empty() ? nullptr : fields_.back(); }
    BaseField* GetCurrent() const { return current_; }
    bool IsInListOrder() const { return inListOrder_; }
    void SetInListOrder(bool inOrder) { inListOrder_ = inOrder; }
    // Both indexes lie inside the selection.
    void Swap(int first, int second);

    int GetHeadPosition() const { return fields_.empty() ? 0 : 1; }
    int GetTailPosition() const { return GetCount(); }
    // Called with a position from 1 to the count; it moves on, to 0 past the end.
    BaseField* GetNext(int& position) const;
    BaseField* GetPrev(int& position) const;

private:
    bool inListOrder_ = false;
    BaseField* current_ = nullptr;
    std::vector<BaseField*> fields_;
};

} // namespace TheTovrik
