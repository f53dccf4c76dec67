/*
 * Builds the window controls behind the field control interfaces, so that fields can drive them
 * without knowing their classes. A template adapter holds the control by value, gives it its field
 * and forwards the shared calls; the derived adapters add what their own interface needs. Making
 * an adapter creates no window: that waits for Create, and GetWindow returns null until then.
 * Timer and tree adapters also route the control's events back to the field, so they need the
 * field's exact type.
 */
#include "controls/KQFieldControlFactory.h"

#include "controls/KQCheckBoxCtrl.h"
#include "controls/KQComboBoxCtrl.h"
#include "controls/KQEditCtrl.h"
#include "controls/KQRadioButtonCtrl.h"
#include "controls/KQSpinCtrl.h"
#include "controls/KQTabCtrl.h"
#include "controls/KQTimerCtrl.h"
#include "controls/KQTreeCtrl.h"
#include "controls/KQWebBrowserCtrl.h"
#include "fields/BaseField.h"
#include "fields/FieldControl.h"
#include "fields/TabField.h"
#include "fields/TimerField.h"
#include "fields/TreeField.h"

namespace TheTovrik {

namespace {

using platform::COLORREF;
using platform::DWORD;
using platform::RECT;
using platform::Window;

// What every field control does the same way with its window.
template <class Interface, class Control> class ControlAdapter : public Interface {
public:
    // The field is set before Create runs because the controls rely on it there: the check box has
    // its background colour by then, and the combo box finds its list through the field.
    explicit ControlAdapter(BaseField& owner) { control_.SetOwner(&owner); }

    // The control object exists from the start but its window doesn't, so callers have to allow
    // for null before Create and after a failed one.
    Window* GetWindow() override { return control_.GetSafeHwnd() != 0 ? &control_ : nullptr; }
    void Show(bool show) override { control_.Show(show); }
    void Enable(bool enable) override { control_.Enable(enable); }
    void SetBounds(const RECT& rect) override { control_.SetBounds(rect); }
    // The focus mark moved here: the control shows it has the keyboard.
    void TakeFocus() override { control_.SetFocusFromKeyboard(); }

protected:
    // Held by value, so the control and its window go when the adapter goes. Being a member of a
    // dependent base, it has to be named with a using declaration in templates derived from this
    // one.
    Control control_;
};

// A check box or a radio button, which differ only in how they take a click.
template <class Control> class ButtonAdapter : public ControlAdapter<ButtonFieldControl, Control> {
public:
    using ControlAdapter<ButtonFieldControl, Control>::ControlAdapter;
    using ControlAdapter<ButtonFieldControl, Control>::control_;

    // The check box ignores the style, since its Create leaves that parameter unnamed.
    bool Create(const RECT& rect, Window* parent, DWORD style, int checkState,
                const std::string& caption) override {
        return control_.Create(rect, parent, style, checkState, caption);
    }
    void SetCaption(const std::string& caption) override { control_.SetText(caption); }
    void SetCheckState(int checkState) override { control_.SetCheck(checkState); }
    // For the check box this is the stored colour, not one read from the window, so it can be
    // asked for before Create.
    COLORREF GetBrushColor() const override { return control_.GetBackColor(); }
    void SetBrushColor(COLORREF color) override { control_.SetBackColor(color); }
    // The brush is made in the list's colour when the field is set.
    void FollowListBackground() override { control_.SetOwner(control_.GetOwner()); }
};

class SpinAdapter : public ControlAdapter<SpinFieldControl, KQSpinCtrl> {
public:
    using ControlAdapter::ControlAdapter;
    bool Create(const RECT& rect, Window* parent, double lower, double upper, DWORD style, double value,
                int dataType) override {
        return control_.Create(rect, parent, lower, upper, style, value, dataType);
    }
    void SetValue(double value) override { control_.SetValue(value); }
    void SetRange(double lower, double upper) override { control_.SetRange(lower, upper); }
    void SetStep(double step) override { control_.SetStep(step); }
    // A spin box has a second window for its arrows; it is reported by the same rule as GetWindow,
    // null while it has no handle.
    Window* GetButtonWindow() override {
        return control_.GetSpinButton().GetSafeHwnd() != 0 ? &control_.GetSpinButton() : nullptr;
    }
};

class EditAdapter : public ControlAdapter<EditFieldControl, KQEditCtrl> {
public:
    using ControlAdapter::ControlAdapter;

