/*
 * Drives the open dialog without a server: FakeOpenImageServices supplies the stock and instance
 * rows and records the calls the dialog makes, in order. A test fills the rows, builds a dialog,
 * sends field events by id and reads back visible titles, colours, list texts and calls. Desktop
 * size, key state, modal loops and user settings are replaced for each test. The settings text
 * carries choices from one dialog to the next within a test, so a dialog is destroyed before its
 * stored values are read.
 */
#include "dialogs/OpenDialog.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "DialogPicture.h"
#include "OpenImageTestSupport.h"
#include "ServerBankTestFolder.h"
#include "controls/PopupEditorFactory.h"
#include "dialogs/OpenImageLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueWidget.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/ModalLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeOpenImageServices;

class OpenDialogEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// The framework owns the environment and starts the application before the first test runs.
[[maybe_unused]] ::testing::Environment* const openDialogEnvironment =
    ::testing::AddGlobalTestEnvironment(new OpenDialogEnvironment());

// Header of the dialog's section in the user settings text. A test appends value lines to it
// before it builds the dialog that reads them.
const std::string kOpenDialogKey = "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Open Dialog]\n";

// Read by TestKeys, a free function with no fixture to ask. TearDown clears it, so a held key does
// not carry over into the next test.
bool deleteHeld = false;
bool TestKeys(platform::UINT key) {
    return key == platform::VK_DELETE && deleteHeld;
}

// A window that plays an open popup editor of a list field.
class OpenPopup final : public platform::Window {};

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop is passed as a pointer to a member and the script below captures this, so
        // TearDown has to take both back before the fixture is destroyed.
        platform::SetDesktopRectForTesting(&screen_);
        platform::SetKeyStateReader(&TestKeys);
        // Every test starts from empty user settings; a stored scheme, sort or preferred list
        // would change what the dialog shows first.
        settings_.WriteUser("");
        // Each modal loop is only counted, which lets a test check how many boxes came up.
        platform::ModalLoop::SetScript([this](platform::Window&) { ++boxes_; });
    }
    void TearDown() override {
        platform::ModalLoop::SetScript(nullptr);
        platform::SetKeyStateReader(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
        deleteHeld = false;
    }

    // The id has to be one of the layout's, since the result is a reference.
    static BaseField& F(const OpenDialog& dialog, int32_t id) {
        BaseField* field = dialog.GetFieldList()->FindField(id);
        EXPECT_NE(field, nullptr) << id;
        return *field;
    }
    // Hidden buttons are skipped rather than returned as blanks, so the size of the result is the
    // number of visible buttons. Asking for 15 item buttons on a page with one instance gives one
    // title.
    static std::vector<std::string> Titles(const OpenDialog& dialog, int32_t first, int count) {
        std::vector<std::string> titles;
        for (int k = 0; k < count; ++k)
            if (BaseField& button = F(dialog, first + k); button.IsVisible())
                titles.push_back(button.GetTitle());
        return titles;
    }
    static void Press(OpenDialog& dialog, int32_t id) { dialog.OnFieldEvent(&F(dialog, id)); }
    // A value chosen in the list field's popup editor.
    static void Choose(OpenDialog& dialog, int32_t id, int32_t value) {
        // The value is set first, so the dialog finds it when the event arrives, and the popup is
        // the active widget meanwhile, as it would be with an open editor. It is taken out again
        // before it goes out of scope, or the field list would keep a pointer to a dead window.
        OpenPopup popup;
        F(dialog, id).SetIntValue(value);
        dialog.GetFieldList()->SetActiveWidget(&popup);
        Press(dialog, id);
        dialog.GetFieldList()->SetActiveWidget(nullptr);
    }
    static std::string ListText(const OpenDialog& dialog, int32_t id) {
        std::string text;
        // The cast is to a reference, so an id that is not a list field throws and fails the test.
        dynamic_cast<ListField&>(F(dialog, id)).GetListText(text);
        return text;
    }
    // Screens 1 to n of one category, each with the given instances on host "alpha".
    void FillQuotes(int instances) {
        services_.AddStock({{310, 1, "Quotes", 1}});
        std::vector<FakeOpenImageServices::Instance> rows;
        // Adding 100 keeps the descriptions at three digits, so sorting them as text gives the
        // order of the instances: "info 102" comes before "info 110", whereas "info 10" would come
        // before "info 2".
        for (int i = 1; i <= instances; ++i)
            rows.push_back({310, 1, i, "alpha", "info " + std::to_string(100 + i)});
        services_.AddInstances(rows);
    }

    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
    FakeOpenImageServices services_;
    int boxes_ = 0;
};

