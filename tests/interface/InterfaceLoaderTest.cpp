/*
 * Tests how InterfaceLoader turns a number or a name into a file or resource name, finds it and
 * loads a store from it. InterfaceBytes makes small valid interfaces whose number tells them
 * apart, and the fixture places them in a temporary folder or in a resource table. A loader needs
 * its module or search directory set before it is asked to load from there. Lookups that find
 * nothing, or find something unusable, are expected to give a null pointer.
 */
#include "interface/InterfaceLoader.h"
#include "InterfaceTestBytes.h"
#include "interface/InterfaceDefinition.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "interface/KQInterface.h"
#include "platform/EmbeddedResources.h"
#include "util/KQStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using testing::SaveBytes;

// The number goes into both the header and property 0 of field 1, so a test can tell which source
// was loaded. Layout -1 leaves the choice to the kind's definition.
std::vector<uint8_t> InterfaceBytes(int32_t kind, int32_t number) {
    KQInterface store(kind, static_cast<uint32_t>(number));
    store.AddField(1);
    store.SetInt(1, 0, number);
    return SaveBytes(store, -1);
}

// Each test gets its own folder and resource table, so files written by one test cannot be found
// by another.
class InterfaceLoaderTest : public ::testing::Test {
protected:
    InterfaceLoaderTest() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/interface-loader-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~InterfaceLoaderTest() override { std::filesystem::remove_all(folder_); }

    // A name may contain a subfolder, but that folder must already exist. The file is closed on
    // return, so a loader opened afterwards sees all its bytes.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream file(folder_ + "/" + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Has no trailing slash, which the search path test relies on.
    std::string folder_;
    platform::EmbeddedResources resources_;
};

TEST_F(InterfaceLoaderTest, ResourcesByNumber) {
    const auto twelve = InterfaceBytes(1, 12);
    resources_.AddNumbered(InterfaceLoader::InterfaceResourceType, 12, twelve);
    // The same bytes under another resource type: when 13 is not found, the type is the only
    // possible reason.
    resources_.AddNumbered(7, 13, twelve);
    InterfaceLoader loader(InterfaceSource::Resources, -1);
    loader.SetModule(&resources_);
    // Kind -1 selects no definition.
    EXPECT_EQ(loader.GetDefinition(), nullptr);
    std::string name;
    ASSERT_TRUE(loader.FormatResourceNameByNumber(&name, 12));
    EXPECT_EQ(name, "#12");
    const auto store = loader.LoadByNumber(12, -1);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetNumber(), 12);
    EXPECT_EQ(store->GetIntOr(1, 0, 0), 12);
    EXPECT_EQ(loader.LoadByNumber(0, -1), nullptr);
    EXPECT_EQ(loader.LoadByNumber(13, -1), nullptr) << "only resources of type 1000";
    EXPECT_EQ(loader.LoadByNumber(-2, -1), nullptr);
    EXPECT_FALSE(loader.FormatResourceNameByNumber(&name, 0));
}

TEST_F(InterfaceLoaderTest, ScreenFilesByNumberAndVersion) {
    // The numbers 423 and 42 inside the files differ on purpose, so the loaded store shows whether
    // the versioned or the plain file was opened.
    WriteFile("Screen0042_v3.sif", InterfaceBytes(2, 423));
    WriteFile("Screen0042.sif", InterfaceBytes(2, 42));
    InterfaceLoader loader(InterfaceSource::Files, 2);
    loader.SetSearchDirectory(folder_.c_str());
    std::string name;
    ASSERT_TRUE(loader.FormatFileNameByNumber(&name, 42, 3));
    // The number is padded to four digits and version 3 adds "_v3".
    EXPECT_EQ(name, "Screen0042_v3.sif");
    auto store = loader.LoadByNumber(42, 3);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetNumber(), 423);
    EXPECT_EQ(store->GetDefinition(), GetInterfaceDefinition(2));
    // Version -1 asks for the name without a version suffix, so the plain file is loaded.
    store = loader.LoadByNumber(42, -1);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetNumber(), 42);
    EXPECT_EQ(loader.LoadByNumber(43, -1), nullptr);
}

TEST_F(InterfaceLoaderTest, FilesThenResourcesByName) {
    const auto bytes = InterfaceBytes(1, 2);
    // Stored in lower case with an underscore, while the loader asks for "Logon_Dialog". Blanks
    // become underscores in resource names but stay in file names.
    resources_.AddNamed(InterfaceLoader::InterfaceResourceType, "logon_dialog", bytes);
    InterfaceLoader loader(InterfaceSource::FilesThenResources, -1);
    loader.SetModule(&resources_);
    loader.SetSearchDirectory(folder_.c_str());
    std::string file;
    std::string resource;
    ASSERT_TRUE(loader.FormatFileNameByName(&file, "Logon Dialog"));
    ASSERT_TRUE(loader.FormatResourceNameByName(&resource, "Logon Dialog"));
    EXPECT_EQ(file, "Logon Dialog.if");
    EXPECT_EQ(resource, "Logon_Dialog");

    // The folder is still empty at this point, so the search falls through to the resource.
    auto store = loader.LoadByName("Logon Dialog");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetNumber(), 2) << "from the resource, found without regard to case";

    // Written after the first load: the same loader has to look at the folder again and not reuse
    // its earlier answer.
    WriteFile("Logon Dialog.if", InterfaceBytes(1, 1));
    store = loader.LoadByName("Logon Dialog");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetNumber(), 1) << "the file comes first";
    EXPECT_EQ(loader.LoadByName(nullptr), nullptr);
    EXPECT_EQ(loader.LoadByName(""), nullptr);
}

