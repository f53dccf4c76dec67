/*
 * Clicks through the preferred currencies dialog and checks its lists, its two paged columns of
 * buttons and what reaches the shared lists. A test fills the shared lists first and then builds
 * the dialog, which edits lists of its own; OK writes them back and Cancel drops them. Expected
 * markets are read from the same KQMarket text by group number, so the tests work with positions
 * in a group instead of fixed market codes.
 */
#include "dialogs/PreferredCurrDialog.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "DialogPicture.h"
#include "dialogs/PreferenceLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/PreferredCurrencies.h"
#include "lists/StringMapping.h"
#include "util/KQMarket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {


class PreferredCurrDialogEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

[[maybe_unused]] ::testing::Environment* const preferredCurrDialogEnvironment =
    ::testing::AddGlobalTestEnvironment(new PreferredCurrDialogEnvironment());

// Parses the group's list text with StringMapping and returns the values in row order. Tests rely
// on that order, for example when they take general[20] as the 21st market.
std::vector<int32_t> Markets(int group) {
    const StringMapping mapping(KQMarket::GetListText(group).c_str());
    std::vector<int32_t> values;
    for (int row = 0; row < mapping.GetRowCount(); ++row)
        values.push_back(mapping.GetValue(row));
    return values;
}

class PreferredCurrDialogTest : public ::testing::Test {
protected:
    // The shared lists outlive a test. Emptying them on both sides keeps out what earlier code
    // left and leaves nothing for later tests.
    void SetUp() override { SetAll({}); }
    void TearDown() override { SetAll({}); }

    static void SetAll(const std::vector<int32_t>& list) {
        for (int i = 0; i < kPreferredCurrencyListCount; ++i)
            SetPreferredCurrencyList(list, i);
    }
    static std::vector<int32_t> Global(int group) {
        std::vector<int32_t> list;
        GetPreferredCurrencyList(group, list);
        return list;
    }
    static ButtonField& B(const PreferredCurrDialog& dialog, int32_t id) {
        auto* field = dynamic_cast<ButtonField*>(dialog.GetFieldList()->FindField(id));
        EXPECT_NE(field, nullptr) << id;
        return *field;
    }
    // A click as the user makes it: the button acts, then the dialog hears of it.
    static void Click(PreferredCurrDialog& dialog, int32_t id) {
        // A failed ASSERT_TRUE leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(dialog.GetFieldList()->ActivateField(&B(dialog, id))) << id;
    }
    static std::string Caption(const PreferredCurrDialog& dialog, int32_t id) {
        // Only the first caption line is compared, and a button without lines counts as an empty
        // caption.
        const auto& lines = B(dialog, id).GetCaptionLines();
        return lines.empty() ? "" : lines.front();
    }
};

TEST_F(PreferredCurrDialogTest, ANewUserSeesEveryGeneralMarketAndOkStoresNothing) {
    const std::vector<int32_t> general = Markets(0);
    // A column shows 20 buttons per page, so the checks on the Next buttons below hold only with
    // more than 20 markets.
    ASSERT_GT(general.size(), 20u);
    PreferredCurrDialog dialog;
    EXPECT_EQ(dialog.GetList(0), general);
    EXPECT_EQ(dialog.GetAvailableCount(), static_cast<int>(general.size()));
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredFirst + 19).IsVisible());
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredNext).IsVisible());
    EXPECT_FALSE(B(dialog, CurrencyLayout::kPreferredPrevious).IsVisible());
    EXPECT_TRUE(B(dialog, CurrencyLayout::kAvailableNext).IsVisible());
    // Nothing is selected yet, so there is nothing to add or remove.
    EXPECT_FALSE(B(dialog, CurrencyLayout::kAdd).IsEnabled());
    EXPECT_FALSE(B(dialog, CurrencyLayout::kRemove).IsEnabled());
    EXPECT_EQ(Caption(dialog, CurrencyLayout::kPreferredFirst), Caption(dialog, CurrencyLayout::kAvailableFirst));

    Click(dialog, CurrencyLayout::kOk);
    EXPECT_EQ(dialog.GetResult(), 1);
    // The dialog listed all general markets, yet the shared lists stay empty: the list shown for
    // want of a stored one is not saved as the user's choice.
    for (int i = 0; i < kPreferredCurrencyListCount; ++i)
        EXPECT_TRUE(Global(i).empty()) << i;
}

