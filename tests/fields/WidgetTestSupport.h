/*
 * Test doubles let a test watch a field drive its popup editors without real ones on screen. While
 * a FakeWidgetFactory exists it is the installed factory, so each editor requested through it is a
 * FakeValueWidget, which registers itself with its host as it is built. What the field sends goes
 * into the widget's text log, and what the field asks for comes from public members the test fills
 * in beforehand. The factory owns the widgets, so they last until it is destroyed.
 * CommandContainer logs posted client commands in a similar way.
 */
#pragma once

#include "FieldTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldListValueAccessor.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "fields/WidgetHost.h"
#include "platform/gui/Window.h"
#include "util/KQMarket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// A popup editor that registers with its host, records what the field gives it, in order, and
// answers what a test sets.
class FakeValueWidget : public platform::Window, public ValueWidget {
public:
    // Registration happens inside the constructor, so the host already has the widget before the
    // factory's Make stores or returns it.
    FakeValueWidget(WidgetHost& host, std::string kind) : kind(std::move(kind)) {
        host.SetActiveWidget(this);
    }

    // Getters and setters are not connected: after SetState(5) the log holds "State=5" but
    // GetState() still answers 0 until the test changes the state member.
    int32_t GetState() const override { return state; }
    void SetState(int32_t value) override { Record("State", value); }
    void SetBlankable(bool value) override { Record("Blankable", value); }
    int32_t GetManual() const override { return manual; }
    void SetManual(int32_t value) override { Record("Manual", value); }
    void SetManualSupportMask(int value) override { Record("ManualSupportMask", value); }
    int32_t GetFormat() const override { return format; }
    void SetFormat(int32_t value) override { Record("Format", value); }
    int32_t GetIntValue() const override { return intValue; }
    void SetIntValue(int32_t value) override { Record("Int", value); }
    double GetDoubleValue() const override { return doubleValue; }
    // Bypasses Record, whose int parameter would drop the fraction. std::to_string gives six
    // decimals, so 1.5 is logged as "Double=1.500000".
    void SetDoubleValue(double value) override { calls.push_back("Double=" + std::to_string(value)); }
    KQDate GetDateValue() const override { return dateValue; }
    void SetDateValue(const KQDate& value) override { Record("Date", value.AsSerial()); }
    std::string GetStringValue() const override { return stringValue; }
    // Text and filter must not be null, since both are appended to a std::string. "abc", 3 and "x"
    // give "String=abc/3/x".
    void SetStringValue(const char* text, int length, const char* filter) override {
        calls.push_back(std::string("String=") + text + "/" + std::to_string(length) + "/" + filter);
    }
    // An empty value is reported as null with length 0. Otherwise the pointer refers to the
    // widget's own vector and goes stale if the test resizes it.
    const uint8_t* GetBinaryValue(int& length) const override {
        length = static_cast<int>(bytes.size());
        return bytes.empty() ? nullptr : bytes.data();
    }
    // Logs the length and whether data was null, not the bytes: four bytes give "Binary=4", null
    // with length 0 gives "Binary=0/none".
    void SetBinaryValue(const uint8_t* data, int length) override {
        calls.push_back("Binary=" + std::to_string(length) + (data ? "" : "/none"));
    }
    void SetTitle(const char* title) override { calls.push_back(std::string("Title=") + title); }
    void SetList(const char* text, int32_t value) override {
        calls.push_back(std::string("List=") + text + "/" + std::to_string(value));
    }
    void LoadFromPopupButton() override { calls.push_back("LoadFromPopupButton"); }
    FieldListValueAccessor* GetValueAccessor() override { return accessor.get(); }

    std::string kind;
    // A popup's values, when a test gives it some.
    std::unique_ptr<FieldListValueAccessor> accessor;
    // Entries stay in call order and nothing here clears them, so a test that checks a later step
    // must clear the log or allow for earlier entries.
    std::vector<std::string> calls;
    int32_t state = 0;
    int32_t manual = 0;
    int32_t format = 0;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    KQDate dateValue;
    std::string stringValue;
    std::vector<uint8_t> bytes;

private:
    void Record(const char* name, int value) {
        calls.push_back(std::string(name) + "=" + std::to_string(value));
    }
};

// Makes fake editors and keeps them; installed for the life of the object.
class FakeWidgetFactory : public WidgetFactory {
public:
    FakeWidgetFactory() { SetWidgetFactory(this); }
    // Runs before the widgets member is destroyed, so the factory is uninstalled first. It
    // installs null, not whichever factory was there before.
    ~FakeWidgetFactory() override { SetWidgetFactory(nullptr); }

    ValueWidget* CreateSimpleKeyPadWidget(WidgetHost& host) override { return Make(host, "SimpleKeyPad"); }
    ValueWidget* CreateKeyPadWidget(WidgetHost& host) override { return Make(host, "KeyPad"); }
    ValueWidget* CreatePriceWidget(WidgetHost& host) override { return Make(host, "Price"); }
    ValueWidget* CreateDateWidget(WidgetHost& host, const KQMarket& market) override {
        // Kept here because the widget itself is not given the market.
        marketId = market.GetId();
        return Make(host, "Date");
    }
    ValueWidget* CreateSimpleKeyBoardWidget(WidgetHost& host, const char* name) override {
        return Make(host, std::string("SimpleKeyBoard:") + name);
    }
    ValueWidget* CreateKeyBoardWidget(WidgetHost& host, const char* name) override {
        return Make(host, std::string("KeyBoard:") + name);
    }
    ValueWidget* CreateBinaryEditorWidget(WidgetHost& host) override { return Make(host, "BinaryEditor"); }
    ValueWidget* CreateTermWidget(WidgetHost& host) override { return Make(host, "Term"); }
    ValueWidget* CreateBasisWidget(WidgetHost& host) override { return Make(host, "Basis"); }
    ValueWidget* CreateListWidget(WidgetHost& host, bool multiSelect) override {
        return Make(host, multiSelect ? "MultiSelectList" : "List");
    }
    ValueWidget* CreatePopupWidget(WidgetHost& host) override { return Make(host, "Popup"); }
    FieldList* GetTopLevelFieldList(BaseField& field) override {
        // A test can set topLevel to stand in for an enclosing list; while it is null the field's
        // own list is used.
        return topLevel ? topLevel : field.GetFieldList();
    }

    FakeValueWidget* Last() const { return widgets.empty() ? nullptr : widgets.back().get(); }

    // Holding pointers keeps each widget at a fixed address when the vector grows, so the host's
    // and the test's raw pointers stay valid.
    std::vector<std::unique_ptr<FakeValueWidget>> widgets;
    FieldList* topLevel = nullptr;
    int32_t marketId = 0;

private:
    ValueWidget* Make(WidgetHost& host, std::string kind) {
        widgets.push_back(std::make_unique<FakeValueWidget>(host, std::move(kind)));
        return widgets.back().get();
    }
};

// A container that also records the client commands it is given.
class CommandContainer : public FakeContainer {
public:
    void PostClientCommand(const char* text, const char* caption) override {
        // Both vectors grow together, so commands[i] and captions[i] belong to the same call.
        commands.emplace_back(text);
        captions.emplace_back(caption);
    }
    std::vector<std::string> commands;
    std::vector<std::string> captions;
};

} // namespace TheTovrik::testing
