/*
 * Checks how a file field that can import or export passes through three kinds of peer: network
 * records, interface elements and named properties. The network tests feed hand-built records to
 * the field and catch what would be opened on the desktop, through an opener that the fixture
 * installs and later takes away. The other two tests build their own field and look at which
 * settings are stored, which survive a partial load and which texts a choice accepts.
 */
#include "FieldRecordStream.h"
#include "PeerTestSupport.h"
#include "fields/ExportImportFileField.h"
#include "fields/FieldFileWriter.h"
#include "interface/KQInterface.h"
#include "peers/ExportImportFileFieldPropertyPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "platform/gui/DesktopOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::BytesOf;
using testing::ByteStream;
using testing::RecordStream;

constexpr int32_t kFileId = 9;

class ExportImportNetworkPeerTest : public ::testing::Test,
                                    protected testing::OneFieldRecords<ExportImportFileField> {
protected:
    ExportImportNetworkPeerTest() : OneFieldRecords(FT_FILEIMPORTEXPORT, kFileId) {
        // The callback keeps this fixture's address and reports success without launching
        // anything, so an opening just adds a path to the list.
        platform::SetDesktopOpenerForTesting([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    // An empty function takes the callback out before the list it writes to is destroyed.
    ~ExportImportNetworkPeerTest() override { platform::SetDesktopOpenerForTesting({}); }

    // The content comes first, as the length 4 and the bytes "data", and then the name, in the
    // order of the two flags.
    static Bytes FileRecord(const char* name) {
        return RecordStream(kFileId, {FieldFlags::F_VALUE, FieldFlags::F_CUSTOM1}, [name](MemberwisePack& p) {
            p.WriteInt(4);
            p.WriteBytes("data", 0, 4);
            p.WriteLongString(name);
        });
    }

    std::vector<std::string> opened;
};

TEST_F(ExportImportNetworkPeerTest, AReceivedFileIsOpenedWhenTheFieldImports) {
    field->SetFileActionType(FileField::kActionImport);
    ASSERT_TRUE(Load(FileRecord("../../rates.csv")));
    // The last part of the received name decides the place on disk, so two steps up still end at
    // rates.csv in the private folder, while the field keeps the name as sent.
    const std::filesystem::path expected = std::filesystem::path(FieldFileWriter::PrivateFolder()) / "rates.csv";
    EXPECT_EQ(opened, std::vector<std::string>{expected.string()});
    EXPECT_EQ(field->GetFileName(), "../../rates.csv");

    opened.clear();
    // With the action All the name is taken over as before, but nothing is opened.
    field->SetFileActionType(FileField::kActionAll);
    ASSERT_TRUE(Load(FileRecord("other.csv")));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(field->GetFileName(), "other.csv");
}

TEST_F(ExportImportNetworkPeerTest, AGroupNotAskedForIsReadPast) {
    // With this bit out of the peer's mask the load still succeeds, but the name does not reach
    // the field and nothing is opened although the field imports.
    peers->FindPeer(kFileId)->GetMask().Reset(FieldFlags::F_CUSTOM1);
    field->SetFileActionType(FileField::kActionImport);
    ASSERT_TRUE(Load(FileRecord("skipped.csv")));
    EXPECT_TRUE(field->GetFileName().empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(ExportImportNetworkPeerTest, NamePathAndActionAreWritten) {
    field->SetFileName("a.xls");
    field->SetFilePath("/d/a.xls");
    field->SetFileActionType(FileField::kActionExport);
    // The groups follow the order of their flags, and the action Export travels as the number 2.
    EXPECT_EQ(Store({FieldFlags::F_CUSTOM1, FieldFlags::F_CUSTOM2, FieldFlags::F_CUSTOM3}), RecordStream(kFileId, {FieldFlags::F_CUSTOM1, FieldFlags::F_CUSTOM2, FieldFlags::F_CUSTOM3},
                                         [](MemberwisePack& p) {
                                             p.WriteLongString("a.xls");
                                             p.WriteLongString("/d/a.xls");
                                             p.WriteInt(2);
                                         }));
}

TEST(ExportImportInterfacePeerTest, OnlyWhatDiffersFromANewFieldIsKept) {
    FieldList list(1);
    auto* field = static_cast<ExportImportFileField*>(BaseField::Create(FT_FILEIMPORTEXPORT, 4, &list));
    std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    int32_t type = -1;
    const char* text = nullptr;
    // A new field holds nothing but defaults, so none of these properties may exist.
    EXPECT_FALSE(iface->GetInt(4, 62, &type));
    EXPECT_FALSE(iface->GetString(4, 8006, &text));
    EXPECT_FALSE(iface->GetString(4, 8007, &text));
    EXPECT_FALSE(iface->GetString(4, 8005, &text));

    field->SetFileActionType(FileField::kActionExport);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_TRUE(iface->GetInt(4, 62, &type));
    EXPECT_EQ(type, 2);

    // With the property gone, a partial load leaves the 2 alone, whereas a full load puts back the
    // default 0.
    iface->RemoveProperty(4, 62);
    peers->SetPartialLoad(true);
    ASSERT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(field->GetFileActionType(), 2);
    peers->SetPartialLoad(false);
    ASSERT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(field->GetFileActionType(), 0);
}

TEST(ExportImportPropertyPeerTest, TheActionIsAChoice) {
    ExportImportFileField field(1, nullptr);
    ExportImportFileFieldPropertyPeer peer(&field);
    const int action = peer.FindPropertyByName("FileActionType");
    ASSERT_EQ(action, peer.GetPropertyCount() - 1);
    std::string text;
    peer.GetPropertyText(action, text);
    EXPECT_EQ(text, "All");
    peer.GetPropertyText(peer.FindPropertyByName("FileName"), text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(peer.SetPropertyText(action, "Export"));
    EXPECT_EQ(field.GetFileActionType(), 2);
    // A text outside the choices is refused and leaves the earlier 2 in place.
    EXPECT_FALSE(peer.SetPropertyText(action, "Shred"));
    EXPECT_EQ(field.GetFileActionType(), 2);
}

} // namespace
} // namespace TheTovrik
