/*
 * Drives a grid control and checks what its notification object passes on to the view. The fixture
 * hangs a grid on a field list whose container is a recording view, then attaches the notification
 * object to the grid's control. Tests raise events on the control or write cells through the
 * field, then read the recorded field ids and commands. The tip tests look at line breaking
 * instead: one calls the wrapping function directly, the other asks the notification object for a
 * cell's hint.
 */
#include "controls/GridField.h"
#include "controls/GridFieldNotifications.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldType.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

constexpr int32_t kNotifiedGridId = 12;

// The image view as the grid's notifications see it: it records the fields reported to it and
// the client commands it is asked to run.
class RecordingView : public FieldListContainer {
public:
    platform::Window* GetContainerWnd() override { return nullptr; }
    std::unique_ptr<platform::DC> CreateClientDC() override { return nullptr; }
    void ReleaseClientDC(std::unique_ptr<platform::DC>) override {}
    void InvalidateArea(const platform::RECT*) override {}
    void CaptureMouse() override {}
    bool HasMouseCapture() override { return false; }
    void ReleaseMouse() override {}
    platform::POINT GetScreenOrigin() override { return {}; }
    void OnFieldEvent(BaseField* field) override {
        events.push_back(field->GetId());
        // The flag is sampled during the call, because the field's flags may differ once the event
        // is over. Entry n here belongs to entry n of events.
        valueMarkedAtEvent.push_back(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    }
    void PostClientCommand(const char* text, const char*) override { commands.emplace_back(text); }

    std::vector<int32_t> events;
    std::vector<bool> valueMarkedAtEvent;
    std::vector<std::string> commands;
};

class GridNotificationsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so list exists before notifications takes its
    // address, and view, declared first, is destroyed last.
    GridNotificationsTest() : list(1), notifications(&list) {
        list.SetContainer(&view);
        grid = new GridField(kNotifiedGridId, &list, FT_GRIDCONTROL);
        grid->SetNumberCols(3);
        grid->SetNumberRows(2);
        grid->Grid().SetGridContainer(&notifications);
        // Setting the counts leaves marks on the field; they are dropped so that a test sees just
        // its own.
        grid->GetChangeFlags().Clear();
    }

    RecordingView view;
    FieldList list;
    GridFieldNotifications notifications;
    GridField* grid = nullptr;
};

