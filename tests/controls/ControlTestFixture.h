/*
 * Lets a test see what a control passes on, with a probe field in place of a real one and a dialog
 * around it. The container installs its field list and creates its window in the constructor, and
 * AddField then builds probes on that list. Values and focus marks collect in the probe and field
 * events in the container, each record in the order of the calls.
 */
#pragma once

#include "ControlsTestSupport.h"
#include "controls/BaseDialog.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// A control field as the controls see one: it records what they give it.
class ControlProbeField : public BaseField {
public:
    ControlProbeField(int32_t id, FieldList* list) : BaseField(id, list, 38) {
        SetRect(0, 0, 50, 20);
        SetEnabled(true);
    }

    bool SetIntValue(int32_t value) override {
        ints.push_back(value);
        intValue = value;
        return true;
    }
    int32_t GetIntValue() const override { return intValue; }
    bool SetDoubleValue(double value) override {
        doubles.push_back(value);
        return true;
    }
    bool SetStringValue(const char* text) override {
        // A std::string must not be built from a null pointer, so null text is recorded as an
        // empty string.
        strings.emplace_back(text ? text : "");
        return true;
    }
    bool HasControl() const override { return control != nullptr; }
    platform::Window* GetControlWindow() const override { return control; }
    void SetFocusMark(bool mark, platform::DC*) override {
        // Only setting the mark counts; a call that removes it leaves the count as it was.
        if (mark)
            ++focusMarks;
    }

    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
    int32_t intValue = 0;
    platform::Window* control = nullptr;
    int focusMarks = 0;
};

// A dialog that hosts the fields and records their events.
class RecordingContainer : public BaseDialog {
public:
    RecordingContainer() : BaseDialog(nullptr) {
        SetFieldList(std::make_unique<FieldList>(1));
        CreateIndirect(nullptr);
        MoveWindow(platform::RECT{0, 0, 400, 300});
    }
    void OnFieldEvent(BaseField* field) override { events.push_back(field); }

    ControlProbeField* AddField(int32_t id) { return new ControlProbeField(id, GetFieldList()); }

    std::vector<BaseField*> events;
};

} // namespace TheTovrik::testing
