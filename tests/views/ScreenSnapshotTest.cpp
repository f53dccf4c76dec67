/*
 * Checks the picture made of selected image frames, from arithmetic to pixels. The layout is
 * tested on plain numbers, then real windows are rendered and single pixels are compared, and last
 * the container that supplies the views is tested for order, removal and stacking. A finished
 * picture goes to the caller's pointer if one was given; otherwise the snapshot keeps it until it
 * is taken. The logo is built in memory and registered before the tests run.
 */
#include "../common/ReferencePicture.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowStacking.h"
#include "views/BaseImageView.h"
#include "views/ScreenSnapshot.h"
#include "views/SelectionItemViewContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace TheTovrik::testing {
namespace {

using platform::RECT;
using platform::SIZE;

// Has to agree with the name "#9134" in the registration below, or the logo is not found.
constexpr int kLogoId = 9134;

// A 60 x 40 logo of one colour, as a 24-bit BMP file.
const std::vector<uint8_t>& LogoFile() {
    // Built on first use and kept until the program ends. The registration below runs during
    // static initialisation, and a function-local static is ready whenever it is called.
    static const std::vector<uint8_t> file = [] {
        const int width = 60;
        const int height = 40;
        // A row takes 60 * 3 = 180 bytes. BMP rows must fill whole groups of four bytes, which 180
        // does, so no padding is written; another width may need it.
        const uint32_t pixels = width * 3 * height;
        std::vector<uint8_t> bytes;
        // Writes the lowest byte first, as BMP requires: put(24, 2) gives 0x18, 0x00.
        auto put = [&](uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        };
        bytes.push_back('B');
        bytes.push_back('M');
        // The pixels begin after 54 bytes, a 14-byte file header and a 40-byte info header. With
        // 60 * 3 * 40 = 7200 bytes of pixels the file size is 7254.
        put(54 + pixels, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(width, 4);
        put(height, 4);
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(pixels, 4);
        put(2835, 4);
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        // BMP stores blue, green, red, so these bytes are the colour (0xC0, 0x80, 0x20) that the
        // render test looks for.
        for (uint32_t i = 0; i < pixels / 3; ++i) {
            bytes.push_back(0x20);
            bytes.push_back(0x80);
            bytes.push_back(0xC0);
        }
        return bytes;
    }();
    return file;
}

const platform::BitmapResourceRegistration logo("#9134", LogoFile());

class TitledView final : public BaseImageView {
public:
    explicit TitledView(std::string title) : title_(std::move(title)) {}
    // The title given here becomes the name of the view's selection item.
    std::string GetTitle() override { return title_; }

private:
    std::string title_;
};

// Two image frames side by side on a desk, 500 and 300 pixels wide with a gap of 20, each with a
// title bar of 20 above its view.
class ScreenSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.Create(nullptr, RECT{0, 0, 1000, 600}, "desk", true));
        ASSERT_TRUE(leftFrame.Create(&desk, RECT{100, 50, 600, 450}, "left", true));
        ASSERT_TRUE(rightFrame.Create(&desk, RECT{620, 50, 920, 450}, "right", true));
        ASSERT_TRUE(left.Create(&leftFrame, RECT{0, 20, 500, 400}, "left view", true));
        ASSERT_TRUE(right.Create(&rightFrame, RECT{0, 20, 300, 400}, "right view", true));
    }
    static platform::COLORREF Color(int index) { return ColorManager::Instance().GetColor(index); }

    platform::Window desk;
    platform::Window leftFrame;
    platform::Window rightFrame;
    TitledView left{"Left"};
    TitledView right{"Right"};
};

