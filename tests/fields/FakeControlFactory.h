/*
 * Fakes for the check box, radio button and spin controls of fields, which write what they are
 * asked into a record. FakeControlFactory installs itself as the control factory, adds one
 * ControlRecord for each control it makes and hands the control a reference to it. The records
 * belong to the factory, so a test can still read them after a control is gone, but the factory
 * must outlive its controls.
 */
#pragma once

#include "fields/ControlFactory.h"
#include "fields/FieldControl.h"
#include "platform/gui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// What a fake control was asked, in order.
struct ControlRecord {
    BaseField* owner = nullptr;
    // Stays false until Create succeeds, and decides whether the fake hands out a window.
    bool created = false;
    platform::RECT createRect;
    platform::Window* parent = nullptr;
    platform::DWORD style = 0;
    int checkState = 0;
    std::string caption;
    double lower = 0.0;
    double upper = 0.0;
    double value = 0.0;
    int dataType = 0;
    bool visible = true;
    bool enabled = true;
    int focusCount = 0;
    // The vectors gain one entry per call, while the plain members above keep only the latest
    // state. What Create receives goes to createRect, value, lower and upper and never into these
    // vectors.
    std::vector<platform::RECT> bounds;
    std::vector<double> values;
    std::vector<double> steps;
    std::vector<std::pair<double, double>> ranges;
    std::vector<platform::COLORREF> brushes;
    // GetBrushColor returns this until the first SetBrushColor; the starting colour does not
    // appear in brushes.
    platform::COLORREF brush = 0x808080;
};

// Serves both check boxes and radio buttons; only the kinds entry in the factory tells them apart.
class FakeButtonControl : public ButtonFieldControl {
public:
    FakeButtonControl(ControlRecord& record, bool fail) : record_(record), fail_(fail) {}

    // Null before Create and after a failed one, so callers meet the same missing window in both
    // cases.
    platform::Window* GetWindow() override { return record_.created ? &window_ : nullptr; }
    void Show(bool show) override { record_.visible = show; }
    void Enable(bool enable) override { record_.enabled = enable; }
    void SetBounds(const platform::RECT& rect) override { record_.bounds.push_back(rect); }
    void TakeFocus() override { ++record_.focusCount; }
    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style, int checkState,
                const std::string& caption) override {
        // The arguments are recorded even when creation is set to fail, so a test can check what
        // was asked for.
        record_.createRect = rect;
        record_.parent = parent;
        record_.style = style;
        record_.checkState = checkState;
        record_.caption = caption;
        record_.created = !fail_;
        return record_.created;
    }
    void SetCaption(const std::string& caption) override { record_.caption = caption; }
    void SetCheckState(int checkState) override { record_.checkState = checkState; }
    platform::COLORREF GetBrushColor() const override { return record_.brush; }
    void SetBrushColor(platform::COLORREF color) override {
        record_.brush = color;
        record_.brushes.push_back(color);
    }

private:
    // Refers to a record owned by the factory, not by the control.
    ControlRecord& record_;
    bool fail_;
    platform::Window window_;
};

class FakeSpinControl : public SpinFieldControl {
public:
    FakeSpinControl(ControlRecord& record, bool fail) : record_(record), fail_(fail) {}

    platform::Window* GetWindow() override { return record_.created ? &window_ : nullptr; }
    void Show(bool show) override { record_.visible = show; }
    void Enable(bool enable) override { record_.enabled = enable; }
    void SetBounds(const platform::RECT& rect) override { record_.bounds.push_back(rect); }
    void TakeFocus() override { ++record_.focusCount; }
    bool Create(const platform::RECT& rect, platform::Window* parent, double lower, double upper,
                platform::DWORD style, double value, int dataType) override {
        record_.createRect = rect;
        record_.parent = parent;
        record_.lower = lower;
        record_.upper = upper;
        record_.style = style;
        record_.value = value;
        record_.dataType = dataType;
        record_.created = !fail_;
        return record_.created;
    }
    void SetValue(double value) override { record_.values.push_back(value); }
    void SetRange(double lower, double upper) override { record_.ranges.emplace_back(lower, upper); }
    void SetStep(double step) override { record_.steps.push_back(step); }
    // A separate object from window_, so a test can tell the two windows apart by address.
    platform::Window* GetButtonWindow() override { return record_.created ? &button_ : nullptr; }

private:
    ControlRecord& record_;
    bool fail_;
    platform::Window window_;
    platform::Window button_;
};

// Registers itself for its lifetime; every control it makes records into a new record.
class FakeControlFactory : public ControlFactory {
public:
    FakeControlFactory() { SetControlFactory(this); }
    // Installs null and not an earlier factory, so only one of these should live at a time.
    ~FakeControlFactory() override { SetControlFactory(nullptr); }

    std::unique_ptr<ButtonFieldControl> CreateCheckBox(BaseField& owner) override {
        kinds.push_back("check");
        return std::make_unique<FakeButtonControl>(NewRecord(owner), failCreate);
    }
    std::unique_ptr<ButtonFieldControl> CreateRadioButton(BaseField& owner) override {
        kinds.push_back("radio");
        return std::make_unique<FakeButtonControl>(NewRecord(owner), failCreate);
    }
    std::unique_ptr<SpinFieldControl> CreateSpin(BaseField& owner) override {
        kinds.push_back("spin");
        return std::make_unique<FakeSpinControl>(NewRecord(owner), failCreate);
    }

    // Needs at least one control to have been made, since back() on an empty vector is undefined.
    ControlRecord& Last() { return *records.back(); }

    // Copied into each control when it is made; a later change affects only controls made after
    // it.
    bool failCreate = false;
    // Grows in step with records, so kinds[i] names the control that writes to records[i].
    std::vector<std::string> kinds;
    // Held by pointer so that a record keeps its address when the vector grows; the controls hold
    // references to it.
    std::vector<std::unique_ptr<ControlRecord>> records;

private:
    ControlRecord& NewRecord(BaseField& owner) {
        records.push_back(std::make_unique<ControlRecord>());
        records.back()->owner = &owner;
        return *records.back();
    }
};

} // namespace TheTovrik::testing
