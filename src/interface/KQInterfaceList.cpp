/*
 * Keeps interfaces in memory by number and version, each with a field list built from it, and
 * saves a copy of every added one to a cache folder. AddInterface stores the object and posts a
 * snapshot, which ProcessSaveRequest later writes out. Replaced objects are kept until the cache
 * is destroyed, so pointers handed out by the find methods stay valid until then. On destruction
 * saving is stopped first, then the objects are freed and files unused for some months are
 * deleted.
 */
#include "interface/KQInterfaceList.h"

#include "platform/Paths.h"
#include "platform/WallClock.h"
#include "util/Logger.h"
#include "util/Profile.h"

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik {
namespace {

constexpr unsigned kFolderMode = 0700;

// Months since year 0, so that months of different years compare.
int64_t MonthIndex(int64_t utcSeconds) {
    // January 2024 gives 2024 * 12 + 0 = 24288 and December 2023 gives 24287, so neighbouring
    // months differ by one across a year's end.
    const auto seconds = static_cast<time_t>(utcSeconds);
    struct tm date {};
    if (!gmtime_r(&seconds, &date))
        return 0;
    return (int64_t{date.tm_year} + 1900) * 12 + date.tm_mon;
}

// An empty folder stays empty, as adding the separator would turn it into the root folder.
std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

KQInterfaceList& KQInterfaceList::Instance() {
    static KQInterfaceList cache;
    return cache;
}

// With a base of /c, no entry gives /c/, the entry screens gives /c/screens/, and the absolute
// entry /d replaces the base and gives /d/.
std::string KQInterfaceList::ResolveCacheFolder() {
    const std::string configured = GetProfileString(kPathsSection, kCacheFolderEntry);
    const std::string base = platform::CacheFolder();
    if (configured.empty())
        return WithTrailingSeparator(base);
    if (configured.front() == '/')
        return WithTrailingSeparator(configured);
    return WithTrailingSeparator(WithTrailingSeparator(base) + configured);
}

KQInterfaceList::KQInterfaceList(std::string cacheFolder, bool startSaving)
    : loader_(InterfaceSource::Files, InterfaceKindScreen),
      cacheFolder_(
          WithTrailingSeparator(cacheFolder.empty() ? ResolveCacheFolder() : std::move(cacheFolder))) {
    // A folder that cannot be made is not reported: the saves into it then fail silently.
    platform::MakeFolders(cacheFolder_, kFolderMode);
    if (startSaving)
        Start();
}

KQInterfaceList::~KQInterfaceList() {
    // Saves still queued are dropped; the one being written, if any, is finished first, since it
    // uses this object.
    Shutdown(false, kShutdownMs);
    // ProcessSaveRequest uses loader_ and cacheFolder_, so no save may still be running when the
    // members are destroyed.
    StopBeforeDestruction(kDefaultShutdownMs);
    // Field lists first: they were built from the interfaces.
    fieldLists_.clear();
    replacedFieldLists_.clear();
    interfaces_.clear();
    replacedInterfaces_.clear();
    RemoveUnusedFiles(platform::GetWallClock().NowUtcMs());
}

void KQInterfaceList::SetFieldListBuilder(std::unique_ptr<FieldListBuilder> builder) {
    builder_ = std::move(builder);
}

uint32_t KQInterfaceList::OwnKey(const KQInterface& iface) {
    return MakeKey(iface.GetNumber(), iface.GetIntOr(kVersionField, kVersionProperty, 0));
}

// Takes ownership and files the object under the number and version it carries itself; the
// arguments serve only to report a mismatch.
void KQInterfaceList::AddInterface(int32_t number, int32_t version, std::unique_ptr<KQInterface> iface) {
    if (!iface)
        return;
    const int32_t ownNumber = iface->GetNumber();
    const int32_t ownVersion = iface->GetIntOr(kVersionField, kVersionProperty, 0);
    const uint32_t key = MakeKey(ownNumber, ownVersion);
    KQInterface& cached = *iface;

    auto& slot = interfaces_[key];
    // Callers may still hold the raw pointer from FindByNumber, so the old object is set aside and
    // not freed.
    if (slot)
        replacedInterfaces_.push_back(std::move(slot));
    slot = std::move(iface);
    auto& fieldList = fieldLists_[key];
    if (fieldList)
        replacedFieldLists_.push_back(std::move(fieldList));
    fieldList = builder_ ? builder_->BuildImage(cached) : OwnedFieldList();

    if (number != ownNumber || version != ownVersion) {
        KQ_LOG(LogId::InterfaceInformation, "Error:: The sid " + std::to_string(number) + " & version  " +
                                                std::to_string(version) + " does not match with iface sid " +
                                                std::to_string(ownNumber) + "& version " +
                                                std::to_string(ownVersion) + "\n");
    }

    // The save works on a copy, so later changes to the cached interface do not affect what is
    // being written.
    auto request = std::make_unique<KQInterfaceSaveRequest>();
    request->snapshot = std::make_unique<KQInterface>(cached);
    request->number = ownNumber;
    request->version = ownVersion;
    // Once Post accepts the request, it is no longer owned here. If refused, it is freed on return
    // and the interface stays cached but unsaved.
    if (Post(request.get()))
        request.release();
}

KQInterface* KQInterfaceList::FindByNumber(int32_t number, int32_t version) const {
    auto found = interfaces_.find(MakeKey(number, version));
    return found == interfaces_.end() ? nullptr : found->second.get();
}

// Looks up by the number and version the interface has now, not by its address, so a replaced
// interface gets the field list of its successor.
FieldList* KQInterfaceList::FindFieldList(const KQInterface* iface) const {
    if (!iface)
        return nullptr;
    auto found = fieldLists_.find(OwnKey(*iface));
    return found == fieldLists_.end() ? nullptr : found->second.get();
}

bool KQInterfaceList::ProcessSaveRequest(KQInterfaceSaveRequest* request) {
    try {
        std::string fileName;
        if (request && request->snapshot &&
            loader_.FormatFileNameByNumber(&fileName, request->number, request->version))
            request->snapshot->SaveToFile((cacheFolder_ + fileName).c_str());
    } catch (...) {
        // A failed save leaves no trace; the cached interface stays usable.
    }
    return false;
}

// Counts in calendar months, not days: if kKeptPastMonths were 2, a run in March would keep files
// last used in January and delete those from December.
int KQInterfaceList::RemoveUnusedFiles(int64_t nowUtcMs) const {
    DIR* folder = opendir(cacheFolder_.c_str());
    if (!folder)
        return 0;
    const int64_t oldestKept = MonthIndex(nowUtcMs / 1000) - kKeptPastMonths;
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        if (fnmatch(kCacheFilePattern, entry->d_name, 0) != 0)
            continue;
        const std::string path = cacheFolder_ + entry->d_name;
        struct stat status {};
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        // The later of the two times is taken, because some file systems are mounted without
        // updating access times.
        const int64_t lastUse = std::max<int64_t>(status.st_atim.tv_sec, status.st_mtim.tv_sec);
        if (MonthIndex(lastUse) < oldestKept && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(folder);
    return removed;
}

} // namespace TheTovrik