TEST_F(OpenDialogTest, WithoutStockImagesEveryCategoryStaysAndNothingCanBeCreated) {
    OpenDialog dialog(services_, nullptr);
    EXPECT_FALSE(dialog.IsCategoryListFiltered());
    EXPECT_EQ(dialog.GetGroups().size(), 17u);
    EXPECT_EQ(dialog.GetGroups()[1].text, "FRA/OIS");
    // Category values are bits, not positions: the second category is 2, and a screen in several
    // categories has their bits or-ed together.
    EXPECT_EQ(dialog.GetGroups()[1].value, 2);
    EXPECT_EQ(dialog.GetGroups().back().value, OpenDialog::kPreferredGroup);
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kCreateNew).IsEnabled());
    // Fifteen of the 17 categories fit the buttons. The remaining two need a second page, so
    // forward is visible and back is not.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstGroup, 15).size(), 15u);
    EXPECT_TRUE(F(dialog, OpenDialogLayout::kGroupForward).IsVisible());
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kGroupBack).IsVisible());

    // The name and server schemes build their groups from the rows, so without rows they have
    // none, unlike the fixed categories above.
    for (int32_t scheme : {1, 2}) {
        Choose(dialog, OpenDialogLayout::kOpenBy, scheme);
        EXPECT_EQ(dialog.GetCurrentSchemeIndex(), scheme);
        EXPECT_TRUE(dialog.GetGroups().empty());
        EXPECT_TRUE(Titles(dialog, OpenDialogLayout::kFirstGroup, 15).empty());
        EXPECT_FALSE(F(dialog, OpenDialogLayout::kCreateNew).IsEnabled());
    }
}

TEST_F(OpenDialogTest, CategoryFilterKeepsOnlyCategoriesWithScreensAndThePreferredList) {
    // The fourth value of a row holds the category bits: 8 | 16 puts Bonds into two categories,
    // and 4 | 1 puts Swaption into Options and Swaps.
    services_.AddStock({{310, 1, "Quotes", 1}, {311, 1, "Bonds", 8 | 16}, {312, 1, "Swaption", 4 | 1}});
    OpenDialog dialog(services_, nullptr);
    EXPECT_TRUE(dialog.IsCategoryListFiltered());
    // The category with bit 2 is gone because no screen has that bit. The preferred list stays
    // although it is empty; its value is the top bit of a 32-bit number, which reads as
    // -2147483648 when signed.
    EXPECT_EQ(ListText(dialog, OpenDialogLayout::kCategories),
              "Swaps=1|Options=4|Fixed Income=8|Foreign Exchange=16|My Preferred List=-2147483648");
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstGroup, 15),
              (std::vector<std::string>{"Swaps", "Options", "Fixed Income", "Foreign Exchange", "My Preferred List"}));
    // The first category is chosen, its screens sorted by name, the first screen selected.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstScreen, 30), (std::vector<std::string>{"Quotes", "Swaption"}));
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstGroup).GetTitleBackColor(), OpenDialog::kColorSelected);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstScreen).GetTitleBackColor(), OpenDialog::kColorSelected);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstScreen + 1).GetTitleBackColor(), OpenDialog::kColorNormal);
    EXPECT_TRUE(F(dialog, OpenDialogLayout::kCreateNew).IsEnabled());
    // The selected screen is not in the preferred list and the group is an ordinary category, so
    // the button offers to add it.
    EXPECT_EQ(F(dialog, OpenDialogLayout::kPreferred).GetTitle(), OpenDialog::kAddPreferred);
}

TEST_F(OpenDialogTest, TwoVersionsOfAScreenShowTheirVersionsAndInstanceCounts) {
    // Version 2 is entered before version 1, so the order found below comes from sorting and not
    // from the rows.
    services_.AddStock({{310, 2, "Quotes", 1}, {310, 1, "Quotes", 1}, {311, 1, "Bonds", 1}});
    services_.AddInstances({{310, 1, 1, "alpha"}, {310, 1, 2, "alpha"}, {310, 2, 3, "beta"}});
    OpenDialog dialog(services_, nullptr);
    // The version is shown only where a name has more than one, so Bonds has none. The number in
    // brackets counts the instances of that version, two for version 1 and one for version 2, and
    // is left out when there are none.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstScreen, 30),
              (std::vector<std::string>{"Bonds", "Quotes V:1 [2]", "Quotes V:2 [1]"}));
    // The name scheme groups by first character with counts.
    Choose(dialog, OpenDialogLayout::kOpenBy, 1);
    // These counts are of screens, with each version counted: the two Quotes rows give "Q [2]",
    // although they have three instances between them.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstGroup, 15), (std::vector<std::string>{"B [1]", "Q [2]"}));
}

