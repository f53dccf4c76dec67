/*
 * Feeds arbitrary bytes to the workspace reader and checks that accepted data survives being
 * stored and read again. The links object takes the place of the real save chain: it keeps the
 * stored bytes and counts how often a configuration is applied. The same check serves a replay of
 * a corpus as ordinary tests and the entry point of the fuzzer.
 */
#include "app/PersistentWorkspace.h"
#include "app/PersistentWorkspaceLinks.h"
#include "app/clsWorkspaceConfiguration.h"

#include "../common/FuzzCorpus.h"
#include "util/BufferStream.h"
#include "util/NetworkStream.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

class StoringLinks : public PersistentWorkspaceLinks {
public:
    bool ExecuteSaveChain(clsWorkspaceConfiguration&, const GuidString&,
                          std::unique_ptr<NetworkStream> data) override {
        // The stream is released when this call returns, so its bytes are copied. A later save
        // replaces them.
        saved.assign(data->GetBuffer(), data->GetBuffer() + data->GetSize());
        return true;
    }
    bool ApplyConfiguration(clsWorkspaceConfiguration&) override {
        ++applies;
        return true;
    }
    void MarkSharedImageUsed() override {}

    std::vector<uint8_t> saved;
    int applies = 0;
};

bool LoadWorkspace(StoringLinks& links, const uint8_t* data, size_t size,
                   KQRef_Ptr<clsWorkspaceConfiguration>& loaded) {
    BufferStream stream(0, true);
    // Empty input may come with a null pointer, so nothing is written for it.
    if (size != 0)
        stream.Write(data, static_cast<int32_t>(size));
    // Writing leaves the position at the end; the reader has to start at the front.
    stream.Seek(0);
    loaded = new clsWorkspaceConfiguration("Fuzz");
    PersistentWorkspace reader(links);
    return reader.Load(*loaded, stream);
}

// A stored workspace: it loads or is refused, and what loads stores to data that loads again.
bool RunStoredWorkspace(const uint8_t* data, size_t size) {
    StoringLinks links;
    KQRef_Ptr<clsWorkspaceConfiguration> loaded;
    // Refusing the data is a good result, provided that nothing was applied on the way.
    if (!LoadWorkspace(links, data, size, loaded))
        return links.applies == 0;
    PersistentWorkspace writer(links);
    writer.Write(*loaded);
    if (!writer.Store(*loaded))
        return false;
    // Copied because the second load works with the same links object.
    const std::vector<uint8_t> stored = links.saved;
    KQRef_Ptr<clsWorkspaceConfiguration> again;
    return LoadWorkspace(links, stored.data(), stored.size(), again) &&
           again->Sheets.size() == loaded->Sheets.size();
}

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "workspace-corpus";

TOVRIK_FUZZ_REPLAY_TESTS(WorkspaceFuzzTest, kCorpus, 2, 3000, RunStoredWorkspace)

} // namespace
} // namespace TheTovrik

// Entry point for the coverage-guided fuzzer build of this file (scripts/fuzz).
#ifdef TOVRIK_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer notices a failure by the process ending, so a false result becomes an abort.
    if (!TheTovrik::RunStoredWorkspace(data, size))
        std::abort();
    return 0;
}
#endif