    bool Create(const RECT& rect, Window* parent, DWORD justification, DWORD style, const std::string& text,
                int valueType) override {
        return control_.Create(rect, parent, justification, style, text, valueType);
    }
    void SetText(const std::string& text) override { control_.SetText(text); }
    // There is no way back to a single line: KQEditCtrl does nothing when asked for false.
    void SetMultiLine() override { control_.SetMultiLine(true); }
    // Applies from the next change on; the text already in the box isn't checked again here.
    void SetValueType(int valueType) override { control_.SetValueKind(valueType); }
};

class ComboAdapter : public ControlAdapter<ComboFieldControl, KQComboBoxCtrl> {
public:
    // The base hands the field to the control and keeps no reference, so one is stored here for
    // Create.
    explicit ComboAdapter(BaseField& owner) : ControlAdapter(owner), owner_(owner) {}

    bool Create(const RECT& rect, Window* parent, DWORD style) override {
        if (!control_.Create(rect, parent, style))
            return false;
        // The control's own Create ends with row 0 selected. With row values 5, 7 and 9 and a
        // field value of 7, the box would show 5 until this call moves it to the second row. A
        // value missing from the list leaves row 0 showing.
        control_.SelectByValue(owner_.GetIntValue());
        return true;
    }
    void SelectByValue(int32_t value) override { control_.SelectByValue(value); }
    // Rebuilding also selects the row of the field's current value, so no SelectByValue has to
    // follow.
    void RefreshItems() override { control_.RebuildItems(); }

private:
    BaseField& owner_;
};

class TabAdapter : public ControlAdapter<TabFieldControl, KQTabCtrl> {
public:
    using ControlAdapter::ControlAdapter;

    // Takes no tabs; they come separately through SetTabList.
    bool Create(const RECT& rect, Window* parent) override { return control_.Create(rect, parent); }
    void SetTabList(const std::string& listText) override { control_.SetTabList(listText); }
    void SetCurSel(int index) override { control_.SetCurSel(index); }
};

class TimerAdapter : public ControlAdapter<TimerFieldControl, KQTimerCtrl> {
public:
    // Takes the field as a TimerField, not a BaseField, because the handler calls OnTimeOut.
    explicit TimerAdapter(TimerField& owner) : ControlAdapter(owner) {
        // The capture refers to the field itself, not to the constructor's parameter, so it stays
        // valid after the constructor returns. It doesn't keep the field alive: the field must
        // outlive this adapter, whose control holds the handler.
        control_.SetTimeOutHandler([&owner] { owner.OnTimeOut(-1); });
    }

    bool Create(const RECT& rect, Window* parent, DWORD style) override {
        return control_.Create(rect, parent, style);
    }
    void Start(int seconds) override { control_.Start(seconds); }
    void ShowRemaining(int seconds) override { control_.ShowRemaining(seconds); }
    COLORREF GetBrushColor() const override { return control_.GetBackColor(); }
    void SetBrushColor(COLORREF color) override { control_.SetBackColor(color); }
    // The brush is made in the list's colour when the field is set.
    void FollowListBackground() override { control_.SetOwner(control_.GetOwner()); }
};

class BrowserAdapter : public ControlAdapter<BrowserFieldControl, KQWebBrowserCtrl> {
public:
    using ControlAdapter::ControlAdapter;

    // The first address is given at creation; later ones go through SetURL or Navigate, which stay
    // two separate calls on the control.
    bool Create(const RECT& rect, Window* parent, DWORD style, const std::string& address) override {
        return control_.Create(rect, parent, style, address);
    }
    void SetURL(const std::string& address) override { control_.SetURL(address); }
    void Navigate(const std::string& address) override { control_.Navigate(address); }
    void SetBrowserVisible(bool visible) override { control_.SetVisible(visible); }
};

class TreeAdapter : public ControlAdapter<TreeFieldControl, KQTreeCtrl> {
public:
    explicit TreeAdapter(TreeField& owner) : ControlAdapter(owner) {
        // Passes the item and the code on unchanged, so their meaning is left to the field. The
        // captured reference sets the same lifetime rule as in the timer adapter.
        control_.SetNotifyHandler([&owner](TreeFieldItem& item, int code) { owner.OnTreeNotify(item, code); });
    }