TEST_F(OpenDialogTest, SortingByServerOrdersByHostThenInstance) {
    services_.AddStock({{310, 1, "Quotes", 1}});
    // Hosts, instances and descriptions are arranged so that each of the three sorts gives a
    // different order; a sort that did nothing would be noticed.
    services_.AddInstances({{310, 1, 7, "beta", "c"},
                            {310, 1, 3, "alpha", "b"},
                            {310, 1, 9, "alpha", "a"},
                            {310, 1, 1, "beta", "d"}});
    OpenDialog dialog(services_, nullptr);
    // By description first.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15),
              (std::vector<std::string>{" a:9 [a]", " a:3 [b]", " b:7 [c]", " b:1 [d]"}));
    // The host decides first and the number only within a host: 3 and 9 on alpha, then 1 and 7 on
    // beta.
    Choose(dialog, OpenDialogLayout::kSortBy, OpenDialog::kSortServer);
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15),
              (std::vector<std::string>{" a:3 [b]", " a:9 [a]", " b:1 [d]", " b:7 [c]"}));
    Choose(dialog, OpenDialogLayout::kSortBy, OpenDialog::kSortInstance);
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15),
              (std::vector<std::string>{" b:1 [d]", " a:3 [b]", " b:7 [c]", " a:9 [a]"}));
}

TEST_F(OpenDialogTest, SixteenInstancesMakeTwoPagesAndAnEmptiedPageStepsBack) {
    FillQuotes(16);
    OpenDialog dialog(services_, nullptr);
    // A page has 15 item buttons, so the sixteenth instance stands alone on the second page.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15).size(), 15u);
    EXPECT_TRUE(F(dialog, OpenDialogLayout::kItemForward).IsVisible());
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kItemBack).IsVisible());
    Press(dialog, OpenDialogLayout::kItemForward);
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15), (std::vector<std::string>{" a:16 [info 116]"}));
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kItemForward).IsVisible());
    EXPECT_TRUE(F(dialog, OpenDialogLayout::kItemBack).IsVisible());

    // The last instance ends on the server: the second page is empty and the first shows.
    ActiveImages& active = services_.host.GetActiveImages();
    // Rows count from zero, so DeleteRows(15, 1) takes the sixteenth. No method of the dialog is
    // called; it follows the change of the list by itself.
    active.BeginUpdate();
    active.DeleteRows(15, 1);
    active.EndUpdate();
    // Pages count from zero as well: the dialog was on page 1, which has no items left.
    EXPECT_EQ(dialog.GetCurrentScheme().GetItemPage(), 0);
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15).size(), 15u);
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kItemForward).IsVisible());
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kItemBack).IsVisible());
}

TEST_F(OpenDialogTest, ANameStartingWithAHighByteFormsItsOwnGroup) {
    // The first characters include bytes above 0x7F. Held in a signed char, 0xC9 would be -55 and
    // sort before 'Q', so the values and order below hold only if the byte is taken as unsigned.
    // The screen with the empty name has no first character and forms no group, which leaves three
    // groups for four screens.
    services_.AddStock({{310, 1, "Quotes", 1}, {311, 1, "\xC9tudes", 1}, {312, 1, "\xE9t\xE9", 1}, {313, 1, "", 1}});
    OpenDialog dialog(services_, nullptr);
    Choose(dialog, OpenDialogLayout::kOpenBy, 1);
    ASSERT_EQ(dialog.GetGroups().size(), 3u);
    EXPECT_EQ(dialog.GetGroups()[0].value, 'Q');
    EXPECT_EQ(dialog.GetGroups()[1].value, 0xC9);
    EXPECT_EQ(dialog.GetGroups()[2].value, 0xE9);
    Press(dialog, OpenDialogLayout::kFirstGroup + 2);
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstScreen, 30), (std::vector<std::string>{"\xE9t\xE9"}));
}