// First case: the frames cover 820 x 400, the header is 60 + 270 = 330 wide and 40 + 10 = 50 high,
// and the caption strip adds 20, so the height is 400 + 20 + 50 = 470. The offset moves the left
// edge from 100 to 0 and the top from 50 to 70. In the second case the header of 100 + 270 = 370
// is wider than the frames and sets the width.
TEST(ScreenSnapshotLayout, PictureSizeAndPlacesFollowTheFramesTheCaptionAndTheLogo) {
    struct Case {
        const char* what;
        RECT bounds;
        SIZE logo;
        bool caption;
        SIZE picture;
        SIZE header;
        platform::POINT offset;
    };
    const Case cases[] = {
        {"frames with a gap and a logo", {100, 50, 920, 450}, {60, 40}, true, {820, 470}, {330, 50}, {-100, 20}},
        {"a logo wider than the frames", {0, 0, 200, 100}, {100, 30}, true, {370, 160}, {370, 40}, {0, 60}},
        {"no logo: no header", {0, 0, 200, 100}, {0, 0}, true, {200, 120}, {0, 0}, {0, 20}},
        {"no caption: neither strip nor header", {10, 10, 210, 110}, {60, 40}, false, {200, 100}, {0, 0}, {-10, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenSnapshot::Layout layout = ScreenSnapshot::ComputeLayout(c.bounds, c.logo, c.caption);
        EXPECT_EQ(layout.picture, c.picture);
        EXPECT_EQ(layout.header, c.header);
        EXPECT_EQ(layout.offset.x, c.offset.x);
        EXPECT_EQ(layout.offset.y, c.offset.y);
    }
}

TEST_F(ScreenSnapshotTest, TwoFramesWithAGapUnderTheCaptionAndTheLogo) {
    SelectionItemViewContainer selection({&left, &right}, true);
    std::unique_ptr<platform::Bitmap> target;
    ScreenSnapshot snapshot(&target, selection);
    snapshot.SetHeaderText("Desk %s", "NoSuchValue");
    // The value comes out empty for this name, and the rest of the text is kept.
    EXPECT_EQ(snapshot.GetCaption(), "Desk ");
    ASSERT_TRUE(snapshot.Render(false, "Notice", "1.0", kLogoId));
    ASSERT_NE(target, nullptr);
    // Saved before the pixels are checked, so the picture can be looked at when one of them
    // differs.
    target->SaveAsPng(PictureOutputPath("screen-snapshot.png"));
    EXPECT_EQ(snapshot.GetBitmap(), nullptr) << "one owner: the target";
    EXPECT_EQ(target->GetWidth(), 820);
    EXPECT_EQ(target->GetHeight(), 400 + 20 + 50);
    // The frames' borders at x 0 and 520, 70 down; the gap between them keeps the background.
    const platform::COLORREF black = platform::RGB(0, 0, 0);
    EXPECT_EQ(target->GetPixel(0, 200), black);
    EXPECT_EQ(target->GetPixel(520, 200), black);
    // x 510 lies between the left frame's end at 500 and the right frame's start at 520.
    EXPECT_EQ(target->GetPixel(510, 200), Color(ScreenSnapshot::kBackgroundColor));
    EXPECT_EQ(target->GetPixel(300, 70), black);
    EXPECT_EQ(target->GetPixel(480, 80), Color(ScreenSnapshot::kHeadingBackColor)) << "title bar";
    EXPECT_EQ(target->GetPixel(810, 10), Color(ScreenSnapshot::kCaptionBackColor)) << "caption strip";
    EXPECT_EQ(target->GetPixel(5, 25), platform::RGB(0xC0, 0x80, 0x20)) << "logo";
    // The header band runs from y 20 to 70 but is only 330 wide, so this point is still
    // background.
    EXPECT_EQ(target->GetPixel(700, 60), Color(ScreenSnapshot::kBackgroundColor)) << "beside the header";
}

TEST_F(ScreenSnapshotTest, NothingSelectedMakesNoPicture) {
    // The false marks both views as not selected, so the snapshot receives none of them although
    // the container holds two.
    SelectionItemViewContainer selection({&left, &right}, false);
    std::unique_ptr<platform::Bitmap> target;
    ScreenSnapshot snapshot(&target, selection);
    EXPECT_TRUE(snapshot.GetViews().empty());
    EXPECT_FALSE(snapshot.Render(true, "Notice", "1.0", kLogoId));
    EXPECT_EQ(snapshot.GetBitmap(), nullptr);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(selection.GetBoundingRect(true), (RECT{0, 0, 0, 0}));
}

TEST_F(ScreenSnapshotTest, KeptPictureWithoutACaptionHasNoHeader) {
    // Without a target the picture stays in the snapshot. TakeBitmap hands it over and leaves null
    // behind.
    ScreenSnapshot snapshot(nullptr, &right);
    ASSERT_TRUE(snapshot.Render(true, "Notice", "1.0", kLogoId));
    ASSERT_NE(snapshot.GetBitmap(), nullptr);
    // The size is that of the whole frame, title bar included. The logo is passed but takes no
    // room, because no caption was set.
    EXPECT_EQ(snapshot.GetBitmap()->GetWidth(), 300);
    EXPECT_EQ(snapshot.GetBitmap()->GetHeight(), 400);
    EXPECT_NE(snapshot.TakeBitmap(), nullptr);
    EXPECT_EQ(snapshot.GetBitmap(), nullptr);
}

TEST_F(ScreenSnapshotTest, SelectionKeepsOrderDropsByMarkAndSortsByStacking) {
    // This view gets no window; the container only needs it as a pointer to store and find.
    TitledView middle{"Middle"};
    SelectionItemViewContainer selection;
    selection.Add(std::make_unique<SelectionItemView>(&right, false));
    selection.Add(std::make_unique<SelectionItemView>(&left, true));
    selection.Add(std::make_unique<SelectionItemView>(&middle, false));
    EXPECT_EQ(selection.GetItems()[1]->name, "Left");
    EXPECT_EQ(selection.FindView(&middle), selection.GetItems().begin() + 2);

    SelectionItemViewContainer copy;
    copy.Assign(selection);
    // Drops the items marked false, here "Right" and "Middle", and leaves the single marked one.
    copy.RemoveItemsWithFlag(false);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.GetItems()[0]->data, &left);
    // On the screen: from the desk's client area.
    const platform::POINT o = desk.ClientToScreen(platform::POINT{0, 0});
    // With false the view itself is measured, from y 50 + 20 = 70; with true it is the frame
    // around it, from y 50.
    EXPECT_EQ(copy.GetBoundingRect(false), (RECT{o.x + 100, o.y + 70, o.x + 600, o.y + 450}));
    EXPECT_EQ(copy.GetBoundingRect(true), (RECT{o.x + 100, o.y + 50, o.x + 600, o.y + 450}));

    // The right view is passed first, so finding the left one in front after sorting shows that
    // stacking decides, not the order of insertion.
    SelectionItemViewContainer both({&right, &left}, true);
    both.SortByZOrder(true);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.GetItems()[0]->data, &left) << "the frame made first lies underneath";
    platform::RaiseChildWindow(leftFrame);
    // The order is not kept up to date by itself: after raising a frame the container has to be
    // sorted again. True puts the lowest frame first, false the topmost.
    both.SortByZOrder(true);
    EXPECT_EQ(both.GetItems()[0]->data, &right);
    both.SortByZOrder(false);
    EXPECT_EQ(both.GetItems()[0]->data, &left);
}

} // namespace
} // namespace TheTovrik::testing
