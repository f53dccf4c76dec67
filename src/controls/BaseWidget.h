#pragma once

#include "controls/BaseDialog.h"
#include "fields/ValueWidget.h"
#include "util/KQDate.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class ButtonField;
class WidgetHost;

// The base of the popup value editors: a modeless dialog that a field opens beside itself. It
// carries the field's value parameters and one typed value, reaches its field only through the
// field's WidgetHost, and deletes itself once its window is gone. GUI thread only.
class BaseWidget : public BaseDialog, public ValueWidget {
public:
    static constexpr int kDefaultManualSupportMask = 2;
    // The bottom of the desktop that editors keep free.
    static constexpr int kReservedBottom = 64;
    static constexpr const char* kCaptionFormat = "%s Widget";
    // Formats whose values the editors show times 100.
    static constexpr int32_t kPercentFormatFirst = 5000;
    static constexpr int32_t kPercentFormatLast = 5999;
    static constexpr double kPercent = 100.0;

    // Registers itself as the host's open editor before its window exists.
    explicit BaseWidget(WidgetHost* host);

    // ValueWidget: the parameters are kept here; the value operations of the base ignore what
    // they are given and give back nothing.
    int32_t GetState() const override { return state_; }
    void SetState(int32_t state) override;
    void SetBlankable(bool blankable) override;
    int32_t GetManual() const override { return manual_; }
    void SetManual(int32_t manual) override;
    void SetManualSupportMask(int mask) override;
    int32_t GetFormat() const override { return 0; }
    void SetFormat(int32_t) override {}
    int32_t GetIntValue() const override { return 0; }
    void SetIntValue(int32_t) override {}
    double GetDoubleValue() const override { return 0.0; }
    void SetDoubleValue(double) override {}
    KQDate GetDateValue() const override { return KQDate(); }
    void SetDateValue(const KQDate&) override {}
    std::string GetStringValue() const override { return {}; }
    // Caret -1 leaves the caret where it is; a null or empty pattern keeps the one set.
    void SetStringValue(const char*, int, const char*) override {}
    const uint8_t* GetBinaryValue(int& length) const override {
        length = 0;
        return nullptr;
    }
    void SetBinaryValue(const uint8_t*, int) override {}
    void SetTitle(const char* title) override;
    // Shows the parameters and the value again.
    virtual void UpdateDisplay() = 0;

    bool LoadInterface(const char* name);
    // Creates and shows the window beside the field.
    void CreateAndShow(bool noCaption);
    // On IDOK the field takes the editor's value; the window then closes and the editor deletes
    // itself.
    void Close(int result);

    // Null once the host is gone.
    WidgetHost* GetHost() const { return host_.Get(); }
    bool IsBlankable() const { return blankable_; }
    int GetManualSupportMask() const { return manualSupportMask_; }
    bool IsOpenedInFocusMode() const override { return openedInFocusMode_; }
    // Whether the host field shows its value as a percentage.
    bool HasPercentHost() const;

    void PlaceWindow() override;
    // Once closed: keys that still reach the editor, typed before the window manager gave the
    // keyboard back, are those of the window its field is in.
    platform::Window* GetTypeAheadWindow() override;
    void OnCancel() override { Close(2); }
    InterfaceLoader* GetInterfaceLoader() override;

protected:
    // Losing the focus to a window outside the editor closes it with this result.
    virtual int ResultOnFocusLoss() const { return 2; }
    // Buttons of the layout. A group of select buttons shows one list, held by one of them: each
    // button of the group shows the item of its place.
    ButtonField* FindButton(int id) const;
    void ShareButtonList(int holderId, int firstId, int count);
    // Replaces the group's list only when the text differs, keeping the selection otherwise.
    void ReplaceButtonList(int holderId, const std::string& text);
    void SelectButtonGroup(int holderId, int value);
    // The number a button's item shows, read up to its first non-digit; 0 when it shows none.
    static int ShownNumber(const ButtonField& button);
    // Opens a key pad on a button of this editor with the editor's parameters; the button reports
    // itself when the key pad closes with OK.
    ValueWidget* OpenNestedKeyPad(int buttonId);
    // Gives an editor opened on a field of this one this editor's parameters; null passes.
    ValueWidget* SetUpNested(ValueWidget* nested) const;
    void OnKillFocus(platform::Window* newFocus) override;

    int32_t state_ = 0;
    int32_t manual_ = 0;
    bool blankable_ = false;
    int manualSupportMask_ = kDefaultManualSupportMask;

private:
    platform::Guarded<WidgetHost> host_;
    bool openedInFocusMode_ = false;
};

} // namespace TheTovrik
