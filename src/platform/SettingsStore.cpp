/*
 * Serves registry-style calls on two settings files under one mutex. A call turns its key into a
 * file, a path and a write right, then either refreshes the file's tree and reads from it, or
 * hands the file a change to make on the tree as stored at that moment. Handles hold paths rather
 * than pointers into the tree, so the path is looked up again whenever a key is read or changed.
 * Problems found on the way are gathered in a local list and delivered after the mutex is
 * released.
 */
#include "platform/SettingsStore.h"

#include "platform/Paths.h"

#include <cstring>
#include <optional>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// Control characters would break the lines of the settings file.
bool IsValidName(std::string_view name, size_t maxLength) {
    if (name.size() > maxLength)
        return false;
    for (char c : name) {
        // The cast matters where char is signed: a letter such as 0xE4 would be negative and count
        // as a control character.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

// Key paths are names joined by backslashes; empty parts are ignored.
std::optional<std::vector<std::string>> SplitPath(std::string_view path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view name = path.substr(start, end - start);
        if (!name.empty()) {
            if (!IsValidName(name, kMaxKeyNameLength))
                return std::nullopt;
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return names;
}

std::vector<std::string> Join(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

bool AsksToWrite(uint32_t access) {
    return (access & (RegAccess::SetValue | RegAccess::CreateSubKey)) != 0;
}

} // namespace

SettingsStore& SettingsStore::Instance() {
    // Never destroyed: worker threads may still read settings while the process exits.
    static auto* store = new SettingsStore;
    return *store;
}

SettingsStore::SettingsStore() : reports_("Settings: ") {
    Reopen();
}

void SettingsStore::Reopen() {
    std::lock_guard lock(mutex_);
    user_ = std::make_unique<SettingsFile>(UserSettingsPath(), false);
    machine_ = std::make_unique<SettingsFile>(MachineSettingsPath(), true);
    user_->SetBeforeCommitHook(beforeCommit_);
    // The handles hold raw pointers to the two file objects just replaced, so they must go under
    // the same lock. nextHandle_ runs on, so an old handle is answered InvalidHandle instead of
    // reaching a key opened later.
    handles_.clear();
}

std::string SettingsStore::UserPath() const {
    std::lock_guard lock(mutex_);
    return user_->Path();
}

std::string SettingsStore::MachinePath() const {
    std::lock_guard lock(mutex_);
    return machine_->Path();
}

std::string SettingsStore::TakeUserNotice() {
    std::lock_guard lock(mutex_);
    return user_->TakeUserNotice();
}

void SettingsStore::SetReporter(std::function<void(const std::string&)> reporter) {
    reports_.SetReporter(std::move(reporter));
}

void SettingsStore::SetBeforeCommitHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    beforeCommit_ = std::move(hook);
    user_->SetBeforeCommitHook(beforeCommit_);
}

// Call this after mutex_ is released: the mutex is not recursive, and a reporter that calls back
// into the store would block on it.
void SettingsStore::Report(std::vector<std::string>& reports) {
    reports_.Deliver(reports);
}

// The caller must hold mutex_, since the file pointer in the result is good only until Reopen. A
// root resolves to an empty path; other keys must be in handles_.
long SettingsStore::Resolve(RegKey key, Handle& handle) const {
    if (key == kHKeyCurrentUser) {
        handle = {user_.get(), {}, true};
        return RegStatus::Success;
    }
    if (key == kHKeyLocalMachine) {
        handle = {machine_.get(), {}, false};
        return RegStatus::Success;
    }
    auto found = handles_.find(key);
    if (found == handles_.end())
        return RegStatus::InvalidHandle;
    handle = found->second;
    return RegStatus::Success;
}

RegKey SettingsStore::AddHandle(Handle handle) {
    RegKey key = nextHandle_++;
    handles_.emplace(key, std::move(handle));
    return key;
}

// Needs mutex_ held. A missing parent answers KeyDeleted and a missing key below it FileNotFound;
// CreateKey relies on that difference to know when to create. With an empty subKey this gives
// another handle on the parent's key, with rights taken from access and the file, not from the
// parent's handle.
long SettingsStore::OpenLocked(RegKey parent, std::string_view subKey, uint32_t access, RegKey& result,
                               std::vector<std::string>& reports) {
    Handle base;
    if (long status = Resolve(parent, base))
        return status;
    std::optional<std::vector<std::string>> names = SplitPath(subKey);
    if (!names)
        return RegStatus::InvalidParameter;
    base.file->Refresh(reports);
    if (!base.file->Tree().Find(base.path))
        return RegStatus::KeyDeleted;
    std::vector<std::string> path = Join(base.path, *names);
    if (!base.file->Tree().Find(path))
        return RegStatus::FileNotFound;
    result = AddHandle({base.file, std::move(path), !base.file->ReadOnly() && AsksToWrite(access)});
    return RegStatus::Success;
}

long SettingsStore::OpenKey(RegKey parent, std::string_view subKey, uint32_t access, RegKey& result) {
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        status = OpenLocked(parent, subKey, access, result, reports);
    }
    Report(reports);
    return status;
}

// Opens first, so an existing key costs no write of the file, and turns to creating when the
// answer is FileNotFound. Creating needs a writable parent; opening an existing key does not.
long SettingsStore::CreateKey(RegKey parent, std::string_view subKey, uint32_t access, RegKey& result,
                              bool* created) {
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        if (created)
            *created = false;
        status = OpenLocked(parent, subKey, access, result, reports);
        if (status == RegStatus::FileNotFound) {
            Handle base;
            // Neither this status nor the split below is checked again: under the same lock,
            // OpenLocked got past both before it could answer FileNotFound.
            Resolve(parent, base);
            std::vector<std::string> path = Join(base.path, *SplitPath(subKey));
            if (!base.writable) {
                status = RegStatus::AccessDenied;
            } else {
                status = base.file->Modify(
                    [&](SettingsKey& tree) {
                        // The tree handed in may be newer than the one OpenLocked searched, so the
                        // parent is looked up again and may be gone.
                        SettingsKey* key = tree.Find(base.path);
                        if (!key)
                            return RegStatus::KeyDeleted;
                        // path begins with base.path, so the walk starts behind it: with parent A
                        // and sub key B\C the indexes are 1 and 2, and both keys are made if
                        // missing.
                        for (size_t i = base.path.size(); i < path.size(); ++i)
                            key = &key->EnsureChild(path[i]);
                        return RegStatus::Success;
                    },
                    reports);
            }
            if (status == RegStatus::Success) {
                result = AddHandle({base.file, std::move(path), AsksToWrite(access)});
                if (created)
                    *created = true;
            }
        }
    }
    Report(reports);
    return status;
}