TEST_F(GridNotificationsTest, ACheckToggleMarksTheValueEvenWhenItIsUnchanged) {
    grid->SetCellDataType(1, 0, GridField::kTypeInt);
    grid->SetCellInt(1, 0, 1);
    grid->GetChangeFlags().Clear();
    // The cell keeps a change record of its own beside the field's flags. Both are emptied, so the
    // value mark seen below must come from the notification.
    grid->Grid().GetStoredCell(1, 0)->ClearChanges();

    grid->Grid().OnCellTypeNotify(0, 1, 0, GridFieldNotifications::kCheckToggled, 1);
    EXPECT_EQ(view.events, std::vector<int32_t>{kNotifiedGridId});
    EXPECT_EQ(view.valueMarkedAtEvent, std::vector<bool>{true});
    EXPECT_EQ(grid->GetCellInt(1, 0), 1);

    // Another notification code does nothing.
    grid->GetChangeFlags().Clear();
    grid->Grid().OnCellTypeNotify(0, 1, 0, 54, 0);
    EXPECT_EQ(view.events.size(), 1u);
    EXPECT_FALSE(grid->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(GridNotificationsTest, ACommandCellRunsItsTextWhenItChanges) {
    grid->SetCellDataType(2, 1, GridField::kTypeCommand);
    ASSERT_TRUE(grid->SetCellCommandText(2, 1, "Open=Quotes"));
    EXPECT_EQ(view.commands, std::vector<std::string>{"Open=Quotes"});
    // A plain text cell runs nothing.
    grid->SetCellText(0, 0, "Open=Nothing");
    EXPECT_EQ(view.commands.size(), 1u);
}

TEST_F(GridNotificationsTest, ActivationRunsTheRowCommandOfTheCommandColumn) {
    grid->Grid().SetColumnHeadingHeight(20);
    // The heading text in the middle makes column 1 the command column.
    grid->SetColHeadings("Bid|_client_command_action|Ask");
    grid->SetCellText(1, 1, "Trade=7");
    // The double click lands on column 0 of row 1, yet the text that runs is the one in column 1
    // of that row.
    grid->Grid().OnDClicked(0, 1, nullptr, nullptr, false);
    EXPECT_EQ(view.commands, std::vector<std::string>{"Trade=7"});
}

TEST_F(GridNotificationsTest, ActivationWithoutACommandColumnRunsNothing) {
    grid->Grid().SetColumnHeadingHeight(20);
    grid->SetColHeadings("Bid|Ask");
    // Cell and text are the same as in the test above, so the headings alone decide whether a
    // command runs.
    grid->SetCellText(1, 1, "Trade=7");
    grid->Grid().OnDClicked(0, 1, nullptr, nullptr, false);
    EXPECT_TRUE(view.commands.empty());
}

TEST(GridTipTest, LongTipsBreakAfterTheLastCommaBeforeSeventyCharacters) {
    const std::string part(60, 'a');
    EXPECT_EQ(GridFieldNotifications::WrapTip("short, tip"), "short, tip");
    // The comma sits at index 60 of 81 characters, so the line feed goes in at index 61.
    EXPECT_EQ(GridFieldNotifications::WrapTip(part + ",bbbbbbbbbbbbbbbbbbbb"), part + ",\nbbbbbbbbbbbbbbbbbbbb");
}

// A cell text of length characters with commas at the given places, and the same text with a line
// feed after each comma in breaks.
std::string TextWithCommas(size_t length, const std::vector<size_t>& commas, const std::vector<size_t>& breaks = {}) {
    // Indexes in breaks count characters without the line feeds, so an earlier feed does not shift
    // a later one. Length 5 with a comma and a break at 2 gives "ab,", a line feed, then "de".
    std::string text;
    for (size_t at = 0; at < length; ++at) {
        const bool comma = std::find(commas.begin(), commas.end(), at) != commas.end();
        // The letter follows from the index, so a lost character or a feed in the wrong place
        // shows up in the comparison.
        text += comma ? ',' : static_cast<char>('a' + at % 26);
        if (std::find(breaks.begin(), breaks.end(), at) != breaks.end())
            text += '\n';
    }
    return text;
}

TEST_F(GridNotificationsTest, ACellHintBreaksEachSeventyCharacterBlockAfterItsLastComma) {
    struct Case {
        const char* name;
        size_t length;
        std::vector<size_t> commas;
        std::vector<size_t> breaks;
    };
    // Positions count in the text as already broken. With commas at 60 and 140, the feed after 60
    // moves the second comma to 141, just past a second block ending at 140, so it stays unbroken.
    // A comma at 130 moves to 131 and still gets its break.
    const Case cases[] = {
        {"seventy characters stay whole", 70, {10, 60}, {}},
        {"seventy-one break in the first block", 71, {60}, {60}},
        {"two blocks break after each comma", 150, {60, 130}, {60, 130}},
        {"a first block without a comma leaves the second to break", 200, {100, 150}, {100}},
        {"the first block reaches to position seventy", 100, {70}, {70}},
        {"position seventy-one lies beyond it", 100, {71}, {}},
        {"an inserted line feed moves the later commas", 150, {60, 140}, {60}},
        {"a block without a comma of its own leaves the broken one alone", 200, {60}, {60}},
        {"the first two positions are not searched", 100, {1}, {}},
        {"each block takes its last comma", 300, {30, 50, 100, 120, 200}, {50, 120, 200}},
    };
    grid->SetColCellTypeEx(1, GridFieldNotifications::kTipExtension);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCellText(1, 0, TextWithCommas(c.length, c.commas));
        std::string hint;
        EXPECT_EQ(notifications.OnCellHint(1, 0, 0, &hint, kNotifiedGridId), 1);
        EXPECT_EQ(hint, TextWithCommas(c.length, c.commas, c.breaks));
    }
}

} // namespace
} // namespace TheTovrik
