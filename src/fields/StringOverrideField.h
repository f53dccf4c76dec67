#pragma once

#include "fields/ValueField.h"
#include "lists/StringMapping.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A number shown through a private value-to-text table (53): a whole number listed in the table
// shows the row's short name, any other number its formatted text. The table's list text is the
// field's string value. GUI thread only.
class StringOverrideField : public ValueField {
public:
    // The list text.
    static constexpr int F_LISTTEXT = FieldFlags::F_CUSTOM1;

    StringOverrideField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueDouble; }
    // The list text, not the value.
    const char* GetStringValue() const override { return listText_.c_str(); }
    bool SetStringValue(const char* text) override;
    void FormatText() override;

    const StringMapping& GetOverrides() const { return overrides_; }

protected:
    StringOverrideField(const StringOverrideField& other);

private:
    StringMapping overrides_;
    std::string listText_;
};

} // namespace TheTovrik