TEST_F(PreferredCurrDialogTest, TheTwentyFirstEntryMovesThePageAndRemovingItStepsBack) {
    const std::vector<int32_t> general = Markets(0);
    // Twenty entries fill exactly one page, so the preferred column has no Next button until one
    // more is added.
    const std::vector<int32_t> firstTwenty(general.begin(), general.begin() + 20);
    SetPreferredCurrencyList(firstTwenty, 0);
    PreferredCurrDialog dialog;
    EXPECT_EQ(dialog.GetList(0), firstTwenty);
    EXPECT_FALSE(B(dialog, CurrencyLayout::kPreferredNext).IsVisible());

    // Adding one already preferred does nothing.
    Click(dialog, CurrencyLayout::kAvailableFirst + 3);
    EXPECT_TRUE(B(dialog, CurrencyLayout::kAdd).IsEnabled());
    Click(dialog, CurrencyLayout::kAdd);
    EXPECT_EQ(dialog.GetList(0).size(), 20u);

    // The left column's second page starts with the 21st market.
    Click(dialog, CurrencyLayout::kAvailableNext);
    // Pages count from 0. On page 1 the first button stands for index 1 * 20 + 0 = 20, which is
    // why general[20] is expected below.
    EXPECT_EQ(dialog.GetAvailablePage(), 1);
    EXPECT_TRUE(B(dialog, CurrencyLayout::kAvailablePrevious).IsVisible());
    Click(dialog, CurrencyLayout::kAvailableFirst);
    Click(dialog, CurrencyLayout::kAdd);
    ASSERT_EQ(dialog.GetList(0).size(), 21u);
    EXPECT_EQ(dialog.GetList(0).back(), general[20]);
    // The new entry has index 20 and 20 / 20 = 1, so the preferred column turns to page 1 to show
    // it, alone on that page.
    EXPECT_EQ(dialog.GetPreferredPage(), 1);
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredFirst).IsVisible());
    EXPECT_FALSE(B(dialog, CurrencyLayout::kPreferredFirst + 1).IsVisible());
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredPrevious).IsVisible());
    EXPECT_EQ(Caption(dialog, CurrencyLayout::kPreferredFirst), Caption(dialog, CurrencyLayout::kAvailableFirst));

    // Removing the only item of the last page steps back.
    Click(dialog, CurrencyLayout::kPreferredFirst);
    EXPECT_TRUE(B(dialog, CurrencyLayout::kRemove).IsEnabled());
    // Selecting in the right column ends the selection in the left one, so Add and Remove are not
    // enabled together.
    EXPECT_FALSE(B(dialog, CurrencyLayout::kAdd).IsEnabled());
    Click(dialog, CurrencyLayout::kRemove);
    EXPECT_EQ(dialog.GetList(0), firstTwenty);
    EXPECT_EQ(dialog.GetPreferredPage(), 0);
    EXPECT_FALSE(B(dialog, CurrencyLayout::kPreferredPrevious).IsVisible());
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredFirst + 19).IsVisible());

    Click(dialog, CurrencyLayout::kOk);
    EXPECT_EQ(Global(0), firstTwenty);
}

