#pragma once

#include "platform/RegistryCodes.h"
#include "util/KQRegException.h"
#include "util/RefCounted.h"

#include <string>

namespace TheTovrik {

// An open key of the settings store that knows its parent and its path, so that it can create
// itself again when someone deleted it. Held through KQRef_Ptr<KQ_Reg_Key>.
class KQ_Reg_Key : public KQRegException::Key {
public:
    // Opens or creates path below a root or an open key; a null or empty path stands for the
    // handle itself (a root is used as it is, any other handle is duplicated).
    KQ_Reg_Key(platform::RegKey handle, const char* path);
    ~KQ_Reg_Key() override;
    KQ_Reg_Key(const KQ_Reg_Key&) = delete;
    KQ_Reg_Key& operator=(const KQ_Reg_Key&) = delete;

    // The key sub_key below handle, created when missing; without a sub key, handle itself.
    // Throws KQRegException.
    platform::RegKey create_key(platform::RegKey handle, const char* sub_key);
    // Creates the key again below its parent; false for a key that stands for a root.
    bool reopen_key();

    // "Dump of KQ_Reg_Key: <  key_: %d. key_path_: %s. self_delete_: %d. volatile_: %d. parent_: "
    // followed by the parent's dump or "NULL", then " > ".
    std::string Dump() const override;

    platform::RegKey get_key() const { return key_; }
    const std::string& get_key_path() const { return key_path_; }

private:
    // No key of the system deletes itself or is volatile; both show in the dump.
    bool self_delete_ = false;
    bool volatile_ = false;
    std::string key_path_;
    KQRef_Ptr<KQ_Reg_Key> parent_;
    platform::RegKey key_ = 0;
};

} // namespace TheTovrik
