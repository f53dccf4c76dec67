#pragma once

#include "util/KQ_Reg_Value_Rep.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// A text settings value, stored with its terminating NUL.
class KQ_String_Reg_Value : public KQ_Reg_Value_Rep {
public:
    using value_type = std::string;
    // Room asked for on the first read; a longer text is then read whole.
    static constexpr uint32_t kReadSize = 256;
    // A default text is kept to this many characters.
    static constexpr size_t kMaxDefaultLength = 255;

    explicit KQ_String_Reg_Value(value_type value = {}) : value_(std::move(value)) {}

    uint32_t get_type() const override;
    const uint8_t* get_data() const override;
    bool set_data(const uint8_t* raw, uint32_t size) override;
    uint32_t get_size() const override { return static_cast<uint32_t>(value_.size() + 1); }

    const value_type& get_value() const { return value_; }
    void set_value(const value_type& value) { value_ = value; }

private:
    value_type value_;
};

} // namespace TheTovrik
