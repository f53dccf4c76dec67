/*
 * Keeps one settings file as a tree in memory and brings the two into step. Refresh rereads the
 * file when its identity differs from loaded_, the identity the tree was last matched with. Modify
 * takes the file lock, loads the file again, applies the change and has Store replace the file
 * whole. A damaged file is moved aside under the lock, and the values that could still be parsed
 * are written to a new one.
 */
#include "platform/SettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SettingsText.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace TheTovrik::platform {

namespace {

constexpr mode_t kSettingsFileMode = 0600;
constexpr mode_t kSettingsFolderMode = 0700;

// Folder, lock and write failures all pass through here, so an errno not listed counts as a write
// fault.
long StatusOfErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return RegStatus::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return RegStatus::DiskFull;
    default:
        return RegStatus::WriteFault;
    }
}

} // namespace

// Two stats with equal identity are taken as the same content. The time is folded into
// nanoseconds, so 5 s and 7 ns give 5000000007 and two writes within one second can still differ.
SettingsFile::Identity SettingsFile::IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

SettingsFile::SettingsFile(std::string path, bool readOnly)
    : path_(std::move(path)), readOnly_(readOnly), tree_(std::make_unique<SettingsKey>()) {}

// Replaces tree only on Loaded. The identity is filled from the stat that came with the read, for
// Loaded and Damaged alike, and stays untouched when the file is missing or unreadable. The
// salvage pointers may be null and are written only on Damaged.
SettingsFile::Load SettingsFile::ReadAndParse(std::unique_ptr<SettingsKey>& tree, Identity& identity,
                                              std::string& problem, std::unique_ptr<SettingsKey>* salvaged,
                                              size_t* salvagedValues) const {
    std::string text;
    struct stat st {};
    if (int error = ReadWholeFile(path_, text, &st)) {
        if (error == ENOENT)
            return Load::Missing;
        problem = ErrnoText(error);
        return Load::Unreadable;
    }
    identity = IdentityOf(st);
    SettingsText::ParseResult parsed = SettingsText::Parse(text);
    if (!parsed.root) {
        problem = parsed.error;
        if (salvaged)
            *salvaged = std::move(parsed.salvaged);
        if (salvagedValues)
            *salvagedValues = parsed.salvagedValues;
        return Load::Damaged;
    }
    tree = std::move(parsed.root);
    return Load::Loaded;
}

void SettingsFile::Refresh(std::vector<std::string>& reports) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        // A deleted file empties the tree once. With loaded_ already empty the tree stays, which
        // keeps salvaged values in use when LoadLocked could not write them to a new file. Other
        // stat errors also leave the tree alone.
        if (errno == ENOENT && loaded_) {
            tree_ = std::make_unique<SettingsKey>();
            loaded_.reset();
        }
        return;
    }
    Identity now = IdentityOf(st);
    if (loaded_ && *loaded_ == now)
        return;
    std::unique_ptr<SettingsKey> tree;
    Identity identity;
    std::string problem;
    std::unique_ptr<SettingsKey> salvaged;
    size_t salvagedValues = 0;
    switch (ReadAndParse(tree, identity, problem, &salvaged, &salvagedValues)) {
    case Load::Loaded:
        tree_ = std::move(tree);
        loaded_ = identity;
        return;
    case Load::Missing:
        tree_ = std::make_unique<SettingsKey>();
        loaded_.reset();
        return;
    case Load::Unreadable:
        reports.push_back("Settings file " + path_ + " cannot be read: " + problem +
                          "; its values are ignored.");
        break;
    case Load::Damaged:
        if (!readOnly_) {
            FileDescriptor lock;
            // The file is parsed again under the lock, since another process may have repaired or
            // replaced it since the read above.
            if (LockExclusive(path_, lock) == 0) {
                LoadLocked(reports);
                return;
            }
        }
        // A root the program may not write keeps its file; the values that read are used.
        reports.push_back("Settings file " + path_ + " is damaged (" + problem + "); " +
                          (salvagedValues > 0
                               ? "the " + std::to_string(salvagedValues) + " values that still read are used."
                               : std::string("its values are ignored.")));
        tree_ = salvaged ? std::move(salvaged) : std::make_unique<SettingsKey>();
        loaded_ = now;
        return;
    }
    tree_ = std::make_unique<SettingsKey>();
    // Remembering the bad file keeps the same report from coming back at every Refresh. The
    // identity was taken before the read, so a file replaced in between differs from it and is
    // read again.
    loaded_ = now;
}

std::string SettingsFile::TakeUserNotice() {
    return std::exchange(userNotice_, std::string());
}