TEST_F(InterfaceLoaderTest, AResourceNoLargerThanAHeaderIsRefused) {
    // The file header takes 24 bytes, so 24 is the largest size refused and 25 the smallest that
    // opens. The 25 zero bytes then fail as an interface because the "QWMT" signature is not
    // there.
    const std::vector<uint8_t> header(24, 0);
    const std::vector<uint8_t> more(25, 0);
    resources_.AddNumbered(InterfaceLoader::InterfaceResourceType, 1, header);
    resources_.AddNumbered(InterfaceLoader::InterfaceResourceType, 2, more);
    InterfaceLoader loader(InterfaceSource::Resources, -1);
    loader.SetModule(&resources_);
    EXPECT_EQ(loader.OpenResource("#1"), nullptr);
    const auto stream = loader.OpenResource("#2");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 25);
    EXPECT_EQ(loader.LoadByNumber(2, -1), nullptr) << "not an interface";
}

TEST_F(InterfaceLoaderTest, DangerousNamesAreRefused) {
    std::filesystem::create_directory(folder_ + "/sub");
    // This file and "..x.if" really exist, so refusing "sub/x" and "..x" cannot be put down to a
    // missing file.
    WriteFile("sub/x.if", InterfaceBytes(1, 5));
    WriteFile("..x.if", InterfaceBytes(1, 5));
    InterfaceLoader loader(InterfaceSource::Files, -1);
    loader.SetSearchDirectory(folder_.c_str());
    std::string name;
    for (const char* dangerous : {"sub/x", "../x", "..x", "a\\b"}) {
        EXPECT_FALSE(loader.FormatFileNameByName(&name, dangerous)) << dangerous;
        EXPECT_EQ(loader.LoadByName(dangerous), nullptr) << dangerous;
        EXPECT_EQ(loader.OpenFile(dangerous), nullptr) << dangerous;
    }
    // The complete name of an existing file is refused as well, because it leads into a subfolder.
    EXPECT_EQ(loader.OpenFile("sub/x.if"), nullptr);
    EXPECT_EQ(loader.OpenFile("sub"), nullptr) << "folders are no files";
    // Kind 3 has its own name pattern, which shows that the name check also applies outside the
    // default one.
    InterfaceLoader named(InterfaceSource::Files, 3);
    EXPECT_FALSE(named.FormatFileNameByName(&name, "../Rates"));
    EXPECT_TRUE(named.FormatFileNameByName(&name, "Rates"));
    EXPECT_EQ(name, "Rates.dcif");
}

TEST_F(InterfaceLoaderTest, KindsWithoutADefinitionUseTheDefaultPatterns) {
    // None of these kinds has a definition, so they share the unpadded default pattern: 12 gives
    // "12.if" and not "0012.if".
    for (int32_t kind : {0, 12, -1}) {
        InterfaceLoader loader(InterfaceSource::Files, kind);
        EXPECT_EQ(loader.GetDefinition(), nullptr) << kind;
        std::string name;
        ASSERT_TRUE(loader.FormatFileNameByNumber(&name, 12, 3));
        EXPECT_EQ(name, "12.if") << "the version is not used";
        ASSERT_TRUE(loader.FormatFileNameByName(&name, "Rates"));
        EXPECT_EQ(name, "Rates.if");
    }
    InterfaceLoader loader(InterfaceSource::Files, 5);
    ASSERT_NE(loader.GetDefinition(), nullptr);
    EXPECT_EQ(loader.GetDefinition()->GetKind(), 5);
    std::string name;
    // A kind can have a definition and still offer no file name by name, so the false result must
    // be handled.
    EXPECT_FALSE(loader.FormatFileNameByName(&name, "Rates")) << "charts are numbered";
}

TEST_F(InterfaceLoaderTest, SearchPathIsTheProgramFolderByDefault) {
    InterfaceLoader loader(InterfaceSource::Files, -1);
    // /proc/self/exe links to the running program. Cutting after the last slash turns "/a/b/test"
    // into "/a/b/".
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(loader.GetSearchPath(), program.substr(0, program.rfind('/') + 1));
    loader.SetSearchDirectory(folder_.c_str());
    EXPECT_EQ(loader.GetSearchPath(), folder_);
    // Null brings back the default. The slash at the end proves it, since the folder set before
    // has none.
    loader.SetSearchDirectory(nullptr);
    EXPECT_EQ(loader.GetSearchPath().back(), '/');
}

TEST_F(InterfaceLoaderTest, CreateFromStreamLetsTheFileDecide) {
    const auto bytes = InterfaceBytes(5, 77);
    BufferStream stream(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false);
    // The loader is made for kind 2 but the stream holds kind 5, and the kind in the file must
    // win.
    InterfaceLoader loader(InterfaceSource::Files, 2);
    const auto store = loader.Load(&stream);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetNumber(), 77);
    EXPECT_EQ(store->GetDefinition()->GetKind(), 5);
}

} // namespace
} // namespace TheTovrik