    bool Create(const RECT& rect, Window* parent, DWORD style, COLORREF textColor, COLORREF backColor) override {
        return control_.Create(rect, parent, style, textColor, backColor);
    }
    void SetFont(const std::string& face, int height, int weight) override { control_.SetFont(face, height, weight); }
    void SetTextColor(COLORREF color) override { control_.SetTextColor(color); }
    COLORREF GetBrushColor() const override { return control_.GetBackColor(); }
    void SetBrushColor(COLORREF color) override { control_.SetBackColor(color); }
    void SetItemTextColors(const std::vector<COLORREF>& colors) override { control_.SetItemTextColors(colors); }
    void SetItemBackColors(const std::vector<COLORREF>& colors) override { control_.SetItemBackColors(colors); }
    void SetItemImages(const platform::ImageList* images) override { control_.SetItemImages(images); }
    void SetRootItem(TreeFieldItem& item) override { control_.SetRootItem(item); }
    // Reads the parent's handle at the time of the call, so a parent has to be in the tree before
    // its children are inserted.
    void InsertItem(TreeFieldItem& item, TreeFieldItem& parent) override { control_.InsertItem(item, parent.handle); }
    void UpdateItem(TreeFieldItem& item) override { control_.UpdateItem(item); }
    void DeleteItem(TreeFieldItem& item) override { control_.DeleteItem(item); }
    // Works from the stored handle alone, unlike Expand, so the item must have been inserted
    // already.
    void SelectItem(TreeFieldItem& item) override { control_.SelectItem(item.handle); }
    void Expand(TreeFieldItem& item, bool expand) override { control_.Expand(item, expand); }
};

} // namespace

// Check box and radio button share one adapter template, and the template argument alone decides
// which control is built. Here, as in the other methods, the caller owns the result and the field
// is only referred to.
std::unique_ptr<ButtonFieldControl> KQFieldControlFactory::CreateCheckBox(BaseField& owner) {
    return std::make_unique<ButtonAdapter<KQCheckBoxCtrl>>(owner);
}

std::unique_ptr<ButtonFieldControl> KQFieldControlFactory::CreateRadioButton(BaseField& owner) {
    return std::make_unique<ButtonAdapter<KQRadioButtonCtrl>>(owner);
}

std::unique_ptr<SpinFieldControl> KQFieldControlFactory::CreateSpin(BaseField& owner) {
    return std::make_unique<SpinAdapter>(owner);
}

std::unique_ptr<EditFieldControl> KQFieldControlFactory::CreateEdit(BaseField& owner) {
    return std::make_unique<EditAdapter>(owner);
}

std::unique_ptr<ComboFieldControl> KQFieldControlFactory::CreateComboBox(BaseField& owner) {
    return std::make_unique<ComboAdapter>(owner);
}

std::unique_ptr<TabFieldControl> KQFieldControlFactory::CreateTab(BaseField& owner) {
    return std::make_unique<TabAdapter>(owner);
}

std::unique_ptr<TimerFieldControl> KQFieldControlFactory::CreateTimer(BaseField& owner) {
    // The cast gives null for a field of another class, and the method then returns null instead
    // of throwing, so callers have to test the result.
    auto* timer = dynamic_cast<TimerField*>(&owner);
    return timer ? std::make_unique<TimerAdapter>(*timer) : nullptr;
}

std::unique_ptr<BrowserFieldControl> KQFieldControlFactory::CreateBrowser(BaseField& owner) {
    return std::make_unique<BrowserAdapter>(owner);
}

std::unique_ptr<TreeFieldControl> KQFieldControlFactory::CreateTree(BaseField& owner) {
    // Same check as for the timer: the tree adapter needs OnTreeNotify, which it calls on a
    // TreeField, so a field of another class gets no control.
    auto* tree = dynamic_cast<TreeField*>(&owner);
    return tree ? std::make_unique<TreeAdapter>(*tree) : nullptr;
}

} // namespace TheTovrik