TEST_F(PreferredCurrDialogTest, ADoubleClickAddsOrRemovesAndCancelStoresNothing) {
    // The test uses fx[1] and fx[2], so group 3 must offer at least three markets.
    const std::vector<int32_t> fx = Markets(3);
    SetPreferredCurrencyList({fx[1]}, 3);
    PreferredCurrDialog dialog;
    auto& choice = *dialog.GetFieldList()->FindField(CurrencyLayout::kChooseList);
    choice.SetIntValue(3);
    // SetIntValue changes only the field. The dialog switches its group when it is told through
    // OnFieldEvent, so the value has to be set first.
    dialog.OnFieldEvent(&choice);
    EXPECT_EQ(dialog.GetCurrentGroup(), 3);
    EXPECT_EQ(dialog.GetList(3), std::vector<int32_t>{fx[1]});

    // Calls the handlers directly instead of going through Click. OnFieldButton adds the entry at
    // once, with no click on Add, and puts it at the end of the list.
    B(dialog, CurrencyLayout::kAvailableFirst + 2).OnRelease();
    dialog.OnFieldButton(&B(dialog, CurrencyLayout::kAvailableFirst + 2));
    EXPECT_EQ(dialog.GetList(3), (std::vector<int32_t>{fx[1], fx[2]}));
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredFirst + 1).IsVisible());

    B(dialog, CurrencyLayout::kPreferredFirst).OnRelease();
    dialog.OnFieldButton(&B(dialog, CurrencyLayout::kPreferredFirst));
    // The same call on a preferred button removes its entry: {fx[1], fx[2]} without the first
    // leaves {fx[2]}.
    EXPECT_EQ(dialog.GetList(3), std::vector<int32_t>{fx[2]});

    Click(dialog, CurrencyLayout::kCancel);
    EXPECT_EQ(dialog.GetResult(), 2);
    // The dialog's own list held fx[2] by now, but the shared one still has the seeded fx[1].
    EXPECT_EQ(Global(3), std::vector<int32_t>{fx[1]});
}

TEST_F(PreferredCurrDialogTest, AValueTheGroupDoesNotOfferIsHiddenAndStoredBack) {
    const std::vector<int32_t> general = Markets(0);
    SetPreferredCurrencyList({general[0], 987654, general[1]}, 0);
    SetPreferredCurrencyList({7, 8}, 4);
    PreferredCurrDialog dialog;
    // Three values were stored but only two buttons show. 987654 gets no button and leaves no gap,
    // so general[1] moves up to the second place.
    EXPECT_TRUE(B(dialog, CurrencyLayout::kPreferredFirst + 1).IsVisible());
    EXPECT_FALSE(B(dialog, CurrencyLayout::kPreferredFirst + 2).IsVisible());
    Click(dialog, CurrencyLayout::kRemoveAll);
    // Remove All also takes out the value that had no button, so the list is really empty and the
    // button turns itself off.
    EXPECT_TRUE(dialog.GetList(0).empty());
    EXPECT_FALSE(B(dialog, CurrencyLayout::kRemoveAll).IsEnabled());
    EXPECT_FALSE(B(dialog, CurrencyLayout::kPreferredFirst).IsVisible());
    Click(dialog, CurrencyLayout::kAddAll);
    // Add All yields the group's markets in the group's own order; 987654 does not come back.
    EXPECT_EQ(dialog.GetList(0), general);
    Click(dialog, CurrencyLayout::kRemoveAll);
    Click(dialog, CurrencyLayout::kOk);
    EXPECT_TRUE(Global(0).empty());
    // The list no group offers comes back as it was.
    EXPECT_EQ(Global(4), (std::vector<int32_t>{7, 8}));
}

TEST_F(PreferredCurrDialogTest, LooksAsItShould) {
    const std::vector<int32_t> general = Markets(0);
    // The order differs from the group's, so the picture also shows that preferred markets keep
    // the order in which they were stored.
    SetPreferredCurrencyList({general[2], general[0], general[5]}, 0);
    PreferredCurrDialog dialog;
    // Selects the fifth available market, so the picture includes a selected button and an enabled
    // Add.
    Click(dialog, CurrencyLayout::kAvailableFirst + 4);
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
        *::TheTovrik::testing::PaintedDialog(dialog, 800, 596), "gui/preferred-currencies-dialog.png"));
}

} // namespace
} // namespace TheTovrik
