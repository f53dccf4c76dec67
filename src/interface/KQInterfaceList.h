#pragma once

#include "interface/FieldListBuilder.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "util/EventQueue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace TheTovrik {

// One queued save: a private copy of the interface as it was when added, so the save thread never
// reads what the GUI thread may be changing.
struct KQInterfaceSaveRequest {
    std::unique_ptr<KQInterface> snapshot;
    int32_t number = 0;
    int32_t version = 0;
};

// The process's cache of screen interfaces and the field lists built from them, keyed by the
// screen's own number and version. Every interface added is also written, on the cache's queue
// thread, as "Screen%.4d_v%d.sif" into the cache folder; at shut-down, cache files unused for about
// two months are deleted. The maps are used on the GUI thread only.
class KQInterfaceList : public EventQueue<KQInterfaceSaveRequest*> {
public:
    static constexpr int32_t kVersionField = 0;
    static constexpr int32_t kVersionProperty = 206;
    static constexpr const char* kPathsSection = "Paths";
    static constexpr const char* kCacheFolderEntry = "sif";
    static constexpr const char* kCacheFilePattern = "Screen*.sif";
    static constexpr int64_t kShutdownMs = 1000;
    // Cache files last used in the current calendar month or the two before it are kept.
    static constexpr int kKeptPastMonths = 2;

    // Created on first use, destroyed at program exit.
    static KQInterfaceList& Instance();
    // The profile's "sif" folder of section "Paths" (a relative one inside the user's cache folder),
    // or the user's cache folder itself; with a trailing '/'.
    static std::string ResolveCacheFolder();
    static uint32_t MakeKey(int32_t number, int32_t version) {
        return (static_cast<uint32_t>(version) << 16) | (static_cast<uint32_t>(number) & 0xFFFF);
    }

    // An empty folder takes ResolveCacheFolder(). Without startSaving the save thread is not
    // started, so saves stay queued until Start.
    explicit KQInterfaceList(std::string cacheFolder = {}, bool startSaving = true);
    ~KQInterfaceList() override;

    void SetFieldListBuilder(std::unique_ptr<FieldListBuilder> builder);

    // Caches the interface under its own number and version, builds its field list and queues a
    // save. A replaced entry is kept until shut-down, since callers may still hold it.
    void AddInterface(int32_t number, int32_t version, std::unique_ptr<KQInterface> iface);
    KQInterface* FindByNumber(int32_t number, int32_t version) const;
    // The field list cached under the interface's own key.
    FieldList* FindFieldList(const KQInterface* iface) const;

    const std::string& GetCacheFolder() const { return cacheFolder_; }
    // Deletes the cache files whose last use, the newer of last access and last change, lies in a
    // calendar month (UTC) before the ones kept. Files that cannot be read or deleted are skipped.
    // Returns the number deleted.
    int RemoveUnusedFiles(int64_t nowUtcMs) const;

    // Writes the request's snapshot; every failure is dropped. False: the queue deletes the request.
    bool ProcessSaveRequest(KQInterfaceSaveRequest* request);

protected:
    bool Process(KQInterfaceSaveRequest* request) override { return ProcessSaveRequest(request); }

private:
    static uint32_t OwnKey(const KQInterface& iface);

    std::unordered_map<uint32_t, std::unique_ptr<KQInterface>> interfaces_;
    std::unordered_map<uint32_t, OwnedFieldList> fieldLists_;
    std::vector<std::unique_ptr<KQInterface>> replacedInterfaces_;
    std::vector<OwnedFieldList> replacedFieldLists_;
    std::unique_ptr<FieldListBuilder> builder_;
    // Names the files; used on the save thread only.
    InterfaceLoader loader_;
    const std::string cacheFolder_;
};

} // namespace TheTovrik
