#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

namespace platform {
class ImageList;
class Window;
} // namespace platform

struct TreeFieldItem;

// The window control of a control field, as the field drives it. The controls layer supplies it
// through the ControlFactory; the control reports the user's input back through the field's value
// setters and the container of the field's list.
class FieldControl {
public:
    virtual ~FieldControl() = default;

    // The window the field list moves, prints and focuses; null before it is created.
    virtual platform::Window* GetWindow() = 0;
    virtual void Show(bool show) = 0;
    virtual void Enable(bool enable) = 0;
    // Moves the window with a repaint.
    virtual void SetBounds(const platform::RECT& rect) = 0;
    virtual void TakeFocus() = 0;
    // The list's background colour changed: a control that sits on it takes the new colour.
    virtual void FollowListBackground() {}
};

// The button of a check box or radio button field.
class ButtonFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style,
                        int checkState, const std::string& caption) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetCheckState(int checkState) = 0;
    virtual platform::COLORREF GetBrushColor() const = 0;
    virtual void SetBrushColor(platform::COLORREF color) = 0;
};

// The edit box with arrows of a spin button field.
class SpinFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, double lower, double upper,
                        platform::DWORD style, double value, int dataType) = 0;
    // Shows the value unless it is shown already.
    virtual void SetValue(double value) = 0;
    virtual void SetRange(double lower, double upper) = 0;
    virtual void SetStep(double step) = 0;
    // The arrow button beside the edit box; null before it is created.
    virtual platform::Window* GetButtonWindow() = 0;
};

// The edit box of an edit field.
class EditFieldControl : public FieldControl {
public:
    // The justification bits (left, centre, right) and the field's own edit style go in apart.
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD justification,
                        platform::DWORD style, const std::string& text, int valueType) = 0;
    // Replaces the text only when it differs from the one the box holds.
    virtual void SetText(const std::string& text) = 0;
    // Turns the existing window into a multi-line one.
    virtual void SetMultiLine() = 0;
    virtual void SetValueType(int valueType) = 0;
};

// The combo box of a combo box field: its items are the rows of the field's list.
class ComboFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style) = 0;
    // Selects the first item whose value is the given one.
    virtual void SelectByValue(int32_t value) = 0;
    // Empties the items and fills them again from the field's list.
    virtual void RefreshItems() = 0;
};

// The tab strip of a tab field.
class TabFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent) = 0;
    // One tab per row of the list text.
    virtual void SetTabList(const std::string& listText) = 0;
    virtual void SetCurSel(int index) = 0;
};

// The count-down of a timer field.
class TimerFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style) = 0;
    // Counts down from a value above 0; shows "Time Out" without counting otherwise.
    virtual void Start(int seconds) = 0;
    // Shows the seconds without counting.
    virtual void ShowRemaining(int seconds) = 0;
    virtual platform::COLORREF GetBrushColor() const = 0;
    virtual void SetBrushColor(platform::COLORREF color) = 0;
};

// The tree of a tree field: it shows the field's items, which it holds by reference.
class TreeFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style,
                        platform::COLORREF textColor, platform::COLORREF backColor) = 0;
    virtual void SetFont(const std::string& face, int height, int weight) = 0;
    virtual void SetTextColor(platform::COLORREF color) = 0;
    // The tree's background colour.
    virtual platform::COLORREF GetBrushColor() const = 0;
    virtual void SetBrushColor(platform::COLORREF color) = 0;
    virtual void SetItemTextColors(const std::vector<platform::COLORREF>& colors) = 0;
    virtual void SetItemBackColors(const std::vector<platform::COLORREF>& colors) = 0;
    virtual void SetItemImages(const platform::ImageList* images) = 0;
    virtual void SetRootItem(TreeFieldItem& item) = 0;
    // Under the parent's node.
    virtual void InsertItem(TreeFieldItem& item, TreeFieldItem& parent) = 0;
    virtual void UpdateItem(TreeFieldItem& item) = 0;
    // The item's node and the nodes below it.
    virtual void DeleteItem(TreeFieldItem& item) = 0;
    virtual void SelectItem(TreeFieldItem& item) = 0;
    virtual void Expand(TreeFieldItem& item, bool expand) = 0;
};

// The browser of a web browser field.
class BrowserFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style,
                        const std::string& address) = 0;
    // Keeps the address and goes there.
    virtual void SetURL(const std::string& address) = 0;
    virtual void Navigate(const std::string& address) = 0;
    // The page's own visibility, apart from the window's.
    virtual void SetBrowserVisible(bool visible) = 0;
};

} // namespace TheTovrik
