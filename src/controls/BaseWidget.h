#pragma once

#include "controls/BaseDialog.h"
#include "util/KQDate.h"

#include <cstdint>

namespace TheTovrik {

class WidgetHost;

// The base of the popup value editors: a modeless dialog that a field opens beside itself. It
// carries the field's value parameters and one typed value, reaches its field only through the
// field's WidgetHost, and deletes itself once its window is gone. GUI thread only.
class BaseWidget : public BaseDialog {
public:
    static constexpr int kDefaultManualSupportMask = 2;
    // The bottom of the desktop that editors keep free.
    static constexpr int kReservedBottom = 64;
    static constexpr const char* kCaptionFormat = "%s Widget";

    // Registers itself as the host's open editor before its window exists.
    explicit BaseWidget(WidgetHost* host);

    virtual int32_t GetState() const { return state_; }
    virtual void SetState(int32_t state);
    virtual void SetBlankable(bool blankable);
    virtual int32_t GetManual() const { return manual_; }
    virtual void SetManual(int32_t manual);
    virtual void SetManualSupportMask(int mask);
    virtual int32_t GetFormat() const { return 0; }
    virtual void SetFormat(int32_t) {}
    virtual int32_t GetIntValue() const { return 0; }
    virtual void SetIntValue(int32_t) {}
    virtual double GetDoubleValue() const { return 0.0; }
    virtual void SetDoubleValue(double) {}
    virtual KQDate GetDateValue() const { return KQDate(); }
    virtual void SetDateValue(const KQDate&) {}
    virtual const char* GetStringValue() const { return nullptr; }
    // Caret -1 leaves the caret where it is; a null or empty pattern keeps the one set.
    virtual void SetStringValue(const char*, int, const char*) {}
    // The bytes stay the editor's.
    virtual const uint8_t* GetBinaryValue(int& length) const {
        length = 0;
        return nullptr;
    }
    virtual void SetBinaryValue(const uint8_t*, int) {}
    virtual void SetTitle(const char* title);
    // Shows the parameters and the value again.
    virtual void UpdateDisplay() = 0;

    bool LoadInterface(const char* name);
    // Creates and shows the window beside the field.
    void CreateAndShow(bool noCaption);
    // On IDOK the field takes the editor's value; the window then closes and the editor deletes
    // itself.
    void Close(int result);

    WidgetHost* GetHost() const { return host_; }
    bool IsBlankable() const { return blankable_; }
    int GetManualSupportMask() const { return manualSupportMask_; }
    bool IsOpenedInFocusMode() const override { return openedInFocusMode_; }

    void PlaceWindow() override;
    void OnCancel() override { Close(2); }
    InterfaceLoader* GetInterfaceLoader() override;

protected:
    void OnKillFocus(platform::Window* newFocus) override;

    int32_t state_ = 0;
    int32_t manual_ = 0;
    bool blankable_ = false;
    int manualSupportMask_ = kDefaultManualSupportMask;

private:
    WidgetHost* host_;
    bool openedInFocusMode_ = false;
};

} // namespace TheTovrik
