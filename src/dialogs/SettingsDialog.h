#pragma once

#include "controls/BaseDialog.h"

#include <cstdint>

namespace TheTovrik {

class BaseField;

// A modal dialog of the options that runs without a parent and reaches its fields by id; every
// call on a missing field does nothing (and reads 0). GUI thread only.
class SettingsDialog : public BaseDialog {
public:
    // The fields that end the dialog through OnOK and OnCancel.
    SettingsDialog(platform::Window* parent, int32_t okId, int32_t cancelId)
        : BaseDialog(parent), okId_(okId), cancelId_(cancelId) {
        SetDefaultButton(okId);
    }

protected:
    // Runs OnOK or OnCancel for the dialog's OK and Cancel fields; false for any other field.
    bool EndsDialog(const BaseField& field);
    // Loads the layout after its registration and the bitmaps of its OK and Cancel buttons.
    void LoadLayout(const char* name);
    BaseField* Field(int32_t id) const;
    void Show(int32_t id, bool visible) const;
    void Enable(int32_t id, bool enabled) const;
    int32_t IntValue(int32_t id) const;
    void SetIntValue(int32_t id, int32_t value) const;

private:
    int32_t okId_;
    int32_t cancelId_;
};

} // namespace TheTovrik