TEST_F(OpenDialogTest, CreateAsFollowsServerFlagsAndUserRights) {
    struct Case {
        int32_t flags;
        int32_t rights;
        const char* list;
    };
    // An entry without a number has its position as its value. In "Group|Public|Private" Private
    // is 2 by its place; once Public is left out it would be 1, so the text says "=2". The rows
    // also show that 0x1000 among the rights brings in Public and 0x0800 Private, while the flag
    // 0x2 leaves Public alone even with both rights.
    const Case cases[] = {
        {0, 0x1800, "Group|Public|Private"},
        {0, 0x1000, "Group|Public"},
        {0, 0x0800, "Group|Private=2"},
        {0, 0, "Group"},
        {0x2, 0x1800, "Public"},
    };
    for (const Case& c : cases) {
        // New services and a new dialog for each case, so no earlier list or choice can affect the
        // next one.
        FakeOpenImageServices services;
        services.AddStock({{310, 1, "Quotes", 1, -1, c.flags, c.rights}});
        OpenDialog dialog(services, nullptr);
        EXPECT_EQ(ListText(dialog, OpenDialogLayout::kCreateAs), c.list) << c.flags << " " << c.rights;
    }
    FakeOpenImageServices services;
    services.AddStock({{310, 1, "Quotes", 1}, {311, 1, "Bonds", 1}});
    OpenDialog dialog(services, nullptr);
    // The chosen entry stays while the list does not change.
    F(dialog, OpenDialogLayout::kCreateAs).SetIntValue(2);
    Press(dialog, OpenDialogLayout::kFirstScreen + 1);
    // Bonds sorts before Quotes, so the second button is screen 310.
    EXPECT_EQ(dialog.GetCurrentScheme().GetSubGroup(), 310);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kCreateAs).GetIntValue(), 2);
    // For a screen that is not in the stock list there are no rights to add entries, so only Group
    // is left.
    dialog.UpdateCreateAs(999, 1);
    EXPECT_EQ(ListText(dialog, OpenDialogLayout::kCreateAs), "Group");
}

TEST_F(OpenDialogTest, CreateAsPrivateHoldsForOneCreationInMultipleMode) {
    services_.AddStock({{310, 1, "Quotes", 1}});
    OpenDialog dialog(services_, nullptr);
    // Multiple mode keeps the dialog open after a creation, which allows a second one from the
    // same dialog.
    Choose(dialog, OpenDialogLayout::kMode, 1);
    F(dialog, OpenDialogLayout::kCreateAs).SetIntValue(2);
    Press(dialog, OpenDialogLayout::kCreateAs);
    // The code is not always the value in the list: Private has 2 for both, but Public, with the
    // value 1, gives the code 4 at the end of this test.
    EXPECT_EQ(dialog.GetCreateAsCode(), 2);
    Press(dialog, OpenDialogLayout::kCreateNew);
    Press(dialog, OpenDialogLayout::kCreateNew);
    // The last number is the visibility handed to OpenStockImage. The first creation uses the
    // chosen 2, and the second falls back to 0 although the test did not touch the list in
    // between.
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"open 310 1 2", "open 310 1 0"}));
    EXPECT_FALSE(dialog.IsEnded());
    F(dialog, OpenDialogLayout::kCreateAs).SetIntValue(1);
    Press(dialog, OpenDialogLayout::kCreateAs);
    EXPECT_EQ(dialog.GetCreateAsCode(), 4);
}

TEST_F(OpenDialogTest, InstanceLimitReachedDisablesCreateAndADoubleClickOnlySelects) {
    // The last value is the limit of instances: Quotes may be created with -1, while Rates is
    // allowed one and already has it.
    services_.AddStock({{310, 1, "Quotes", 1, -1}, {311, 1, "Rates", 1, 1}});
    services_.AddInstances({{311, 1, 4, "alpha"}});
    OpenDialog dialog(services_, nullptr);
    EXPECT_TRUE(F(dialog, OpenDialogLayout::kCreateNew).IsEnabled());
    // OnFieldButton returns false whether or not it opened something, so the recorded calls and
    // IsEnded are what tell the two double clicks apart.
    EXPECT_FALSE(dialog.OnFieldButton(&F(dialog, OpenDialogLayout::kFirstScreen + 1)));
    EXPECT_EQ(dialog.GetCurrentScheme().GetSubGroup(), 311);
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kCreateNew).IsEnabled());
    EXPECT_TRUE(services_.calls.empty());
    EXPECT_FALSE(dialog.IsEnded());
    // A double click on a screen that may be created opens it and, in single mode, closes.
    EXPECT_FALSE(dialog.OnFieldButton(&F(dialog, OpenDialogLayout::kFirstScreen)));
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"open 310 1 0"}));
    EXPECT_TRUE(dialog.IsEnded());
}

