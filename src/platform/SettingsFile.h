#pragma once

#include "platform/SettingsKey.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace TheTovrik::platform {

// One settings root kept in a text file. Readers see the file as it is on disk; every change
// is made under an exclusive flock on a lock file beside it, to the file as stored at that
// moment, and stored whole through a temporary file, fsync and rename, so that concurrent
// writers never lose each other's changes and a writer killed midway leaves the previous file.
// A file that does not parse is reported and, when the root is writable, moved aside under a
// time-stamped name; it is never overwritten.
class SettingsFile {
public:
    SettingsFile(std::string path, bool readOnly);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& Path() const { return path_; }
    bool ReadOnly() const { return readOnly_; }

    // Brings the tree up to date with the file. Problems are appended to reports.
    void Refresh(std::vector<std::string>& reports);
    const SettingsKey& Tree() const { return *tree_; }

    // Applies change to the tree as stored now and stores the result when change returns 0.
    // Returns change's status or the status of the failure to store.
    long Modify(const std::function<long(SettingsKey&)>& change, std::vector<std::string>& reports);

    // What the user is to be told about this file (a damaged file set aside), once; empty when
    // nothing happened since the last call.
    std::string TakeUserNotice();

    // Runs between writing the temporary file and putting it in place (tests kill a writer here).
    void SetBeforeCommitHook(std::function<void()> hook) { beforeCommit_ = std::move(hook); }

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    static Identity IdentityOf(const struct stat& st);
    enum class Load { Loaded, Missing, Damaged, Unreadable };

    // A damaged file gives what still reads in salvaged (and the number of its values).
    Load ReadAndParse(std::unique_ptr<SettingsKey>& tree, Identity& identity, std::string& problem,
                      std::unique_ptr<SettingsKey>* salvaged = nullptr,
                      size_t* salvagedValues = nullptr) const;
    // With the file lock held: loads the file, moving a damaged one aside. 0 or a failure status.
    long LoadLocked(std::vector<std::string>& reports);
    long Store(std::vector<std::string>& reports);
    std::string DamagedName() const;

    std::string path_;
    bool readOnly_;
    std::unique_ptr<SettingsKey> tree_;
    std::optional<Identity> loaded_; // the file the tree came from; empty when there was none
    std::function<void()> beforeCommit_;
    std::string userNotice_;
    bool userTold_ = false;
};

} // namespace TheTovrik::platform
