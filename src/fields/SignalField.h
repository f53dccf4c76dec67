#pragma once

#include "fields/ValueField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// An integer from -3 to 3 shown as a coloured lamp (27): dark red, dark yellow and dark green for
// -3 to -1, none for 0, bright green, bright yellow and bright red for 1 to 3. GUI thread only.
class SignalField : public ValueField {
public:
    static constexpr int32_t kMinSignal = -3;
    static constexpr int32_t kMaxSignal = 3;
    static constexpr int kSignalFieldWidth = 16;

    SignalField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    // False and no change outside -3 to 3.
    bool SetIntValue(int32_t value) override;
    void PaintValue(platform::DC& dc) override;

protected:
    SignalField(const SignalField& other) = default;
    // The enable band runs under the title too.
    bool ShowsChangesInValueArea() const override { return false; }
};

} // namespace TheTovrik