TEST_F(OpenDialogTest, OpenByNameMatchesAnAbbreviationEndingInTheHostInAnyCase) {
    // Installed so that pressing the field can bring up a real editor, which typeAndOpen then
    // looks for.
    PopupEditorFactory::Install();
    services_.AddStock({{310, 1, "Quotes", 1}});
    const std::string wanted = "6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21";
    // Both instances have the number 12, so the host has to decide: "ny" in the typed text fits
    // xNy7 but not xNz, with case ignored.
    services_.AddInstances({{310, 1, 12, "xNz", "", "", "0d4c7e22-1a3b-4c5d-8e6f-7a8b9c0d1e2f"},
                            {310, 1, 12, "xNy7", "", "", wanted}});
    const auto typeAndOpen = [&](OpenDialog& dialog, const char* text) {
        // The first press brings up the keyboard, and the second takes the text put into it. A
        // failed assertion leaves only this lambda, so the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        Press(dialog, OpenDialogLayout::kOpenByName);
        auto* keyboard = dynamic_cast<ValueWidget*>(dialog.GetFieldList()->GetActiveWidget());
        ASSERT_NE(keyboard, nullptr);
        keyboard->SetStringValue(text, 0, nullptr);
        Press(dialog, OpenDialogLayout::kOpenByName);
        dialog.GetFieldList()->CloseActiveWidget(false);
    };
    {
        OpenDialog dialog(services_, nullptr);
        ASSERT_NO_FATAL_FAILURE(typeAndOpen(dialog, "ny:12"));
        EXPECT_EQ(services_.calls, (std::vector<std::string>{"activate " + wanted}));
        EXPECT_TRUE(dialog.IsEnded());
    }
    services_.calls.clear();
    // Makes the fake refuse the activation, which leads to the message instead of the end of the
    // dialog.
    services_.activateResult = false;
    OpenDialog dialog(services_, nullptr);
    // The number alone finds neither instance, so the dialog asks for the zero guid. The refusal
    // brings up one box that repeats the typed text, and the dialog stays open for another try.
    ASSERT_NO_FATAL_FAILURE(typeAndOpen(dialog, "12"));
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"activate 00000000-0000-0000-0000-000000000000"}));
    EXPECT_EQ(dialog.GetMessageText(), "Can not Find Image  12 ");
    EXPECT_EQ(boxes_, 1);
    EXPECT_FALSE(dialog.IsEnded());
}

TEST_F(OpenDialogTest, InstanceClicksBringUpDeleteOrPreview) {
    const std::string first = "6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21";
    services_.AddStock({{310, 1, "Quotes", 1}});
    services_.AddInstances({{310, 1, 1, "alpha", "a", "trader", first}, {310, 1, 2, "alpha", "b", "someone"}});
    {
        OpenDialog dialog(services_, nullptr);
        // The user of an instance stands in round brackets after the description; for the instance
        // of trader a plus sign takes the place of the name.
        EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15), (std::vector<std::string>{" a:1 [a] (+)", " a:2 [b] (someone)"}));
        Press(dialog, OpenDialogLayout::kFirstItem);
        EXPECT_EQ(services_.calls, (std::vector<std::string>{"activate " + first}));
        EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstItem).GetTitleBackColor(), OpenDialog::kColorSelected);
        EXPECT_TRUE(dialog.IsEnded());
    }
    services_.calls.clear();
    {
        OpenDialog dialog(services_, nullptr);
        // The key is held just for this press, which turns the same click that activated the image
        // above into a delete. The dialog ends either way.
        deleteHeld = true;
        Press(dialog, OpenDialogLayout::kFirstItem);
        deleteHeld = false;
        EXPECT_EQ(services_.calls, (std::vector<std::string>{"delete " + first}));
        EXPECT_TRUE(dialog.IsEnded());
    }
    services_.calls.clear();
    OpenDialog dialog(services_, nullptr);
    std::vector<std::string> previews;
    // Takes the place of the preview window and notes what it would have been opened with: screen,
    // version and image.
    dialog.SetPreviewRunner([&](int sid, int version, const GuidString& image) {
        previews.push_back(std::to_string(sid) + " " + std::to_string(version) + " " + image.GetText());
    });
    // The switch is set first and then reported by its event, as a real click on it would do.
    F(dialog, OpenDialogLayout::kPreview).SetIntValue(1);
    Press(dialog, OpenDialogLayout::kPreview);
    Press(dialog, OpenDialogLayout::kFirstItem);
    EXPECT_EQ(previews, (std::vector<std::string>{"310 1 " + first}));
    // The switch holds for one instance click. It has gone back to 0, and the click neither
    // activated the image nor ended the dialog.
    EXPECT_EQ(F(dialog, OpenDialogLayout::kPreview).GetIntValue(), 0);
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_TRUE(services_.calls.empty());
    // A click afterwards opens again.
    Press(dialog, OpenDialogLayout::kFirstItem);
    EXPECT_EQ(services_.calls.size(), 1u);
}