// The caller must hold the file lock. A nonzero status means the file on disk must not be
// overwritten, because it could not be read or moved aside, and Modify stops there. A missing file
// is a success with an empty tree, so the first change can create it.
long SettingsFile::LoadLocked(std::vector<std::string>& reports) {
    std::unique_ptr<SettingsKey> tree;
    Identity identity;
    std::string problem;
    std::unique_ptr<SettingsKey> salvaged;
    size_t salvagedValues = 0;
    switch (ReadAndParse(tree, identity, problem, &salvaged, &salvagedValues)) {
    case Load::Loaded:
        tree_ = std::move(tree);
        loaded_ = identity;
        return RegStatus::Success;
    case Load::Missing:
        tree_ = std::make_unique<SettingsKey>();
        loaded_.reset();
        return RegStatus::Success;
    case Load::Unreadable:
        reports.push_back("Settings file " + path_ + " cannot be read: " + problem +
                          "; it is left unchanged.");
        tree_ = std::make_unique<SettingsKey>();
        loaded_ = identity;
        return RegStatus::ReadFault;
    case Load::Damaged:
        break;
    }
    // Emptied before the rename, so that neither a failed move nor a file with nothing to salvage
    // leaves older values in use.
    tree_ = std::make_unique<SettingsKey>();
    std::string aside = DamagedName();
    // The move has to come before Store, which would otherwise replace the damaged original.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        reports.push_back("Settings file " + path_ + " is damaged (" + problem +
                          ") and cannot be moved aside: " + ErrnoText(errno) +
                          "; it is left unchanged and its values are ignored.");
        loaded_ = identity;
        return RegStatus::BadDatabase;
    }
    loaded_.reset();
    // The values that still read go on in a new file; the damaged one stays as it was, aside.
    std::string kept = "none of its values could be read";
    if (salvaged && salvagedValues > 0) {
        tree_ = std::move(salvaged);
        const bool one = salvagedValues == 1;
        const std::string values = one ? std::string("the value that still reads")
                                       : "the " + std::to_string(salvagedValues) + " values that still read";
        // With three values salvaged and the write done, this reads "the 3 values that still read
        // were kept"; with one value and a failed write, "the value that still reads is used until
        // the program ends".
        kept = values + (Store(reports) == RegStatus::Success
                             ? (one ? " was kept" : " were kept")
                             : (one ? " is used" : " are used") + std::string(" until the program ends"));
    }
    reports.push_back("Settings file " + path_ + " is damaged (" + problem + "); it was moved aside to " +
                      aside + " and " + kept + ".");
    // The user is told once per SettingsFile; later damage goes to the reports only.
    if (!userTold_) {
        userTold_ = true;
        userNotice_ = "Your settings file was damaged. It was set aside as\n" + aside + "\nand " + kept + ".";
    }
    return RegStatus::Success;
}

std::string SettingsFile::DamagedName() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path_ + ".damaged-" + stamp;
    std::string name = base;
    struct stat st {};
    // rename would silently replace an existing file, so a taken name gets -1, then -2 and so on.
    // lstat also counts a dangling symbolic link as taken.
    for (int n = 1; ::lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// The change returns zero to have the tree saved; with any other status nothing is written and
// that status is passed on.
long SettingsFile::Modify(const std::function<long(SettingsKey&)>& change,
                          std::vector<std::string>& reports) {
    if (readOnly_)
        return RegStatus::AccessDenied;
    if (int error = MakeFolders(ParentFolder(path_), kSettingsFolderMode)) {
        reports.push_back("Settings folder for " + path_ + " cannot be made: " + ErrnoText(error));
        return StatusOfErrno(error);
    }
    FileDescriptor lock;
    if (int error = LockExclusive(path_, lock)) {
        reports.push_back("Settings file " + path_ + " cannot be locked: " + ErrnoText(error));
        return StatusOfErrno(error);
    }
    // Loading under the lock bases the change on what is on disk now, so values another process
    // saved since the last Refresh are not lost.
    if (long status = LoadLocked(reports))
        return status;
    if (long status = change(*tree_)) {
        loaded_.reset(); // the change may have touched the tree before failing
        return status;
    }
    long status = Store(reports);
    // The tree now holds a change the disk does not; with loaded_ empty, the next Refresh rereads
    // the file if it exists.
    if (status)
        loaded_.reset();
    return status;
}

long SettingsFile::Store(std::vector<std::string>& reports) {
    const char* step = "";
    struct stat st {};
    if (int error =
            ReplaceFile(path_, SettingsText::Format(*tree_), kSettingsFileMode, beforeCommit_, step, &st)) {
        reports.push_back("Settings file " + path_ + " cannot be written (" + step +
                          "): " + ErrnoText(error));
        return StatusOfErrno(error);
    }
    // Taking the new file's identity spares the next Refresh from reading back our own write.
    loaded_ = IdentityOf(st);
    return RegStatus::Success;
}

} // namespace TheTovrik::platform
