#pragma once

#include "util/KQ_DWORD_Reg_Value.h"
#include "util/KQ_Reg_Key.h"
#include "util/KQ_Reg_Value_Rep.h"
#include "util/KQ_String_Reg_Value.h"
#include "util/Locks.h"
#include "util/RefCounted.h"

#include <string>
#include <type_traits>
#include <vector>

namespace TheTovrik {

namespace detail {

// What all values of one representation type share for reading: one lock and one raw buffer.
struct RegReadState {
    KQLocal_Lock lock;
    std::vector<uint8_t> buffer;
};

// The read of a value into its representation, and the write of its current value. Both throw
// KQRegException carrying the failing call's status.
void ReadRegValue(const KQRef_Ptr<KQ_Reg_Key>& key, const std::string& name, KQ_Reg_Value_Rep& rep,
                  bool create, RegReadState& shared, uint32_t readSize);
void WriteRegValue(const KQRef_Ptr<KQ_Reg_Key>& key, const std::string& name, const KQ_Reg_Value_Rep& rep);

} // namespace detail

// One named value of a fixed type below a key: read when made, written back by sync_reg, and,
// with the create flag, created with its default when missing or stored with another type.
template <class Rep> class KQ_Reg_Value {
public:
    using value_type = typename Rep::value_type;

    KQ_Reg_Value(const KQRef_Ptr<KQ_Reg_Key>& key, const std::string& name, const value_type& defaultValue,
                 bool create)
        : val_name_(name), key_(key), rep_(Cut(defaultValue)), create_(create) {
        get_value();
    }

    const value_type& get_value() {
        detail::ReadRegValue(key_, val_name_, rep_, create_, SharedReadState(), Rep::kReadSize);
        return rep_.get_value();
    }
    // Changes the value kept here; sync_reg stores it.
    void set_value(const value_type& value) { rep_.set_value(value); }
    void sync_reg() { detail::WriteRegValue(key_, val_name_, rep_); }

    const std::string& get_name() const { return val_name_; }

private:
    static value_type Cut(const value_type& value) {
        if constexpr (std::is_same_v<value_type, std::string>)
            return value.substr(0, Rep::kMaxDefaultLength);
        else
            return value;
    }
    static detail::RegReadState& SharedReadState() {
        static detail::RegReadState state;
        return state;
    }

    std::string val_name_;
    KQRef_Ptr<KQ_Reg_Key> key_;
    Rep rep_;
    bool create_;
};

} // namespace TheTovrik
