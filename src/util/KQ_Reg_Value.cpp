/*
 * Reads a stored value into its typed form and writes it back, recovering from a deleted key.
 * ReadRegValue loops over the query until it succeeds, falls back to WriteRegValue or throws. Both
 * functions reopen a deleted key at most once per call. Reads through the same RegReadState take
 * turns, since they share its buffer.
 */
#include "util/KQ_Reg_Value.h"

#include "platform/SettingsStore.h"
#include "util/KQRegException.h"

namespace TheTovrik::detail {

namespace RegStatus = platform::RegStatus;

namespace {

[[noreturn]] void ThrowQueryFailure(const KQRef_Ptr<KQ_Reg_Key>& key, const std::string& name, long status) {
    KQ_THROW_REG("KQ_Reg_Value::get_value(). RegQueryValueEx(). val_name_: " + name + ". ", key.Raw(),
                 static_cast<int32_t>(status));
}

} // namespace

void ReadRegValue(const KQRef_Ptr<KQ_Reg_Key>& key, const std::string& name, KQ_Reg_Value_Rep& rep,
                  bool create, RegReadState& shared, uint32_t readSize) {
    KQLock_Guard<KQLocal_Lock> guard(shared.lock);
    std::vector<uint8_t>& buffer = shared.buffer;
    // One byte beyond the read size is kept for the NUL added after a successful read. A DWORD
    // asks for 5 bytes and so needs at least 6.
    if (buffer.size() < readSize + 1)
        buffer.resize(readSize + 1);
    bool retried = false;
    for (;;) {
        uint32_t type = 0;
        auto size = static_cast<uint32_t>(buffer.size() - 1);
        long status =
            platform::SettingsStore::Instance().QueryValue(key->get_key(), name, &type, buffer.data(), &size);
        // The type is compared before the size is acted on, so a long value of the wrong type does
        // not make the buffer grow.
        if ((status == RegStatus::Success || status == RegStatus::MoreData) && type != rep.get_type())
            status = RegStatus::DatatypeMismatch;
        // The query has put the full length into size; the next pass offers exactly that many
        // bytes plus the spare one.
        if (status == RegStatus::MoreData) {
            // Read the whole value: a long setting is the user's, not a reason to reset it.
            buffer.resize(size + 1);
            continue;
        }
        if (status == RegStatus::Success) {
            buffer[size] = 0;
            // When the stored bytes are the ones last taken, the typed value is left alone, so a
            // change made by set_value and not yet synced survives a read.
            if (rep.differs(buffer.data(), size)) {
                // A value of the right type but the wrong size, such as a 5-byte DWORD, is
                // overwritten with the current one, whatever create says.
                if (rep.set_data(buffer.data(), size))
                    rep.remember();
                else
                    WriteRegValue(key, name, rep);
            }
            return;
        }
        // The representation still holds the default or the last value, and that is what gets
        // stored. Without create, both cases end in the throw below.
        if ((status == RegStatus::FileNotFound || status == RegStatus::DatatypeMismatch) && create) {
            WriteRegValue(key, name, rep);
            return;
        }
        if (status == RegStatus::KeyDeleted && !retried) {
            retried = true;
            if (key->reopen_key())
                continue;
        }
        ThrowQueryFailure(key, name, status);
    }
}

void WriteRegValue(const KQRef_Ptr<KQ_Reg_Key>& key, const std::string& name, const KQ_Reg_Value_Rep& rep) {
    bool retried = false;
    for (;;) {
        long status = platform::SettingsStore::Instance().SetValue(key->get_key(), name, rep.get_type(),
                                                                   rep.get_data(), rep.get_size());
        // After a second deletion, or when the key cannot be reopened, control falls through to
        // the throw.
        if (status == RegStatus::KeyDeleted && !retried) {
            retried = true;
            if (key->reopen_key())
                continue;
        }
        if (status == RegStatus::Success)
            return;
        KQ_THROW_REG("KQ_Reg_Value::sync_reg(). RegSetValueEx(). val_name_: " + name + ". ", key.Raw(),
                     static_cast<int32_t>(status));
    }
}

} // namespace TheTovrik::detail
