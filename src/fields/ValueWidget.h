#pragma once

#include "util/KQDate.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class FieldListValueAccessor;

// The value side of a popup value editor: what a field gives the editor it opens and reads back
// from it when the editor closes with OK. The editors themselves are windows of the controls
// layer; a field reaches this part of one through the window the list hands to AcceptWidgetValue.
class ValueWidget {
public:
    virtual ~ValueWidget() = default;

    virtual int32_t GetState() const = 0;
    virtual void SetState(int32_t state) = 0;
    virtual void SetBlankable(bool blankable) = 0;
    virtual int32_t GetManual() const = 0;
    virtual void SetManual(int32_t manual) = 0;
    virtual void SetManualSupportMask(int mask) = 0;
    virtual int32_t GetFormat() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    // Keypads: the value to edit; keyboards: the maximum text length (0 = none).
    virtual int32_t GetIntValue() const = 0;
    virtual void SetIntValue(int32_t value) = 0;
    virtual double GetDoubleValue() const = 0;
    virtual void SetDoubleValue(double value) = 0;
    virtual KQDate GetDateValue() const = 0;
    virtual void SetDateValue(const KQDate& date) = 0;
    virtual std::string GetStringValue() const = 0;
    // A non-empty filter is a regular expression that the whole typed text must match.
    virtual void SetStringValue(const char* text, int length, const char* filter) = 0;
    // The bytes stay the editor's.
    virtual const uint8_t* GetBinaryValue(int& length) const = 0;
    virtual void SetBinaryValue(const uint8_t* bytes, int length) = 0;
    virtual void SetTitle(const char* title) = 0;
    // List editors: the items as list text and the value chosen among them.
    virtual void SetList(const char* /*text*/, int32_t /*value*/) {}
    // The combo editor: the items as list text, the value chosen (-1 for a free text), the free
    // text and the pattern a typed text must match.
    virtual void SetCombo(const char* /*list*/, int32_t /*value*/, const char* /*text*/, const char* /*pattern*/) {}
    // The popup of a popup button: fills itself with copies of the button's popup fields and shows
    // itself.
    virtual void LoadFromPopupButton() {}
    // The popup's values, which the popup button copies back; null for other editors.
    virtual FieldListValueAccessor* GetValueAccessor() { return nullptr; }
};

} // namespace TheTovrik