TEST_F(OpenDialogTest, PreferredListKeepsOneEntryPerScreenAndRemovesOnlyInItsGroup) {
    services_.AddStock({{310, 1, "Quotes", 1}, {311, 1, "Bonds", 1}});
    {
        OpenDialog dialog(services_, nullptr);
        // The buttons are sorted by name, so Quotes is the second one although it is the first
        // row.
        Press(dialog, OpenDialogLayout::kFirstScreen + 1);
        Press(dialog, OpenDialogLayout::kPreferred);
        // In an ordinary category the button only adds: the second press finds 310 in the list and
        // leaves it there once.
        Press(dialog, OpenDialogLayout::kPreferred);
        Press(dialog, OpenDialogLayout::kFirstScreen);
        Press(dialog, OpenDialogLayout::kPreferred);
        // The list keeps the order in which screens were added, 310 before 311, while the column
        // further down shows them sorted by name.
        EXPECT_EQ(dialog.GetPreferredList(), (std::vector<OpenDialog::SIDKey>{{310, 1}, {311, 1}}));
        // The preferred group is the last category.
        Press(dialog, OpenDialogLayout::kFirstGroup + 1);
        EXPECT_EQ(dialog.GetCurrentScheme().GetGroup(), OpenDialog::kPreferredGroup);
        EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstScreen, 30), (std::vector<std::string>{"Bonds", "Quotes"}));
        EXPECT_EQ(F(dialog, OpenDialogLayout::kPreferred).GetTitle(), OpenDialog::kRemovePreferred);
        // Inside the preferred group the same button removes the selected screen, here Quotes, and
        // the column is filled again at once.
        Press(dialog, OpenDialogLayout::kFirstScreen + 1);
        Press(dialog, OpenDialogLayout::kPreferred);
        EXPECT_EQ(dialog.GetPreferredList(), (std::vector<OpenDialog::SIDKey>{{311, 1}}));
        EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstScreen, 30), (std::vector<std::string>{"Bonds"}));
    }
    // Checked after the dialog is gone. The text puts the version before the screen, so the key
    // {311, 1} is stored as "1,311|".
    EXPECT_NE(settings_.UserText().find("\"My List\"=\"1,311|\""), std::string::npos) << settings_.UserText();
}

TEST_F(OpenDialogTest, MyListTextKeepsOnlyEntriesEndedByABar) {
    // An entry counts only once its bar is reached, so "1,310" at the end is dropped. The text has
    // the version first and the key the screen first, which turns "2,1044" into {1044, 2}.
    EXPECT_EQ(OpenDialog::ParsePreferredList("2,1044|1,310"), (std::vector<OpenDialog::SIDKey>{{1044, 2}}));
    EXPECT_EQ(OpenDialog::ParsePreferredList("2,1044|1,310|"),
              (std::vector<OpenDialog::SIDKey>{{1044, 2}, {310, 1}}));
    // Without a comma the whole entry is the screen and the version is 0; a version that is not a
    // number also reads as 0.
    EXPECT_EQ(OpenDialog::ParsePreferredList("77|x,5|"), (std::vector<OpenDialog::SIDKey>{{77, 0}, {5, 0}}));
    EXPECT_EQ(OpenDialog::FormatPreferredList({{1044, 2}, {310, 1}}), "2,1044|1,310|");
}

