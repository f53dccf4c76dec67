#pragma once

#include <cstdint>

namespace TheTovrik {

class DataStreamPack;
class DataStreamUnpack;

// The property groups of a field as a 64-bit mask: bit n stands for group n. Every field keeps
// one as its change mask, and the peers move exactly the groups whose bits are set.
class FieldFlags {
public:
    enum : int {
        F_VALUE = 0,
        F_STATE = 1,
        F_MANUAL = 2,
        F_ENABLED = 3,
        F_VISIBLE = 4,
        F_CUSTOM1 = 5,
        F_CUSTOM2 = 6,
        F_BLANKABLE = 7,
        F_FORMAT = 8,
        F_LEFT = 9,
        F_TOP = 10,
        F_WIDTH = 11,
        F_HEIGHT = 12,
        F_TITLE = 13,
        F_TITLEWIDTH = 14,
        F_TITLEJUSTIFY = 15,
        F_JUSTIFY = 16,
        F_ALIGN = 17,
        F_RESETTIME = 18,
        F_FORECOLOR = 19,
        F_BACKCOLOR = 20,
        F_TITLEFORECOLOR = 21,
        F_TITLEBACKCOLOR = 22,
        F_FONTTYPE = 23,
        F_FONTSIZE = 24,
        F_FONTNAME = 25,
        F_FONTSTYLE = 26,
        F_MANUALSUPPORTMASK = 27,
        F_ROUNDTOFORMAT = 28,
        F_CUSTOM3 = 29,
        F_CUSTOM4 = 30,
        F_PAINTFRAME = 31,
        F_BLINKINTERVAL = 32,
        F_IMAGETYPE = 33,
    };

    FieldFlags() = default;
    explicit FieldFlags(uint64_t mask) : mask_(mask) {}

    // Bit numbers are not range-checked: a bit of 64 or more is no bit at all.
    FieldFlags& Set(int bit) {
        mask_ |= BitOf(bit);
        return *this;
    }
    FieldFlags& Reset(int bit) {
        mask_ &= ~BitOf(bit);
        return *this;
    }
    bool Test(int bit) const { return (mask_ & BitOf(bit)) != 0; }
    void Clear() { mask_ = 0; }
    void SetAll() { mask_ = ~uint64_t{0}; }
    FieldFlags Complement() const { return FieldFlags(~mask_); }
    bool IsEmpty() const { return mask_ == 0; }
    uint64_t GetMask() const { return mask_; }

    bool operator==(const FieldFlags&) const = default;

    // One 64-bit integer of the serialiser; a small mask takes the short forms of its encoding.
    void WriteTo(DataStreamPack& pack) const;
    void ReadFrom(DataStreamUnpack& unpack);

private:
    static uint64_t BitOf(int bit) {
        const auto n = static_cast<unsigned>(bit);
        return n < 64 ? uint64_t{1} << n : 0;
    }

    uint64_t mask_ = 0;
};

// A field's change marks. Every group marked or assigned is also kept as unsettled until the field
// is told that the group was set from its screen's definition again, so that a full update resets
// from the definition only the groups that moved since. A new field has every group unsettled.
class ChangeFlags : public FieldFlags {
public:
    ChangeFlags() = default;
    ChangeFlags(const ChangeFlags&) = default;
    ChangeFlags& operator=(const ChangeFlags& other) { return Assign(other); }
    ChangeFlags& operator=(const FieldFlags& other) { return Assign(other); }

    ChangeFlags& Set(int bit) {
        FieldFlags::Set(bit);
        unsettled_.Set(bit);
        return *this;
    }
    // A mark that moved nothing: a group marked only because every change is tracked.
    ChangeFlags& MarkUnmoved(int bit) {
        FieldFlags::Set(bit);
        return *this;
    }
    const FieldFlags& Unsettled() const { return unsettled_; }
    void Settle(const FieldFlags& groups) {
        unsettled_ = FieldFlags(unsettled_.GetMask() & ~groups.GetMask());
    }

private:
    ChangeFlags& Assign(const FieldFlags& other) {
        FieldFlags::operator=(other);
        unsettled_ = FieldFlags(unsettled_.GetMask() | other.GetMask());
        return *this;
    }

    FieldFlags unsettled_{~uint64_t{0}};
};

} // namespace TheTovrik
