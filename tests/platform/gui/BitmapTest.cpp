/*
 * Exercises bitmaps from three sources: BMP bytes in memory, blank or indexed bitmaps made in
 * code, and pictures looked up in a registry by name or number. The registry outlives the tests,
 * so each one registers under names of its own beside the two entries set up at start. One small
 * indexed picture runs through the tests, and its four known colours show whether tables, copies,
 * stretches and rectangle operations touch the right pixels.
 */
#include "platform/gui/Bitmap.h"
#include "GuiTestSupport.h"
#include "platform/gui/BitmapResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace TheTovrik::platform {
namespace {

// A 2 x 2 BMP with 8 bits per pixel and a colour table of four entries, bottom row first.
constexpr std::array<uint8_t, 14 + 40 + 16 + 8> indexedBmp = {
    'B', 'M', 78, 0, 0, 0, 0,   0, 0, 0,   70, 0, 0,   0,                   // file header
    40,  0,   0,  0, 2, 0, 0,   0, 2, 0,   0,  0, 1,   0, 8, 0, 0, 0, 0, 0, // info header
    8,   0,   0,  0, 0, 0, 0,   0, 0, 0,   0,  0, 4,   0, 0, 0, 0, 0, 0, 0, //
    0,   0,   0,  0, 0, 0, 255, 0, 0, 255, 0,  0, 255, 0, 0, 0,             // black, red, green, blue
    2,   3,   0,  0,                                                        // bottom row: green, blue
    0,   1,   0,  0,                                                        // top row: black, red
};

// These register at static initialisation, before a test runs. The second name is the text form
// under which a lookup by the number 151 finds its picture.
BitmapResourceRegistration arrow("ARROW_UP", indexedBmp);
BitmapResourceRegistration numbered("#151", indexedBmp);

TEST(BitmapTest, AnIndexedBmpKeepsItsColourTable) {
    auto bitmap = Bitmap::LoadFromMemory(indexedBmp);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(bitmap->IsDibSection());
    EXPECT_EQ(bitmap->GetBitsPerPixel(), 8);
    EXPECT_EQ(bitmap->GetWidth(), 2);
    // The file stores the bottom row first, but GetPixel counts rows from the top. (1, 0) is
    // therefore the second byte of the last row in the data, index 1, red.
    EXPECT_EQ(bitmap->GetPixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetPixel(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(bitmap->GetPixelIndex(1, 1), 3);
    const std::vector<RGBQUAD> table = bitmap->GetDIBColorTable();
    // The file supplies four entries, yet an 8-bit bitmap reports a full table of 256.
    ASSERT_EQ(table.size(), 256u);
    // RGBQUAD runs blue, green, red, reserved, so 255 in third place is red.
    EXPECT_EQ(table[1], (RGBQUAD{0, 0, 255, 0}));
}

TEST(BitmapTest, RewritingTheColourTableRecoloursThePixels) {
    auto bitmap = Bitmap::LoadFromMemory(indexedBmp);
    ASSERT_TRUE(bitmap);
    const RGBQUAD yellow{0, 255, 255, 7};
    // Only the table entry changes, not the index held in the pixel, so (1, 0) turns from red to
    // yellow. The result counts the entries written: a start of 256 lies past the last entry, 255,
    // and writes none.
    EXPECT_EQ(bitmap->SetDIBColorTable(1, std::span(&yellow, 1)), 1);
    EXPECT_EQ(bitmap->GetPixel(1, 0), RGB(255, 255, 0));
    EXPECT_EQ(bitmap->GetDIBColorTable()[1].rgbReserved, 7);
    EXPECT_EQ(bitmap->SetDIBColorTable(256, std::span(&yellow, 1)), 0);
}

TEST(BitmapTest, ResourcesAreFoundByNameOrNumber) {
    EXPECT_TRUE(BitmapResources::Load("arrow_up"));
    EXPECT_TRUE(BitmapResources::Load(151));
    EXPECT_FALSE(BitmapResources::Load(152));
    EXPECT_FALSE(BitmapResources::Load("missing"));
}

TEST(BitmapTest, APictureMadeAtRunTimeLoadsAsItWasWhateverIsDrawnLater) {
    auto picture = Bitmap::CreateCompatible(3, 2);
    ASSERT_TRUE(picture);
    picture->InvertRect(1, 0, 1, 2);
    ASSERT_TRUE(BitmapResources::RegisterPicture("Made", *picture));
    // Inverting the original after it was registered shows that the registry holds its own pixels:
    // (0, 0) is white here but still loads as black.
    picture->InvertRect(0, 0, 3, 2);
    std::unique_ptr<Bitmap> loaded = BitmapResources::Load("MADE");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetBitsPerPixel(), 32);
    EXPECT_EQ(loaded->GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(loaded->GetPixel(1, 1), RGB(255, 255, 255));
    // The same holds the other way round: drawing on a loaded copy does not reach the next load.
    loaded->InvertRect(0, 0, 3, 2);
    EXPECT_EQ(BitmapResources::Load("made")->GetPixel(0, 0), RGB(0, 0, 0));

    // An indexed picture stays indexed, and resource bytes registered later take the name.
    auto indexed = Bitmap::LoadFromMemory(indexedBmp);
    ASSERT_TRUE(BitmapResources::RegisterPicture("Made", *indexed));
    EXPECT_TRUE(BitmapResources::Load("made")->IsDibSection());
    EXPECT_TRUE(BitmapResources::Load("made")->SamePixels(*indexed));
    // Puts the 32-bit picture back under the name first, so that IsDibSection can tell the bytes
    // registered next from what they replace.
    ASSERT_TRUE(BitmapResources::RegisterPicture("Made", *picture));
    BitmapResources::Register("made", indexedBmp);
    EXPECT_TRUE(BitmapResources::Load("Made")->IsDibSection());
}

TEST(BitmapTest, APictureMakerRunsOnceWhenThePictureIsFirstLoaded) {
    int made = 0;
    BitmapResources::RegisterPictureMaker("Later", [&made] {
        ++made;
        auto picture = Bitmap::CreateCompatible(3, 2);
        picture->InvertRect(1, 0, 1, 2);
        return picture;
    });
    EXPECT_EQ(made, 0);
    std::unique_ptr<Bitmap> loaded = BitmapResources::Load("LATER");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(loaded->GetPixel(1, 1), RGB(255, 255, 255));
    // The first copy is still held, so this load reuses its picture and the count stays at 1.
    ASSERT_TRUE(BitmapResources::Load("later"));
    EXPECT_EQ(made, 1);

    // A maker that makes nothing gives nothing; resource bytes registered later take the name.
    BitmapResources::RegisterPictureMaker("Nothing", [] { return std::unique_ptr<Bitmap>(); });
    EXPECT_FALSE(BitmapResources::Load("nothing"));
    // Registered afresh and not loaded, so the bytes replace a maker that has not run yet.
    BitmapResources::RegisterPictureMaker("Nothing", [] { return std::unique_ptr<Bitmap>(); });
    BitmapResources::Register("nothing", indexedBmp);
    EXPECT_TRUE(BitmapResources::Load("Nothing")->IsDibSection());
}

TEST(BitmapTest, AMadePictureGoesWithItsLastCopyAndIsMadeAgainWhenNextLoaded) {
    int made = 0;
    BitmapResources::RegisterPictureMaker("Again", [&made] {
        ++made;
        auto picture = Bitmap::CreateCompatible(3, 2);
        picture->InvertRect(0, 0, 1, 1);
        return picture;
    });
    std::unique_ptr<Bitmap> first = BitmapResources::Load("Again");
    std::unique_ptr<Bitmap> second = BitmapResources::Load("again");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(made, 1);
    // A copy drawn on is its own; the others keep the picture as made.
    first->InvertRect(0, 0, 3, 2);
    EXPECT_EQ(second->GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(BitmapResources::Load("AGAIN")->GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(made, 1);

    // The copy loaded as AGAIN was a temporary and is already gone, so these two are the last.
    // Once both are released, the next load has to run the maker a second time.
    first.reset();
    second.reset();
    std::unique_ptr<Bitmap> later = BitmapResources::Load("again");
    ASSERT_TRUE(later);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(later->GetPixel(0, 0), RGB(255, 255, 255));
    // The first copy was inverted over its whole area, which made this pixel white; black shows
    // that the new picture owes nothing to it.
    EXPECT_EQ(later->GetPixel(2, 1), RGB(0, 0, 0));
}

// Run in a process of its own, where no picture was read before.
TEST(BitmapTest, ABmpIsReadWithoutLoadingAnImageFormatPlugin) {
    // The threadsafe style starts the test program again for the child, so pictures read by
    // earlier tests cannot have loaded a plugin there. The exit code carries the answer back.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool read = Bitmap::LoadFromMemory(indexedBmp) != nullptr;
            std::exit(read && !ImageFormatPluginLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BitmapTest, BytesThatAreNoPictureGiveNoBitmap) {
    // The header announces 78 bytes with pixels from offset 70, but the data stops after 20,
    // inside the info header.
    const std::array<uint8_t, 20> truncated{'B', 'M', 78, 0, 0,  0, 0, 0, 0, 0,
                                            70,  0,   0,  0, 40, 0, 0, 0, 2, 0};
    EXPECT_FALSE(Bitmap::LoadFromMemory(truncated));
    EXPECT_FALSE(Bitmap::LoadFromMemory({}));
    EXPECT_FALSE(Bitmap::CreateCompatible(0, 5));
    // Three bits per pixel is refused as a depth, just as a width of zero is refused above.
    EXPECT_FALSE(Bitmap::CreateIndexed(2, 2, 3, {}));
}

TEST(BitmapStretchTest, AnIndexedPictureStretchesWithItsExactColours) {
    auto bitmap = Bitmap::LoadFromMemory(indexedBmp);
    ASSERT_TRUE(bitmap);
    auto stretched = bitmap->Stretch(6, 4);
    ASSERT_TRUE(stretched);
    EXPECT_FALSE(stretched->IsDibSection());
    EXPECT_EQ(stretched->GetWidth(), 6);
    EXPECT_EQ(stretched->GetHeight(), 4);
    // Going from 2 x 2 to 6 x 4 turns each source pixel into a block 3 wide and 2 high. Point (4,
    // 1) comes from (4 / 3, 1 / 2) = (1, 0), which is red; a blended edge would fail.
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(stretched->GetPixel(x, y), bitmap->GetPixel(x / 3, y / 2)) << x << "," << y;
    }
    EXPECT_FALSE(bitmap->Stretch(0, 4));
}

TEST(BitmapStretchTest, CopyAndInvertTouchOnlyTheirRectangle) {
    auto target = Bitmap::CreateCompatible(4, 2);
    auto source = Bitmap::LoadFromMemory(indexedBmp)->Stretch(2, 2);
    ASSERT_TRUE(target && source);
    // Fills the right half of the target: its (3, 0) comes from source (1, 0), red, and its (2, 1)
    // from source (0, 1), green.
    target->CopyRect(2, 0, 2, 2, *source, 0, 0);
    EXPECT_EQ(target->GetPixel(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(target->GetPixel(2, 1), RGB(0, 255, 0));
    EXPECT_EQ(target->GetPixel(1, 0), RGB(0, 0, 0));
    // The arguments are x, y, width and height, so this covers x = 1 and 2 in the top row. Both
    // were black, one left from creation and one copied in, and both turn white.
    target->InvertRect(1, 0, 2, 1);
    EXPECT_EQ(target->GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(target->GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(target->GetPixel(2, 0), RGB(255, 255, 255));
    EXPECT_EQ(target->GetPixel(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(target->GetPixel(1, 1), RGB(0, 0, 0));
}

} // namespace
} // namespace TheTovrik::platform
