/*
 * Checks the screen files kept in the fixture folders, byte for byte, against the screens
 * FixtureScreens builds in code, and checks that ScreenCatalogue serves them under the expected
 * numbers and titles. The first two tests share a switch: with TOVRIK_UPDATE_SCREEN_FIXTURES set
 * to 1 they write the files before comparing, so such a run shows only that the files can be
 * written and read back. The last test just reads the folder and relies on files that are already
 * up to date.
 */
#include "fields/FieldList.h"
#include "support/FixtureScreens.h"
#include "support/ScreenCatalogue.h"
#include "../../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

const std::string kFolder = std::string(TOVRIK_FIXTURES_DIR) + "/screens";

// A file that cannot be opened yields an empty vector and no error. The tests therefore assert
// first that the built bytes are not empty; otherwise a missing file would equal a failed build.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool UpdatingFixtures() {
    const char* update = std::getenv("TOVRIK_UPDATE_SCREEN_FIXTURES");
    return update && std::string(update) == "1";
}

// The committed screen files are what the code builds today. After a deliberate change of a
// fixture screen, TOVRIK_UPDATE_SCREEN_FIXTURES=1 writes them anew.
TEST(FixtureScreensTest, TheFilesInTheFixtureFolderAreTheScreensTheCodeBuilds) {
    if (UpdatingFixtures()) {
        ASSERT_TRUE(FixtureScreens::WriteAll(kFolder));
    }
    for (const FixtureScreens::Screen& screen : FixtureScreens::All()) {
        const std::string name = FixtureScreens::FileName(screen.screenId, screen.version);
        SCOPED_TRACE(name);
        std::unique_ptr<FieldList> fields = screen.build();
        const std::vector<uint8_t> built = FixtureScreens::SaveInterfaceFile(*fields, screen.screenId, screen.version);
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(ReadFile(kFolder + "/" + name), built);
    }
}

// The action grid screen's folder serves that screen alone, its file as the code builds it.
TEST(FixtureScreensTest, TheActionGridFolderServesTheActionGridScreenTheCodeBuilds) {
    using FixtureScreens::kActionGridScreen;
    const std::string folder = std::string(TOVRIK_FIXTURES_DIR) + "/" + FixtureScreens::kActionGridFolder;
    const std::string path = folder + "/" + FixtureScreens::FileName(kActionGridScreen, FixtureScreens::kVersion);
    const std::vector<uint8_t> built = FixtureScreens::SaveActionGridScreen();
    ASSERT_FALSE(built.empty());
    if (UpdatingFixtures()) {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(built.data()), static_cast<std::streamsize>(built.size()));
        // The flush brings a failed open or write to light here; the destructor would close the
        // file without reporting it.
        ASSERT_TRUE(file.flush()) << path;
    }
    EXPECT_EQ(ReadFile(path), built);
    ScreenCatalogue catalogue;
    EXPECT_EQ(catalogue.AddFolder(folder), 1);
    const ServedScreen* screen = catalogue.Find(kActionGridScreen, FixtureScreens::kVersion);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->name, "Action Grid");
}

TEST(FixtureScreensTest, TheCatalogueServesTheFixtureFolderUnderTheScreensNumbersAndTitles) {
    ScreenCatalogue catalogue;
    EXPECT_EQ(catalogue.AddFolder(kFolder), static_cast<int>(FixtureScreens::All().size()));
    const ServedScreen* quotes = catalogue.Find(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion);
    ASSERT_TRUE(quotes);
    EXPECT_EQ(quotes->name, "Quotes");
    const ServedScreen* blotter = catalogue.Find(FixtureScreens::kBlotterScreen, FixtureScreens::kVersion);
    ASSERT_TRUE(blotter);
    EXPECT_EQ(blotter->name, "Blotter");
    // Only the field counts are compared below: the fields built from the served file against
    // those built in code.
    std::unique_ptr<FieldList> fields = blotter->BuildFields();
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->GetFieldCount(), FixtureScreens::BuildBlotterScreen()->GetFieldCount());
    const ServedScreen* grid = catalogue.Find(FixtureScreens::kGridScreen, FixtureScreens::kVersion);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->name, "Grid");
    EXPECT_FALSE(catalogue.AddFile({1, 2, 3}));
    // The catalogue already holds screens at this point, so the 0 counts what this call added, not
    // what the catalogue holds.
    EXPECT_EQ(catalogue.AddFolder(kFolder + "/missing"), 0);
}

} // namespace
} // namespace TheTovrik::testing
