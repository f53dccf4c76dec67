/*
 * Loads the three message box pictures by name through the bitmap resources and checks the size,
 * one stroke pixel and the grey corner of each, then frees the bitmap and loads it again to see
 * the same stroke.
 */
#include "dialogs/MessageBoxBitmaps.h"
#include "platform/gui/BitmapResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

// The pictures are drawn when first loaded; each load gives the same picture, strokes on the face.
TEST(MessageBoxBitmapsTest, ThePicturesLoadAsDrawnEveryTime) {
    // The names are registered before the first Load asks for them.
    MessageBoxBitmaps::Register();
    struct Case {
        const char* name;
        int x, y;
        platform::COLORREF stroke;
    } const cases[] = {
        {MessageBoxBitmaps::kOk, 13, 17, platform::RGB(0x00, 0x80, 0x00)},
        {MessageBoxBitmaps::kCancel, 16, 12, platform::RGB(0xC0, 0x00, 0x00)},
        {MessageBoxBitmaps::kClear, 18, 12, platform::RGB(0x00, 0x00, 0x80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<platform::Bitmap> first = platform::BitmapResources::Load(c.name);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetWidth(), 32);
        EXPECT_EQ(first->GetHeight(), 24);
        EXPECT_EQ(first->GetPixel(c.x, c.y), c.stroke);
        EXPECT_EQ(first->GetPixel(0, 0), platform::RGB(0xC0, 0xC0, 0xC0));
        // Freed before the second load, so the stroke checked afterwards belongs to a bitmap made
        // anew.
        first.reset();
        std::unique_ptr<platform::Bitmap> again = platform::BitmapResources::Load(c.name);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetPixel(c.x, c.y), c.stroke);
    }
}

} // namespace
} // namespace TheTovrik