long SettingsStore::DuplicateKey(RegKey key, RegKey& result) {
    std::lock_guard lock(mutex_);
    if (IsPredefinedKey(key)) {
        result = key;
        return RegStatus::Success;
    }
    auto found = handles_.find(key);
    if (found == handles_.end())
        return RegStatus::InvalidHandle;
    // The copy has the path and write right of the first handle but its own number, so the two are
    // closed separately.
    result = AddHandle(found->second);
    return RegStatus::Success;
}

long SettingsStore::CloseKey(RegKey key) {
    std::lock_guard lock(mutex_);
    if (IsPredefinedKey(key))
        return RegStatus::Success;
    return handles_.erase(key) ? RegStatus::Success : RegStatus::InvalidHandle;
}

long SettingsStore::DeleteKey(RegKey parent, std::string_view subKey) {
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        status = DeleteKeyLocked(parent, subKey, reports);
    }
    Report(reports);
    return status;
}

long SettingsStore::DeleteKeyLocked(RegKey parent, std::string_view subKey,
                                    std::vector<std::string>& reports) {
    Handle base;
    if (long status = Resolve(parent, base))
        return status;
    std::optional<std::vector<std::string>> names = SplitPath(subKey);
    // An empty path would name the parent itself, which cannot be deleted this way; pop_back below
    // also relies on at least one name.
    if (!names || names->empty())
        return RegStatus::InvalidParameter;
    if (!base.writable)
        return RegStatus::AccessDenied;
    std::vector<std::string> path = Join(base.path, *names);
    return base.file->Modify(
        [&](SettingsKey& tree) {
            if (!tree.Find(base.path))
                return RegStatus::KeyDeleted;
            const SettingsKey* target = tree.Find(path);
            if (!target)
                return RegStatus::FileNotFound;
            if (target->ChildCount())
                return RegStatus::AccessDenied;
            path.pop_back();
            // Find succeeds because target was just reached through this parent. The name passed
            // is a view into the child being removed; RemoveChild uses it for the lookup and not
            // after the erase.
            tree.Find(path)->RemoveChild(target->Name());
            return RegStatus::Success;
        },
        reports);
}

// The index counts sub keys in stored order, and the tree is refreshed on each call. Deleting sub
// key 0 moves the former 1 to 0, so a loop that deletes as it goes must not advance its index.
long SettingsStore::EnumKey(RegKey key, uint32_t index, std::string& name) {
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        Handle handle;
        if (!(status = Resolve(key, handle))) {
            handle.file->Refresh(reports);
            const SettingsKey* found = handle.file->Tree().Find(handle.path);
            if (!found)
                status = RegStatus::KeyDeleted;
            else if (index >= found->ChildCount())
                status = RegStatus::NoMoreItems;
            else
                name = found->Child(index).Name();
        }
    }
    Report(reports);
    return status;
}

