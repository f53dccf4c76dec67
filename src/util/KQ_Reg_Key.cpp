/*
 * Opens, duplicates and recreates keys of the settings store, and closes the handles it owns. A
 * key with a path first makes a parent key for the handle it was given, then creates the path
 * below that parent. Keeping the parent is what lets reopen_key repeat the creation later.
 * Predefined roots are used as they are and are not closed.
 */
#include "util/KQ_Reg_Key.h"

#include "platform/SettingsStore.h"
#include "util/SettingsReporter.h"

namespace TheTovrik {

using platform::SettingsStore;

KQ_Reg_Key::KQ_Reg_Key(platform::RegKey handle, const char* path) : key_path_(path ? path : "") {
    RouteSettingsReportsToLog();
    if (key_path_.empty()) {
        key_ = create_key(handle, nullptr);
        return;
    }
    // The null path sends the inner constructor into the branch above, so the chain stops at one
    // parent.
    parent_ = KQRef_Ptr<KQ_Reg_Key>(new KQ_Reg_Key(handle, nullptr));
    key_ = create_key(parent_->key_, key_path_.c_str());
}

KQ_Reg_Key::~KQ_Reg_Key() {
    if (key_ && !platform::IsPredefinedKey(key_))
        SettingsStore::Instance().CloseKey(key_);
}

platform::RegKey KQ_Reg_Key::create_key(platform::RegKey handle, const char* sub_key) {
    platform::RegKey result = 0;
    if (sub_key && *sub_key) {
        long status =
            SettingsStore::Instance().CreateKey(handle, sub_key, platform::RegAccess::AllAccess, result);
        if (status != platform::RegStatus::Success)
            KQ_THROW_REG("KQ_Reg_Key::create_key(). RegCreateKeyEx(). ", this, static_cast<int32_t>(status));
        return result;
    }
    // A root needs no duplicate, and the destructor makes the same test before closing.
    if (platform::IsPredefinedKey(handle))
        return handle;
    long status = SettingsStore::Instance().DuplicateKey(handle, result);
    if (status != platform::RegStatus::Success)
        KQ_THROW_REG("KQ_Reg_Key::create_key(). DuplicateHandle(). ", this, static_cast<int32_t>(status));
    return result;
}

bool KQ_Reg_Key::reopen_key() {
    if (key_path_.empty() || !parent_)
        return false;
    // The new handle is obtained before the old one is closed; if create_key throws, key_ still
    // holds what it held.
    platform::RegKey reopened = create_key(parent_->key_, key_path_.c_str());
    if (key_ && !platform::IsPredefinedKey(key_))
        SettingsStore::Instance().CloseKey(key_);
    key_ = reopened;
    return key_ != 0;
}

std::string KQ_Reg_Key::Dump() const {
    return "Dump of KQ_Reg_Key: <  key_: " + std::to_string(key_) + ". key_path_: " + key_path_ +
           ". self_delete_: " + std::to_string(self_delete_ ? 1 : 0) +
           ". volatile_: " + std::to_string(volatile_ ? 1 : 0) +
           ". parent_: " + (parent_ ? parent_->Dump() : std::string("NULL")) + " > ";
}

} // namespace TheTovrik
