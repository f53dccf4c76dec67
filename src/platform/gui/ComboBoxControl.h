#pragma once

#include "platform/gui/NativeControl.h"

#include <string>
#include <string_view>

namespace TheTovrik::platform {

// A combo box with an edit part and a drop-down list, or a drop-down list alone; each item carries
// a value.
class ComboBoxControl : public NativeControl {
public:
    ~ComboBoxControl() override;

    // Without an edit part only the items can be chosen.
    bool CreateComboBox(Window* parent, const RECT& rect, int controlId, bool editable = true);
    void ResetContent();
    // The index of the new item.
    int AddString(std::string_view text, int32_t data);
    int GetCount() const;
    int32_t GetItemData(int index) const;
    std::string GetLBText(int index) const;
    int GetCurSel() const;
    // -1 clears the selection. Never reported as the user's choice.
    void SetCurSel(int index);
    // The text of the edit part.
    std::string GetText() const;
    void SetText(std::string_view text);
    // The first item whose text equals the text, -1 when none.
    int FindStringExact(std::string_view text) const;
    void ClearEditSel();
    void SetDroppedWidth(int width);
    int GetDroppedWidth() const;
    // Whether the open list can be scrolled away from its top.
    bool HasVerticalScrollPosition() const;
    static int GetVerticalScrollBarWidth();
    // Lays the box out as a combo box of a screen: the selection field at the top of the
    // rectangle, `selectionHeight` high plus the box's frame (the box's own height when 0 or
    // less), and the open list reaching down to the rectangle's bottom.
    void PlaceInDropRect(const RECT& rect, int selectionHeight);
    // As the user's actions: opening and closing the list, choosing an item, typing a text.
    void ShowDropDown(bool show);
    void ChooseItem(int index);
    void TypeText(std::string_view text);

protected:
    virtual void OnSelEndOk() {}
    virtual void OnCloseUp() {}
    virtual void OnEditChange() {}
    virtual void OnDropDown() {}
    void OnDestroy() override;

private:
    friend class NotifyingComboBox;
};

} // namespace TheTovrik::platform
