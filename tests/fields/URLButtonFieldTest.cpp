/*
 * Checks a button field that acts as a link: how its title splits into captions, which addresses a
 * click passes on, what a double click does and how it looks when painted. The fixture swaps the
 * program-wide web opener for one that only records addresses, so no browser starts and a test can
 * compare what arrived. Clicks go in through the FieldList and come out at three places: the
 * recorder, the button's change flags and the fake container. The paint tests use a list without a
 * container and compare the result with stored pictures.
 */
#include "../common/ReferencePicture.h"
#include "FieldTestSupport.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/URLButtonField.h"
#include "platform/gui/DesktopOpener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeContainer;

class URLButtonFieldTest : public ::testing::Test {
protected:
    URLButtonFieldTest() {
        list.SetContainer(&container);
        platform::SetWebOpenerForTesting([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    // The recorder captures this, so it has to be replaced before the fixture goes. Otherwise a
    // later click would write into a vector that no longer exists.
    ~URLButtonFieldTest() override { platform::SetWebOpenerForTesting({}); }

    FakeContainer container;
    FieldList list{1};
    std::vector<std::string> opened;
};

TEST_F(URLButtonFieldTest, ANewButtonShowsTheDefaultFace) {
    // The button joins the list given to its constructor, and the tests leave it there without
    // deleting it.
    auto* button = new URLButtonField(5, &list);
    EXPECT_EQ(button->GetType(), FT_URLBUTTON);
    EXPECT_EQ(button->GetTitle(), "%quorbinet");
    EXPECT_TRUE(button->GetCaptionLines().empty());
    int width = 0;
    int height = 0;
    button->GetBitmapSize(width, height);
    EXPECT_EQ(width, 20) << "no picture \"quorbinet\"";
    EXPECT_EQ(height, 20);
    EXPECT_EQ(button->GetTitleForeColor(), 31);
    // The mask looks at one style bit alone, so other bits may be set without failing the test.
    EXPECT_EQ(button->GetFontStyle() & 2, 2);
    EXPECT_EQ(button->GetRect(), (platform::RECT{0, 0, 100, 25}));
    EXPECT_TRUE(button->GetChangeFlags().IsEmpty());

    // The title is split at the tilde: "Docs" becomes the caption, and "Manual" becomes the second
    // caption with a colon and a blank put before it.
    EXPECT_TRUE(button->SetTitle("Docs~Manual"));
    ASSERT_EQ(button->GetCaptionLines().size(), 1u);
    EXPECT_EQ(button->GetCaptionLines()[0], "Docs");
    EXPECT_EQ(button->GetSecondCaptionLines(), (std::vector<std::string>{": Manual"}));
    // This list text leaves the button with an empty title, unlike a new button, which starts with
    // a default one.
    button->SetListText("=0");
    EXPECT_EQ(button->GetTitle(), "");
}

struct AddressCase {
    const char* address;
    bool opens;
};

// Taking both bases gives each address a fixture of its own, so the recorder starts empty for each
// case.
class URLButtonAddressTest : public URLButtonFieldTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(URLButtonAddressTest, OnlyWebAddressesReachTheOpener) {
    const AddressCase& c = GetParam();
    auto* button = new URLButtonField(5, &list);
    // The tooltip is where the button keeps its address. The flags are cleared after setting it,
    // so F_VALUE can only come from the click.
    button->SetToolTip(c.address);
    button->GetChangeFlags().Clear();
    ASSERT_TRUE(list.ActivateField(button));
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    // Opened or refused, the click is reported.
    EXPECT_TRUE(button->GetChangeFlags().Test(FieldFlags::F_VALUE));
    ASSERT_FALSE(container.events.empty());
    EXPECT_EQ(container.events.front(), button);
}

INSTANTIATE_TEST_SUITE_P(Addresses, URLButtonAddressTest,
                         ::testing::Values(AddressCase{"https://example.com/quotes?id=7", true},
                                           AddressCase{"http://intranet.local/desk", true},
                                           AddressCase{"HTTPS://EXAMPLE.COM/", true},
                                           AddressCase{"file:///etc/passwd", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{"quotes/page.html", false},
                                           AddressCase{"//example.com/x", false},
                                           AddressCase{"https:///nohost", false},
                                           AddressCase{"", false}));

TEST_F(URLButtonFieldTest, ADoubleClickMarksAndReportsButOpensNothing) {
    auto* button = new URLButtonField(5, &list);
    button->SetToolTip("https://example.com/");
    button->GetChangeFlags().Clear();
    // The point 10, 10 lies inside the default rectangle of 100 by 25. No release is sent, so the
    // button is still the pressed field when the double click comes.
    list.OnMouseDown(0, 10, 10, nullptr);
    EXPECT_EQ(list.GetPressedField(), button);
    EXPECT_TRUE(list.OnDoubleClick(0, 10, 10));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(button->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // The double click is looked for in the container's buttons, whereas the single click in the
    // address test is looked for in its events.
    EXPECT_EQ(container.buttons, (std::vector<BaseField*>{button}));
}

// One picture covers four states: a split title, a plain title, a disabled button and one with no
// title. The rectangles reach to 270 by 70 and so fit the canvas of 280 by 80 without touching
// each other.
TEST(URLButtonPaintTest, LinksShowTheirItemsUnderlinedInTheSelectionColour) {
    FieldList list(1);
    auto* docs = new URLButtonField(1, &list);
    docs->SetTitle("Docs~Manual");
    docs->SetRect(10, 10, 150, 25);
    auto* plain = new URLButtonField(2, &list);
    plain->SetTitle("Rates");
    plain->SetRect(170, 10, 100, 25);
    auto* off = new URLButtonField(3, &list);
    off->SetTitle("Closed");
    off->SetRect(10, 45, 100, 25);
    off->SetEnabled(false);
    auto* bare = new URLButtonField(4, &list);
    bare->SetListText("=0");
    bare->SetRect(170, 45, 100, 25);
    EXPECT_TRUE(testing::MatchesReferencePicture(*testing::PaintList(list, 280, 80), "gui/url-buttons.png"));
}

TEST(URLButtonPaintTest, ANewLinkShowsTheGlobe) {
    FieldList list(1);
    auto* link = new URLButtonField(1, &list);
    // No title is set here, so the picture shows the face a button has straight from its
    // constructor.
    link->SetRect(10, 10, 100, 25);
    EXPECT_TRUE(testing::MatchesReferencePicture(*testing::PaintList(list, 120, 45), "gui/url-button-new.png"));
}

} // namespace
} // namespace TheTovrik