long SettingsStore::QueryValue(RegKey key, std::string_view name, SettingsValue& value) {
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        Handle handle;
        if (!(status = Resolve(key, handle))) {
            handle.file->Refresh(reports);
            const SettingsKey* found = handle.file->Tree().Find(handle.path);
            const SettingsValue* stored = found ? found->FindValue(name) : nullptr;
            if (!found)
                status = RegStatus::KeyDeleted;
            else if (!stored)
                status = RegStatus::FileNotFound;
            else
                value = *stored;
        }
    }
    Report(reports);
    return status;
}

// Works on one copy of the value, so type, size and bytes belong together even when another writer
// is busy. A value of 4 bytes with *size 2 gives MoreData, sets *size to 4 and leaves data
// untouched, though *type is already filled in.
long SettingsStore::QueryValue(RegKey key, std::string_view name, uint32_t* type, uint8_t* data,
                               uint32_t* size) {
    if (data && !size)
        return RegStatus::InvalidParameter;
    SettingsValue value;
    if (long status = QueryValue(key, name, value))
        return status;
    if (type)
        *type = value.type;
    if (!size)
        return RegStatus::Success;
    const auto needed = static_cast<uint32_t>(value.data.size());
    if (data && *size < needed) {
        *size = needed;
        return RegStatus::MoreData;
    }
    if (data)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return RegStatus::Success;
}

long SettingsStore::SetValue(RegKey key, std::string_view name, uint32_t type, const void* data,
                             uint32_t size) {
    if (!IsValidName(name, kMaxValueNameLength) || (size && !data))
        return RegStatus::InvalidParameter;
    // Null data with size 0 is accepted and stores an empty value; the test keeps a string from
    // being built on a null pointer.
    SettingsValue value{type, size ? std::string(static_cast<const char*>(data), size) : std::string()};
    return ModifyKey(key, [&](SettingsKey& found) {
        found.SetValue(name, std::move(value));
        return RegStatus::Success;
    });
}

// One change covers the keys and the value, so the file is not stored with the new key but without
// its value. The parent must still exist; only keys below it are made. An empty subKey sets the
// value in the parent itself.
long SettingsStore::SetValueCreating(RegKey parent, std::string_view subKey, std::string_view name,
                                     uint32_t type, const void* data, uint32_t size) {
    const std::optional<std::vector<std::string>> names = SplitPath(subKey);
    if (!names || !IsValidName(name, kMaxValueNameLength) || (size && !data))
        return RegStatus::InvalidParameter;
    SettingsValue value{type, size ? std::string(static_cast<const char*>(data), size) : std::string()};
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        Handle base;
        status = Resolve(parent, base);
        if (status == RegStatus::Success && !base.writable)
            status = RegStatus::AccessDenied;
        if (status == RegStatus::Success) {
            status = base.file->Modify(
                [&](SettingsKey& tree) {
                    SettingsKey* key = tree.Find(base.path);
                    if (!key)
                        return RegStatus::KeyDeleted;
                    for (const std::string& child : *names)
                        key = &key->EnsureChild(child);
                    key->SetValue(name, std::move(value));
                    return RegStatus::Success;
                },
                reports);
        }
    }
    Report(reports);
    return status;
}

long SettingsStore::DeleteValue(RegKey key, std::string_view name) {
    return ModifyKey(key, [&](SettingsKey& found) {
        // A missing value returns a failure status, which keeps Modify from storing an unchanged
        // file.
        return found.RemoveValue(name) ? RegStatus::Success : RegStatus::FileNotFound;
    });
}

// change runs with mutex_ held, so it must not call the store. A read-only handle is refused
// before the file is touched, and a key deleted meanwhile is answered KeyDeleted without running
// change.
long SettingsStore::ModifyKey(RegKey key, const std::function<long(SettingsKey&)>& change) {
    std::vector<std::string> reports;
    long status;
    {
        std::lock_guard lock(mutex_);
        Handle handle;
        status = Resolve(key, handle);
        if (status == RegStatus::Success && !handle.writable)
            status = RegStatus::AccessDenied;
        if (status == RegStatus::Success) {
            status = handle.file->Modify(
                [&](SettingsKey& tree) {
                    SettingsKey* found = tree.Find(handle.path);
                    return found ? change(*found) : RegStatus::KeyDeleted;
                },
                reports);
        }
    }
    Report(reports);
    return status;
}

} // namespace TheTovrik::platform