TEST_F(OpenDialogTest, ChoicesAreStoredPerSchemeAndComeBack) {
    settings_.WriteUser(kOpenDialogKey + "\"My List\"=\"1,311|\"\n");
    services_.AddStock({{310, 1, "Quotes", 1}, {311, 1, "Bonds", 1}, {320, 1, "Rates", 4}});
    {
        OpenDialog dialog(services_, nullptr);
        EXPECT_EQ(dialog.GetPreferredList(), (std::vector<OpenDialog::SIDKey>{{311, 1}}));
        // The categories in use are 1 and 4, followed by the preferred list, so the second button
        // is the category 4 with Rates as its only screen.
        Press(dialog, OpenDialogLayout::kFirstGroup + 1);
        Choose(dialog, OpenDialogLayout::kSortBy, OpenDialog::kSortInstance);
        Choose(dialog, OpenDialogLayout::kMode, 1);
        // The scheme is changed last, so the sort chosen above belongs to the category scheme
        // while the name scheme becomes the default.
        Choose(dialog, OpenDialogLayout::kOpenBy, 1);
    }
    const std::string text = settings_.UserText();
    EXPECT_NE(text.find("\"Default Scheme\"=dword:00000001"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Open Multiple\"=dword:00000001"), std::string::npos) << text;
    // The stored numbers are hexadecimal: 0x140 is 320, the screen Rates, and the item sort 4 is
    // the chosen kSortInstance. The values are searched for as one block, so their order in the
    // section matters too.
    EXPECT_NE(text.find("[Software\\TheTOVRIK\\MorvelantDesktop\\Open Dialog\\Category Scheme]\n\"Group\"=dword:00000004\n"
                        "\"SubGroup\"=dword:00000140\n\"SubGroupVersion\"=dword:00000001\n\"SubGroup Sort\"=dword:00000000\n"
                        "\"Item Sort\"=dword:00000004"),
              std::string::npos)
        << text;
    OpenDialog dialog(services_, nullptr);
    EXPECT_EQ(dialog.GetCurrentSchemeIndex(), 1);
    EXPECT_TRUE(dialog.IsOpenMultiple());
    // The new dialog starts in the name scheme, and going back to the category scheme brings up
    // that scheme's own group, screen and sort.
    Choose(dialog, OpenDialogLayout::kOpenBy, 0);
    EXPECT_EQ(dialog.GetCurrentScheme().GetGroup(), 4);
    EXPECT_EQ(dialog.GetCurrentScheme().GetSubGroup(), 320);
    EXPECT_EQ(dialog.GetCurrentScheme().GetItemSort(), OpenDialog::kSortInstance);
}

TEST_F(OpenDialogTest, ServerSchemeGroupsTheInstancesByHost) {
    services_.AddStock({{310, 1, "Quotes", 1}, {311, 1, "Bonds", 1}});
    services_.AddInstances({{310, 1, 5, "beta"}, {311, 1, 2, "alpha"}, {310, 1, 1, "alpha"}, {999, 1, 3, "alpha"}});
    OpenDialog dialog(services_, nullptr);
    Choose(dialog, OpenDialogLayout::kOpenBy, 2);
    // The count of a host includes screen 999, which is not in the stock list: alpha has the
    // instances 2, 1 and 3, but only two of them get a button below.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstGroup, 15), (std::vector<std::string>{"alpha [3]", "beta [1]"}));
    // This scheme goes from the host straight to the instances. The screen column stays empty, and
    // creating and the preferred list are disabled further down.
    EXPECT_TRUE(Titles(dialog, OpenDialogLayout::kFirstScreen, 30).empty());
    // Sorted by instance; the screen not in the stock list is left out.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15), (std::vector<std::string>{"Quotes a:1", "Bonds a:2"}));
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kCreateNew).IsEnabled());
    EXPECT_FALSE(F(dialog, OpenDialogLayout::kPreferred).IsEnabled());
    Press(dialog, OpenDialogLayout::kFirstGroup + 1);
    // The titles begin with the screen's name here, as instances of different screens share the
    // column; under a chosen category screen they begin with a blank instead.
    EXPECT_EQ(Titles(dialog, OpenDialogLayout::kFirstItem, 15), (std::vector<std::string>{"Quotes b:5"}));
}

// The frame of the group column names what the scheme groups by.
TEST_F(OpenDialogTest, TheGroupColumnIsCaptionedByTheScheme) {
    services_.AddStock({{310, 1, "Quotes", 1}});
    services_.AddInstances({{310, 1, 1, "ldn-prod-01", "EUR desk"}, {310, 1, 2, "nyc-prod-02", "USD desk"}});
    OpenDialog dialog(services_, nullptr);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kGroupFrame).GetTitle(), "Category");
    Choose(dialog, OpenDialogLayout::kOpenBy, 1);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kGroupFrame).GetTitle(), "Name");
    Choose(dialog, OpenDialogLayout::kOpenBy, 2);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kGroupFrame).GetTitle(), "Server");
    // Painted while the server scheme is current, since the reference picture shows that scheme.
    auto picture = testing::PaintedDialog(dialog, 920, 560);
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/open-dialog-server-scheme.png"));
    // Going back shows that the caption follows every change of scheme and is not just set on
    // leaving the first.
    Choose(dialog, OpenDialogLayout::kOpenBy, 0);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kGroupFrame).GetTitle(), "Category");
}

