#include "fields/ExportImportFileField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/PageField.h"
#include "fields/TreeField.h"
#include "peers/FieldIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "platform/gui/DesktopOpener.h"
#include "util/BufferStream.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// The three fields in a list, with their network peers.
struct RecordFields {
    RecordFields() {
        BaseField::Create(FT_PAGE, 1, &list);
        BaseField::Create(FT_TREECTRL, 2, &list);
        BaseField::Create(FT_FILEIMPORTEXPORT, 3, &list);
        peers = NetworkIOPeerCreator().CreatePeerList(&list);
    }
    bool Load(const uint8_t* data, size_t size) {
        BufferStream in(0, true);
        if (size != 0)
            in.Write(data, static_cast<int32_t>(size));
        in.Seek(0);
        return peers->LoadAll(&in, nullptr);
    }

    FieldList list{1};
    std::unique_ptr<FieldIOPeerList> peers;
};

// An image record stream for a page (1), a tree (2) and an export/import file field (3): it loads
// or is refused, and whatever it left in the fields is written as a full image that loads again.
bool RunFieldRecords(const uint8_t* data, size_t size) {
    platform::SetDesktopOpenerForTesting([](const std::string&) { return true; });
    RecordFields first;
    first.Load(data, size);
    first.peers->SetFullImage(true);
    BufferStream out(0, true);
    bool held = first.peers->StoreAll(&out, nullptr);
    RecordFields second;
    held = held && second.Load(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
    platform::SetDesktopOpenerForTesting({});
    return held;
}

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "field-record-corpus";

TOVRIK_FUZZ_REPLAY_TESTS(FieldRecordFuzzTest, kCorpus, 3, 3000, RunFieldRecords)

} // namespace
} // namespace TheTovrik

// Entry point for the coverage-guided fuzzer build of this file (scripts/fuzz).
#ifdef TOVRIK_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!TheTovrik::RunFieldRecords(data, size))
        std::abort();
    return 0;
}
#endif
