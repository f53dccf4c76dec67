#pragma once

#include "util/KQ_Reg_Value_Rep.h"

#include <cstdint>

namespace TheTovrik {

// A 32-bit settings value.
class KQ_DWORD_Reg_Value : public KQ_Reg_Value_Rep {
public:
    using value_type = uint32_t;
    // Room asked for on the first read: the value and one byte more, to notice a longer one.
    static constexpr uint32_t kReadSize = 5;

    explicit KQ_DWORD_Reg_Value(value_type value = 0) : value_(value) {}

    uint32_t get_type() const override;
    const uint8_t* get_data() const override;
    bool set_data(const uint8_t* raw, uint32_t size) override;
    uint32_t get_size() const override { return sizeof value_; }

    const value_type& get_value() const { return value_; }
    void set_value(value_type value) { value_ = value; }

private:
    value_type value_;
};

} // namespace TheTovrik
