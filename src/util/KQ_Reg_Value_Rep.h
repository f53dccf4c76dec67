#pragma once

#include <cstdint>
#include <vector>

namespace TheTovrik {

// The typed form of one settings value, with a copy of the raw bytes it last took so that an
// unchanged value is not converted again.
class KQ_Reg_Value_Rep {
public:
    virtual ~KQ_Reg_Value_Rep() = default;

    virtual uint32_t get_type() const = 0;
    virtual const uint8_t* get_data() const = 0;
    // Takes the value from raw bytes (followed by a NUL); false when they do not fit the type.
    virtual bool set_data(const uint8_t* raw, uint32_t size) = 0;
    virtual uint32_t get_size() const = 0;
    // True when raw differs from the bytes last taken (always, before any were taken).
    virtual bool differs(const uint8_t* raw, uint32_t size) const;

    // The current value's bytes become the ones last taken.
    void remember();

protected:
    KQ_Reg_Value_Rep() = default;
    KQ_Reg_Value_Rep(const KQ_Reg_Value_Rep&) = default;
    KQ_Reg_Value_Rep& operator=(const KQ_Reg_Value_Rep&) = default;

private:
    std::vector<uint8_t> cache_;
    bool cached_ = false;
};

} // namespace TheTovrik