TEST_F(OpenDialogTest, InstancesShowWhereTheyAreOpen) {
    const std::string here = "6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21";
    const std::string used = "0d4c7e22-1a3b-4c5d-8e6f-7a8b9c0d1e2f";
    const std::string recovering = "1d4c7e22-1a3b-4c5d-8e6f-7a8b9c0d1e2f";
    // The first guid counts as shown on the current tab and the second as used by some view; the
    // dialog asks for both by guid.
    services_.shownHere.insert(here);
    services_.used.insert(used);
    services_.AddStock({{310, 1, "Quotes", 1}});
    // The 1 at the end of the third row marks it as recovering. The fourth row is in neither set
    // and has no such mark, so it keeps the normal colour.
    services_.AddInstances({{310, 1, 1, "alpha", "a", "", here},
                            {310, 1, 2, "alpha", "b", "", used},
                            {310, 1, 3, "alpha", "c", "", recovering, 1},
                            {310, 1, 4, "alpha", "d"}});
    OpenDialog dialog(services_, nullptr);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstItem).GetTitleBackColor(), OpenDialog::kColorSelected);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstItem + 1).GetTitleBackColor(), OpenDialog::kColorUsed);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstItem + 2).GetTitleBackColor(), OpenDialog::kColorRecovery);
    EXPECT_EQ(F(dialog, OpenDialogLayout::kFirstItem + 3).GetTitleBackColor(), OpenDialog::kColorNormal);
}

TEST_F(OpenDialogTest, ClearedListsEmptyTheColumnsAndDisableTheButtons) {
    FillQuotes(2);
    OpenDialog dialog(services_, nullptr);
    ASSERT_EQ(dialog.GetItems().size(), 2u);
    // Only the stock list is cleared and the two instance rows remain. The items still go, because
    // they are listed under a chosen screen and there is none any more.
    services_.host.GetStockImages().ClearRows();
    EXPECT_TRUE(dialog.GetSubGroups().empty());
    EXPECT_TRUE(dialog.GetItems().empty());
    for (int32_t id : {OpenDialogLayout::kCreateNew, OpenDialogLayout::kOpenByName, OpenDialogLayout::kPreferred})
        EXPECT_FALSE(F(dialog, id).IsEnabled()) << id;
}

TEST_F(OpenDialogTest, ButtonsEndTheDialog) {
    OpenDialog dialog(services_, nullptr);
    Press(dialog, OpenDialogLayout::kOtherDocument);
    EXPECT_EQ(dialog.GetResult(), OpenDialog::kOtherDocumentResult);
    // A second dialog is needed, because the first has already ended with its own result.
    OpenDialog cancelled(services_, nullptr);
    Press(cancelled, OpenDialogLayout::kCancel);
    EXPECT_EQ(cancelled.GetResult(), 2);
}

TEST_F(OpenDialogTest, PictureOfTheDialogWithAFixtureList) {
    // Quotes and Swap Curve have bit 1 and so share the first category, the one shown at the
    // start. The other rows add category buttons for 8 and 16, and the 4096 of Swap Curve adds one
    // more.
    services_.AddStock({{310, 1, "Quotes", 1},
                         {311, 1, "Bond Monitor", 8},
                         {312, 1, "FX Spot", 16},
                         {312, 2, "FX Spot", 16},
                         {313, 1, "Swap Curve", 1 | 4096}});
    services_.shownHere.insert("6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21");
    // The four instances of Quotes differ in what the picture has to show: one open on the current
    // tab, one plain, one with another user's name and one recovering.
    services_.AddInstances({{310, 1, 1, "ldn-prod-01", "EUR desk", "trader", "6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21"},
                            {310, 1, 2, "ldn-prod-01", "GBP desk"},
                            {310, 1, 7, "nyc-prod-02", "USD desk", "jsmith"},
                            {310, 1, 8, "nyc-prod-02", "CAD desk", "", "", 1}});
    OpenDialog dialog(services_, nullptr);
    auto picture = testing::PaintedDialog(dialog, 920, 560);
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/open-dialog.png"));
}

} // namespace
} // namespace TheTovrik
