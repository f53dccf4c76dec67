#pragma once

#include "util/KQDate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

// Typed access to one value (a field chosen in a field list, for example) with its state and
// manual code. The field model implements it; CopyValue moves a value between two of them.
class ValueAccessor {
public:
    // Value type codes.
    static constexpr int32_t kNoValue = -1;
    static constexpr int32_t kIntValue = 0;
    static constexpr int32_t kDoubleValue = 1;
    static constexpr int32_t kDateValue = 2;
    static constexpr int32_t kObjectValue = 3;
    static constexpr int32_t kStringValue = 4;
    static constexpr int32_t kBinaryValue = 5;

    static constexpr int32_t kDefaultFailureState = 2;

    ValueAccessor() = default;
    ValueAccessor(const ValueAccessor&) = delete;
    ValueAccessor& operator=(const ValueAccessor&) = delete;
    virtual ~ValueAccessor() = default;

    // Whether a value is selected.
    virtual bool HasField() const = 0;
    virtual int32_t GetValueType() const = 0;
    virtual bool CanChangeValueType() const { return false; }
    virtual bool SetValueType(int32_t /*type*/) { return false; }
    virtual bool HasManual() const { return false; }
    virtual bool SetManual(int32_t /*code*/) { return false; }
    virtual int32_t GetManual() const { return 0; }

    // Setters report whether the value was taken and may throw framework exceptions.
    virtual bool SetIntValue(int32_t value) = 0;
    virtual bool SetDoubleValue(double value) = 0;
    virtual bool SetDateValue(const KQDate& value) = 0;
    // An opaque run-time reference, kept but never owned.
    virtual bool SetObjectValue(void* /*object*/) { return false; }
    virtual bool SetStringValue(std::string_view value) = 0;
    virtual bool SetBinaryValue(const uint8_t* data, size_t length) = 0;
    virtual bool SetState(int32_t state) = 0;

    virtual int32_t GetIntValue(int32_t defaultValue) const = 0;
    virtual double GetDoubleValue() const = 0;
    virtual KQDate GetDateValue() const = 0;
    virtual void* GetObjectValue() const = 0;
    virtual std::string GetStringValue() const = 0;
    virtual std::vector<uint8_t> GetBinaryValue() const = 0;
    virtual int32_t GetState() const = 0;

    // Copies the state, the value (converting between integer, double and date) and the manual
    // code of source into this accessor. A failed copy leaves this accessor in the failure state.
    bool CopyValue(const ValueAccessor& source);

    bool GetCopyManual() const { return copyManual_; }
    void SetCopyManual(bool on) { copyManual_ = on; }
    bool GetAllowConversion() const { return allowConversion_; }
    void SetAllowConversion(bool on) { allowConversion_ = on; }
    bool GetCopyAnyState() const { return copyAnyState_; }
    void SetCopyAnyState(bool on) { copyAnyState_ = on; }
    int32_t GetFailureState() const { return failureState_; }
    // 0: a failed copy leaves the state alone.
    void SetFailureState(int32_t state) { failureState_ = state; }
    bool IsChanged() const { return changed_; }
    // Turning tracking on starts from no change.
    void SetTrackChanges(bool on) {
        trackChanges_ = on;
        if (on)
            changed_ = false;
    }
    bool IsTrackingChanges() const { return trackChanges_; }

protected:
    // For setters: a value they took changed what the accessor shows.
    void MarkChanged() { changed_ = true; }

private:
    static bool IsNumericType(int32_t type);
    bool CopyTypedValue(const ValueAccessor& source, int32_t sourceType, int32_t targetType);
    void ApplyFailureState();

    bool copyManual_ = true;
    bool allowConversion_ = true;
    bool copyAnyState_ = false;
    int32_t failureState_ = kDefaultFailureState;
    bool trackChanges_ = false;
    bool changed_ = false;
};

} // namespace TheTovrik
