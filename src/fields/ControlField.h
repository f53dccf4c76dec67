#pragma once

#include "fields/ControlFactory.h"
#include "fields/FieldControl.h"
#include "platform/gui/DC.h"

#include <memory>

namespace TheTovrik {

class BaseField;

namespace platform {
class DC;
class Window;
} // namespace platform

// The window the container of the field's list gives its controls; null without one.
platform::Window* ContainerWindowOf(const BaseField& field);
// Tells the container of the field's list that the user changed the field.
void NotifyContainerOf(BaseField& field);

// What every field shown by a window control shares: the field owns its control, creates its
// window once on request, lets it follow visibility, enabled state and geometry, focuses it, and
// draws nothing itself on the screen. Without a window the field still holds its value and its
// change mask. Base is the field class the control field extends; Control the control it drives.
template <class Base, class Control> class ControlField : public Base {
public:
    bool HasControl() const override { return controlCreated_; }

    bool CreateControl(bool inert) override {
        // One window per field: a second request keeps the first.
        if (controlCreated_)
            return true;
        controlInert_ = inert;
        if (!control_) {
            if (ControlFactory* factory = GetControlFactory())
                control_ = MakeControl(*factory);
            if (!control_)
                return false;
        }
        controlCreated_ = CreateWindow(*control_, ContainerWindowOf(*this));
        if (controlCreated_) {
            AfterCreate(*control_);
            if (inert)
                control_->Enable(false);
        }
        return controlCreated_;
    }

    void MoveControl(int left, int top, int right, int bottom) override {
        if (controlCreated_)
            control_->SetBounds(platform::RECT{left, top, right, bottom});
    }

    void OnListBackgroundChanged() override {
        if (control_)
            control_->FollowListBackground();
    }

    platform::Window* GetControlWindow() const override {
        return controlCreated_ ? control_->GetWindow() : nullptr;
    }

    // Only focuses the window: a control field draws no focus mark.
    void SetFocusMark(bool, platform::DC*) override {
        if (controlCreated_)
            control_->TakeFocus();
    }

    bool SetVisible(bool visible) override {
        const bool changed = Base::SetVisible(visible);
        if (changed && Follows())
            control_->Show(visible);
        return changed;
    }

    bool SetEnabled(bool enabled) override {
        const bool changed = Base::SetEnabled(enabled);
        if (changed && Follows())
            control_->Enable(enabled);
        return changed;
    }

    // The geometry setters always answer true.
    bool SetRect(int left, int top, int width, int height) override {
        return FollowGeometry(Base::SetRect(left, top, width, height));
    }
    bool SetLeft(int left) override { return FollowGeometry(Base::SetLeft(left)); }
    bool SetTop(int top) override { return FollowGeometry(Base::SetTop(top)); }
    bool SetWidth(int width) override { return FollowGeometry(Base::SetWidth(width)); }
    bool SetHeight(int height) override { return FollowGeometry(Base::SetHeight(height)); }

    // The control takes the mouse: no popup editor opens.
    void Click() override {}
    void AcceptWidgetValue(platform::Window*) override {}
    void PaintHighlight(platform::DC&) override {}
    void PaintFocusMark(platform::DC&) override {}

    bool IsControlInert() const { return controlInert_; }
    // Null until CreateControl made the control.
    Control* GetControl() const { return control_.get(); }

protected:
    using Base::Base;
    // The copy has no window.
    ControlField(const ControlField& other) : Base(other), controlInert_(other.controlInert_) {}

    virtual std::unique_ptr<Control> MakeControl(ControlFactory& factory) = 0;
    // Creates the window at the stored rectangle with the class's parameters.
    virtual bool CreateWindow(Control& control, platform::Window* parent) = 0;
    // The class's follow-up once the window exists.
    virtual void AfterCreate(Control&) {}
    // Whether every geometry call moves the window, not only one that changed the rectangle.
    virtual bool MovesOnEveryGeometryCall() const { return false; }

    bool IsControlCreated() const { return controlCreated_; }
    void NotifyContainer() { NotifyContainerOf(*this); }

    // Printing copies the window's picture onto the page; on the screen the window paints itself.
    void PrintControlWindow(platform::DC& dc) {
        if (dc.IsPrinting() && controlCreated_)
            this->PrintControl(dc);
    }

    // As PrintControlWindow, on a white background whatever the screen colour, for controls that
    // paint their background with a brush.
    void PrintControlWindowOnWhite(platform::DC& dc) {
        static constexpr platform::COLORREF kPrintBackground = 0xFFFFFF;
        if (!dc.IsPrinting() || !controlCreated_)
            return;
        const platform::COLORREF screen = control_->GetBrushColor();
        const bool swap = screen != kPrintBackground;
        if (swap)
            control_->SetBrushColor(kPrintBackground);
        this->PrintControl(dc);
        if (swap)
            control_->SetBrushColor(screen);
    }

private:
    // An inert window keeps the state it was created with.
    bool Follows() const { return controlCreated_ && !controlInert_; }

    bool FollowGeometry(bool changed) {
        if (controlCreated_ && (changed || MovesOnEveryGeometryCall()))
            control_->SetBounds(this->GetRect());
        return true;
    }

    bool controlCreated_ = false;
    bool controlInert_ = false;
    std::unique_ptr<Control> control_;
};

} // namespace TheTovrik
