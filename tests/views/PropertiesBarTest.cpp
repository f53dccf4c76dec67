/*
 * Runs the designer's properties bar against a real frame, view, document and a list of three
 * fields. A test changes the document's selection, asks the view to refresh the bar, and reads the
 * bar's list controls or works its editors as a user would. Edits go from an editor to the
 * selected fields, while the document counts the hooks called on the way. Rows are current only
 * after a refresh, and a row has to be chosen before text is typed for it. Tests that bring their
 * own view must put the fixture's view back before they end.
 */
#include "ViewsTestSupport.h"
#include "../common/ReferencePicture.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "fields/FrameField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/Clock.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GuiApplication.h"
#include "views/BaseDoc.h"
#include "views/BaseFrame.h"
#include "views/PropertiesDialogBar.h"
#include "views/SelectionProperties.h"
#include "views/TovrikView.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik::testing {
namespace {

using platform::RECT;

// Used to compare sorted rows without regard to case. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A main frame with the designer's bar, its own view the active one.
class BarFrame : public BaseFrame {
public:
    ~BarFrame() override {
        // The bar was built on a reference to this frame, so it goes first, while the frame's
        // window still exists.
        bar.reset();
        DestroyWindow();
    }
    PropertiesDialogBar* GetPropertiesBar() override { return bar.get(); }

    std::unique_ptr<PropertiesDialogBar> bar;
};

// A document whose designer list is the view's, recording the hooks the bar calls.
class BarDoc : public BaseDoc {
public:
    // Clearing withList makes the list disappear for the bar without destroying it, and a document
    // with no view has no list either.
    FieldList* GetFieldList() override { return withList && view ? view->GetDisplayFieldList() : nullptr; }
    void BeginLayoutChange() override { ++changes; }
    // Pairs are stored as old id, then new id.
    void OnFieldIdChanged(int oldId, int newId) override { idChanges.emplace_back(oldId, newId); }
    void RenewCaptions() override { ++captionRenewals; }

    // Not owned. It decides which view's list the bar works on, so it has to be switched together
    // with the frame's active view.
    BaseView* view = nullptr;
    bool withList = true;
    int changes = 0;
    int captionRenewals = 0;
    std::vector<std::pair<int, int>> idChanges;
};

class PropertiesBarTest : public ::testing::Test {
protected:
    static constexpr int32_t kListId = 7;

    void SetUp() override {
        // Property peers are registered before the first field is made; the tests count on
        // GetPropertyPeer returning one for frames and captions alike.
        FieldPeerRegistration::RegisterPropertyPeers();
        ASSERT_TRUE(frame.Create(nullptr, RECT{10, 10, 610, 510}, "frame", true));
        ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 400, 300}, "view", true));
        frame.SetActiveView(&view);
        auto owned = std::make_unique<FieldList>(kListId);
        // The raw pointer is taken before ownership moves into the view below. It stays valid as
        // long as some view holds the list.
        list = owned.get();
        list->GetRootField().SetRect(0, 0, 400, 300);
        // Passing the list to the constructor is enough to put a frame field into it: the field
        // list test finds three rows without a separate add call for the two frames.
        bid = new FrameField(11, list, FT_FRAME);
        bid->SetRect(10, 10, 100, 30);
        ask = new FrameField(12, list, FT_FRAME);
        ask->SetRect(10, 50, 100, 30);
        caption = AddField(*list, 13, RECT{10, 90, 110, 120}, FT_CAPTION);
        view.SetDisplayFieldList(std::move(owned), nullptr);
        document.view = &view;
        view.SetDocument(&document);
        frame.bar = std::make_unique<PropertiesDialogBar>(frame);
        ASSERT_TRUE(frame.bar->CreateBar());
        frame.bar->InitListColumns();
        frame.bar->ShowBar(true);
        // Clearing the selection and running the queue lets a test start with no messages left
        // over from the setup.
        Selection().Clear();
        platform::GuiApplication::ProcessPendingMessages();
    }
    void TearDown() override {
        // The selection is emptied, and the messages this causes are run, while the bar, the view
        // and the fields still exist.
        Selection().Clear();
        platform::GuiApplication::ProcessPendingMessages();
    }

    PropertiesDialogBar& Bar() { return *frame.bar; }
    // The selection belongs to the document, not to a view, so it keeps working in tests that
    // exchange the view.
    FieldSelection& Selection() { return *document.GetSelection(); }
    // The order of the arguments matters: the rows of the first field come first in the bar.
    void Select(std::initializer_list<BaseField*> fields) {
        Selection().Clear();
        for (BaseField* field : fields)
            Selection().Add(field);
    }
    // The two requests only mark the property rows and the field list as due, here without delay.
    // The last call does the actual work.
    void Refresh() {
        view.RequestPropertiesRefresh(0);
        view.RequestFieldListRefresh();
        view.RefreshPropertiesBar();
    }
    // The bar's item of a name, -1 when it shows none.
    int ItemNamed(const std::string& name) {
        platform::ListControl& rows = Bar().GetPropertyList();
        // The result is a position in the list as displayed, not the view's property row; the two
        // can differ because the bar sorts its rows.
        for (int item = 0; item < rows.GetItemCount(); ++item) {
            if (rows.GetItemText(item, 0) == name)
                return item;
        }
        return -1;
    }
    std::string Shown(const std::string& name) {
        const int item = ItemNamed(name);
        // The marker keeps a missing row apart from a row with an empty value, which is a valid
        // result for titles.
        return item < 0 ? "<none>" : Bar().GetPropertyList().GetItemText(item, 1);
    }
    // Reads the value from the field's own peer, past the bar, so it proves what the field holds
    // and not just what is displayed. The name must be one the field has, as the index is not
    // checked.
    std::string PeerText(BaseField& field, const std::string& name) {
        BaseFieldPropertyPeer* peer = field.GetPropertyPeer();
        std::string text;
        peer->GetPropertyText(peer->FindPropertyByName(name.c_str()), text);
        return text;
    }
    // Types into the text editor as the user does and presses a key.
    void TypeAndPress(const std::string& text, platform::UINT key) {
        PropertyEditCtrl& editor = Bar().GetTextEditor();
        // The cast looks SetText up in the base control. Text entered this way marks the editor as
        // modified, which a later test checks.
        static_cast<platform::EditControl&>(editor).SetText(text);
        editor.PreTranslateKeyDown(key);
    }
    void ChooseRow(const std::string& name) {
        const int item = ItemNamed(name);
        // A failed assertion leaves only this helper; the calling test goes on with whatever row
        // was chosen before.
        ASSERT_GE(item, 0) << name;
        // Selecting the row makes the bar open the matching editor, and first applies an edit
        // still open on another row.
        Bar().GetPropertyList().SetItemSelected(item, true);
    }

    // Members are destroyed in reverse order: the document, then the view with its field list,
    // then the frame with its bar.
    BarFrame frame;
    TestView view;
    BarDoc document;
    FieldList* list = nullptr;
    FrameField* bid = nullptr;
    FrameField* ask = nullptr;
    ProbeField* caption = nullptr;
};

// An empty title does not count as a difference: "Bid" with "" shows "Bid". Only two filled,
// unequal titles give the marker text.
TEST_F(PropertiesBarTest, TitlesOfTwoFieldsShowTheirCommonValue) {
    struct Case {
        const char* first;
        const char* second;
        const char* shown;
    };
    const Case cases[] = {
        {"Bid", "Ask", "**Diff-Value**"},
        {"Bid", "", "Bid"},
        {"", "Ask", "Ask"},
        {"Bid", "Bid", "Bid"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        bid->SetTitle(c.first);
        ask->SetTitle(c.second);
        Select({bid, ask});
        Refresh();
        EXPECT_EQ(Shown("Title"), c.shown);
        // The bar, the view's row and the free function have to agree, so the rule for common
        // values cannot drift apart between them.
        EXPECT_EQ(view.GetPropertyValue(view.FindPropertyRow("Title")), c.shown);
        EXPECT_EQ(CommonPropertyValue(Selection(), "Title", nullptr), c.shown);
    }
}

TEST_F(PropertiesBarTest, APropertyOnlyOneFieldHasShowsThatFieldsValue) {
    // A frame offers no "Enable"; the caption does.
    ASSERT_LT(bid->GetPropertyPeer()->FindPropertyByName("Enable"), 0);
    Select({bid, caption});
    Refresh();
    EXPECT_EQ(Shown("Enable"), PeerText(*caption, "Enable"));
    EXPECT_NE(Shown("Enable"), "");
    // Each name is shown once: the frame's rows first, then what only the caption adds.
    EXPECT_LT(view.FindPropertyRow("Title"), view.FindPropertyRow("Enable"));
    // A lookup by name returns one row per name. If rows 0 and 5 shared a name, at least one of
    // them would not get its own number back, so this loop finds duplicates.
    for (int row = 0; row < view.GetPropertyRowCount(); ++row)
        EXPECT_EQ(view.FindPropertyRow(view.GetPropertyName(row)), row);
    // The extra item is the id row, which the bar adds to the view's property rows.
    EXPECT_EQ(Bar().GetPropertyList().GetItemCount(), view.GetPropertyRowCount() + 1);
}

TEST_F(PropertiesBarTest, NothingSelectedShowsTheScreensOwnRowsAndTheListId) {
    list->GetRootField().SetTitle("Quotes");
    Refresh();
    BaseFieldPropertyPeer* peer = list->GetRootField().GetPropertyPeer();
    // Fatal on purpose: the loop uses the same row number for the view and the peer, so the two
    // counts have to match first.
    ASSERT_EQ(view.GetPropertyRowCount(), peer->GetPropertyCount());
    for (int row = 0; row < view.GetPropertyRowCount(); ++row) {
        std::string text;
        peer->GetPropertyText(row, text);
        EXPECT_EQ(view.GetPropertyName(row), peer->GetPropertyAt(row)->name);
        EXPECT_EQ(view.GetPropertyValue(row), text);
    }
    EXPECT_EQ(Shown("Title"), "Quotes");
    // The id row carries the number after the property rows and comes first once sorted.
    platform::ListControl& rows = Bar().GetPropertyList();
    EXPECT_TRUE(Bar().AreRowsSorted());
    EXPECT_EQ(rows.GetItemText(0, 0), "Field List ID");
    EXPECT_EQ(rows.GetItemText(0, 1), "7");
    // With n property rows numbered 0 to n - 1, the id row is n. That is one past the view's rows,
    // so the view answers with an empty name for it, as the next line checks.
    EXPECT_EQ(rows.GetItemData(0), view.GetPropertyRowCount());
    EXPECT_EQ(view.GetPropertyName(view.GetPropertyRowCount()), "");
}

TEST_F(PropertiesBarTest, TheIdRowNamesTheSelectedFieldOrDiffersForSeveral) {
    Select({bid});
    Refresh();
    EXPECT_EQ(Shown("Field ID"), "11");
    EXPECT_EQ(ItemNamed("Field List ID"), -1);
    Select({bid, ask});
    Refresh();
    EXPECT_EQ(Shown("Field ID"), "**Diff-Value**");
    ChooseRow("Field ID");
    // One id cannot be given to two fields, so the editor shows a fixed refusal text in place of a
    // value.
    EXPECT_EQ(Bar().GetTextEditor().GetText(), "CAN NOT EDIT VALUE");
}

TEST_F(PropertiesBarTest, TheIdRowStaysFirstWhicheverColumnSorts) {
    Select({bid});
    Refresh();
    platform::ListControl& rows = Bar().GetPropertyList();
    // Successive clicks go to different columns, so the order is checked for names and for values,
    // and again after coming back.
    for (int column : {1, 0, 1}) {
        rows.ClickColumn(column);
        EXPECT_EQ(rows.GetItemText(0, 0), "Field ID") << column;
        // Starting at 2 makes items 1 and 2 the first pair compared. Item 0 is the id row, which
        // stands outside the sort order.
        for (int item = 2; item < rows.GetItemCount(); ++item) {
            EXPECT_LE(Upper(rows.GetItemText(item - 1, column)), Upper(rows.GetItemText(item, column)))
                << column << " at " << item;
        }
    }
}

TEST_F(PropertiesBarTest, EnteringAnIdFollowsTheIdRowRules) {
    struct Case {
        bool fieldSelected;
        const char* typed;
        int32_t fieldId;
        int32_t listId;
        bool idChanged;
    };
    const Case cases[] = {
        {true, "0", 11, kListId, false},     // 0 names no field
        {true, "-3", 11, kListId, false},    // negative: only the field list is refreshed
        {true, "abc", 11, kListId, false},   // not a number
        {true, "12", 11, kListId, false},    // taken by another field: refused
        {true, "42", 42, kListId, true},
        {false, "0", 11, 0, false},          // the list id may be 0
        {false, "  25", 11, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fieldSelected ? "field " : "list ") + c.typed);
        // The cases share one set of fields, so the ids, the recorded changes and the modified
        // flag are put back before each of them. Otherwise the 42 accepted in one case would leak
        // into the next.
        if (bid->GetId() != 11)
            bid->SetId(11);
        list->SetListId(kListId);
        document.idChanges.clear();
        document.SetModifiedFlag(false);
        if (c.fieldSelected)
            Select({bid});
        else
            Selection().Clear();
        Refresh();
        ChooseRow(c.fieldSelected ? "Field ID" : "Field List ID");
        // The row number just past the property rows tells the editor that it is editing the id.
        EXPECT_EQ(Bar().GetTextEditor().GetRow(), view.GetPropertyRowCount());
        TypeAndPress(c.typed, platform::VK_RETURN);
        EXPECT_EQ(bid->GetId(), c.fieldId);
        EXPECT_EQ(list->GetListId(), c.listId);
        // The document must hear of a changed field id only. A new list id such as 25 is stored
        // without calling this hook.
        EXPECT_EQ(document.idChanges.empty(), !c.idChanged);
        if (c.idChanged) {
            EXPECT_EQ(document.idChanges.front(), std::make_pair(11, 42));
        }
    }
    bid->SetId(11);
}

TEST_F(PropertiesBarTest, AnEditGoesToItsOwnRowWhenAnotherRowIsChosen) {
    Select({bid, ask});
    Refresh();
    ChooseRow("Title");
    ASSERT_EQ(view.GetPropertyName(Bar().GetTextEditor().GetRow()), "Title");
    // The text is set without pressing a key, so the edit is still open when the next row is
    // chosen.
    static_cast<platform::EditControl&>(Bar().GetTextEditor()).SetText("Last");
    EXPECT_TRUE(Bar().GetTextEditor().IsModified());
    // The test asks only that the count grows, because the number of calls for an edit of two
    // fields is not part of the rule.
    const int changesBefore = document.changes;
    // Choosing another row applies the open edit. It must still go to "Title", so it has to be
    // stored before the editor is given its new row.
    ChooseRow("Tool Tip");
    EXPECT_EQ(bid->GetTitle(), "Last");
    EXPECT_EQ(ask->GetTitle(), "Last");
    EXPECT_GT(document.changes, changesBefore);
    EXPECT_EQ(view.GetPropertyName(Bar().GetTextEditor().GetRow()), "Tool Tip");
    // Escape puts the shown value back and applies nothing.
    TypeAndPress("Typed", platform::VK_ESCAPE);
    EXPECT_EQ(Bar().GetTextEditor().GetText(), Bar().GetCurrentValue());
    EXPECT_NE(PeerText(*bid, "Tool Tip"), "Typed");
}

TEST_F(PropertiesBarTest, AnEditBeingTypedSurvivesARefresh) {
    Select({bid});
    Refresh();
    ChooseRow("Title");
    static_cast<platform::EditControl&>(Bar().GetTextEditor()).SetText("Offer");
    // A change from elsewhere asks for a refresh while the text is still being typed.
    Refresh();
    // The refresh did not overwrite the open edit with the old title: the typed text was written
    // to the field.
    EXPECT_EQ(bid->GetTitle(), "Offer");
    // This pass comes without a new request from the test, and after it the row shows the stored
    // text.
    view.RefreshPropertiesBar();
    EXPECT_EQ(Shown("Title"), "Offer");
}

TEST_F(PropertiesBarTest, TheScreensTitleRenewsTheCaptionsAndRefitsTheFrame) {
    // Nothing is selected, so "Title" is the title of the list's root field.
    Refresh();
    ChooseRow("Title");
    TypeAndPress("Quotes", platform::VK_RETURN);
    EXPECT_EQ(list->GetRootField().GetTitle(), "Quotes");
    EXPECT_EQ(document.captionRenewals, 1);
    // Return stores the title at once, but the refit of the frame and the new rows wait for the
    // next refresh of the bar.
    EXPECT_TRUE(view.IsRefitPending());
    EXPECT_TRUE(view.IsPropertiesDirty());
    view.RefreshPropertiesBar();
    EXPECT_FALSE(view.IsRefitPending());
    EXPECT_EQ(Shown("Title"), "Quotes");
}

// A letter is a flag, on in upper case and off in lower case. Items count from the end: the
// letter's index is items - 1 - item. For "AbCd" with 4 items, "AbC" is kept and item 2 gives
// index 1, so b becomes B and the result is "ABC". For "a" and item 1 the index is 2, past the
// text, so nothing changes.
TEST_F(PropertiesBarTest, FlagItemsSwitchOneLetterAndNeverReadPastTheText) {
    struct Case {
        const char* text;
        int items;
        int item;
        const char* result;
    };
    const Case cases[] = {
        {"abC", 4, 1, "abc"},   // item 1: the last letter
        {"abC", 4, 3, "AbC"},   // item 3: the first letter
        {"abC", 4, 0, "abc"},   // item 0 clears every flag
        {"AbCd", 4, 2, "ABC"},  // only the first (count - 1) letters are kept
        {"a", 4, 3, "A"},
        {"a", 4, 1, "a"},       // too short for its letter: kept as it is
        {"", 4, 2, ""},
        {"aB", 1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropertyComboBoxCtrl::FlagsForItem(c.text, c.items, c.item), c.result)
            << c.text << " " << c.items << " " << c.item;
}

TEST_F(PropertiesBarTest, FlagsModeAppliesTheSwitchedFlagsToEverySelectedField) {
    Select({bid, ask});
    Refresh();
    ChooseRow("Font Style");
    PropertyComboBoxCtrl& flags = Bar().GetFlagEditor();
    ASSERT_TRUE(flags.IsWindowVisible());
    EXPECT_FALSE(Bar().GetTextEditor().IsWindowVisible());
    EXPECT_TRUE(flags.IsFlagsMode());
    ASSERT_GT(flags.GetCount(), 1);
    const std::string before = PeerText(*bid, "Font Style");
    EXPECT_EQ(flags.GetCurrentText(), before);
    // The expected text is computed from the field's present flags, so the test does not depend on
    // which flags a new frame starts with.
    const std::string expected = PropertyComboBoxCtrl::FlagsForItem(before, flags.GetCount(), 1);
    // Without this check, a switch that changed nothing would let the comparisons below pass.
    ASSERT_NE(expected, before);
    flags.ChooseItem(1);
    EXPECT_EQ(PeerText(*bid, "Font Style"), expected);
    EXPECT_EQ(PeerText(*ask, "Font Style"), expected);
    // The next switch builds on the first.
    EXPECT_EQ(flags.GetCurrentText(), expected);
}

TEST_F(PropertiesBarTest, AChoiceRowOpensTheChoiceListAndAppliesAChosenItem) {
    Select({bid});
    Refresh();
    ChooseRow("Visible");
    platform::ComboBoxControl& choices = Bar().GetChoiceEditor();
    ASSERT_TRUE(choices.IsWindowVisible());
    ASSERT_GE(choices.GetCount(), 2);
    EXPECT_EQ(choices.GetLBText(choices.GetCurSel()), Shown("Visible"));
    // Picks an item other than the current one, so that applying it has a visible effect. The
    // count of at least 2 checked above guarantees there is one.
    const int other = choices.GetCurSel() == 0 ? 1 : 0;
    const std::string chosen = choices.GetLBText(other);
    choices.ChooseItem(other);
    EXPECT_EQ(PeerText(*bid, "Visible"), chosen);
}

TEST_F(PropertiesBarTest, ALockedPropertyCannotBeEditedAndTypingThereIsNeverApplied) {
    class LockedView : public TestView {
    public:
        // Locks a row whatever its number, so the test does not depend on where "Title" stands.
        bool IsPropertyLocked(int) const override { return true; }
    };
    LockedView locked;
    ASSERT_TRUE(locked.Create(&frame, RECT{0, 0, 400, 300}, "locked", true));
    // The list has a single owner and is moved from view to view. The pointers to its fields stay
    // valid during the move.
    locked.SetDisplayFieldList(view.TakeDisplayFieldList(nullptr), nullptr);
    document.view = &locked;
    locked.SetDocument(&document);
    frame.SetActiveView(&locked);
    Select({bid});
    locked.RequestPropertiesRefresh(0);
    locked.RefreshPropertiesBar();
    ChooseRow("Title");
    EXPECT_EQ(Bar().GetTextEditor().GetText(), "CAN NOT EDIT VALUE");
    // The refusal text stands in an ordinary editor, so text can still be put into it; Return must
    // not carry that text to the field.
    TypeAndPress("Hacked", platform::VK_RETURN);
    EXPECT_NE(bid->GetTitle(), "Hacked");
    Selection().Clear();
    // The local view dies at the end of this test. The list, the document's pointer and the active
    // view go back first, or the teardown would work on destroyed objects.
    view.SetDisplayFieldList(locked.TakeDisplayFieldList(nullptr), nullptr);
    document.view = &view;
    frame.SetActiveView(&view);
}

TEST_F(PropertiesBarTest, ADelayedRefreshWaitsOutItsDelay) {
    platform::ManualClock clock{5000};
    // The clock has to be in place before the request, because the delay is counted from the time
    // of the request.
    platform::ScopedClock scoped(clock);
    Select({bid});
    view.RequestPropertiesRefresh(250);
    view.RefreshPropertiesBar();
    EXPECT_TRUE(view.IsPropertiesDirty());
    // The request was made at 5000 with a delay of 250. At 5250 it still waits and at 5251 it
    // runs: the delay must be exceeded, not just reached.
    clock.Advance(250);
    view.RefreshPropertiesBar();
    EXPECT_TRUE(view.IsPropertiesDirty());
    clock.Advance(1);
    view.RefreshPropertiesBar();
    EXPECT_FALSE(view.IsPropertiesDirty());
    EXPECT_EQ(Shown("Field ID"), "11");
}

TEST_F(PropertiesBarTest, ARefreshWithoutTheDocumentsFieldListDoesNothing) {
    Select({bid});
    Refresh();
    const int shownRows = Bar().GetPropertyList().GetItemCount();
    // With the selection cleared, a refresh that did run would replace "Field ID" with the list's
    // own id row, so the old rows prove that nothing happened.
    Selection().Clear();
    document.withList = false;
    view.RequestPropertiesRefresh(0);
    view.RefreshPropertiesBar();
    // The request is not used up; it stays pending until the document has a list again.
    EXPECT_TRUE(view.IsPropertiesDirty());
    EXPECT_EQ(Bar().GetPropertyList().GetItemCount(), shownRows);
    EXPECT_EQ(Shown("Field ID"), "11");
    document.withList = true;
}

TEST_F(PropertiesBarTest, TheFieldListFollowsTheDesignerSelectionBothWays) {
    bid->SetTitle("Bid");
    Select({ask});
    Refresh();
    platform::ListControl& fields = Bar().GetFieldList();
    ASSERT_EQ(fields.GetItemCount(), 3);
    EXPECT_EQ(fields.GetItemText(0, 0), "11");
    EXPECT_EQ(fields.GetItemText(0, 1), "Bid");
    EXPECT_EQ(fields.GetItemText(0, 2), "Frame Field");
    EXPECT_EQ(fields.GetItemText(2, 3), "3");
    // The rows stand in id order 11, 12, 13, so the selected field 12 is item 1.
    EXPECT_EQ(fields.GetSelectedItems(), std::vector<int>{1});
    // Selecting a row adds its field to the designer's selection and does not replace it, hence
    // the count of two. Deselecting a row takes out only that field.
    fields.SetItemSelected(0, true);
    EXPECT_EQ(Selection().GetCount(), 2);
    EXPECT_GE(Selection().IndexOf(bid), 0);
    fields.SetItemSelected(1, false);
    EXPECT_LT(Selection().IndexOf(ask), 0);
    // Sorting by title keeps the selection with its field.
    fields.ClickColumn(1);
    for (int item : fields.GetSelectedItems())
        EXPECT_EQ(fields.GetItemData(item), 11);
}

TEST_F(PropertiesBarTest, TheDockedAndFloatingSizesFollowTheBarsPlace) {
    Bar().SetFloating(false);
    // This call and the next floating one pass the same arguments, so the different heights come
    // from SetFloating alone.
    EXPECT_EQ(Bar().CalcFixedLayout(false, false).cy, 10000);
    Bar().SetFloating(true);
    EXPECT_EQ(Bar().CalcFixedLayout(false, false).cy, 555);
    EXPECT_EQ(Bar().CalcFixedLayout(true, true).cx, 32767);
    EXPECT_EQ(Bar().CalcFixedLayout(true, false).cy, 32767);
}

TEST_F(PropertiesBarTest, PictureOfTheBarWithTwoSelectedFields) {
    bid->SetTitle("Bid");
    // The markup in this title does not reach the value column, because two different titles show
    // the marker text.
    ask->SetTitle("<b>Ask</b>");
    Select({bid, ask});
    Bar().SetFloating(false);
    Bar().PlaceDocked(RECT{0, 0, 340, 440});
    // The docked layout is settled before the rows are filled, and the queue is run again after
    // choosing the row, so that the open editor is part of the picture.
    platform::GuiApplication::ProcessPendingMessages();
    Refresh();
    ChooseRow("Title");
    platform::GuiApplication::ProcessPendingMessages();
    std::unique_ptr<platform::Bitmap> painted = Bar().PrintBar();
    ASSERT_NE(painted, nullptr);
    EXPECT_TRUE(MatchesReferencePicture(*painted, "gui/PropertiesBar.png"));
}

TEST_F(PropertiesBarTest, ALiveImageFillsTheBarOnlyInEditModeAndLetsOnlyItsLayoutChange) {
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(list, false);
    // The list is turned into a definition and the image view builds its own fields from it. The
    // definition is passed as a plain pointer and is declared before the view, so it outlives it.
    std::unique_ptr<KQInterface> definition = peers->BuildInterface(false);
    peers->StoreAllTo(definition.get(), nullptr);
    TovrikView image;
    ASSERT_TRUE(image.Create(&frame, RECT{0, 0, 400, 300}, "image", true));
    image.SetScreenDefinition(definition.get(), nullptr);
    document.view = &image;
    image.SetDocument(&document);
    frame.SetActiveView(&image);
    // Found by the id of bid, but it belongs to the image: edits here change this field and not
    // the designer's.
    BaseField* shownBid = image.GetImageFields()->FindField(11);

    // Outside edit mode the bar does not follow the image.
    Select({shownBid});
    image.RequestPropertiesRefresh(0);
    image.RequestFieldListRefresh();
    image.RefreshPropertiesBar();
    EXPECT_EQ(ItemNamed("Title"), -1);

    image.SetEditMode(true, false);
    image.RequestPropertiesRefresh(0);
    image.RefreshPropertiesBar();
    // In edit mode the bar fills, yet the title stays locked while a position such as "Left" can
    // be changed.
    ChooseRow("Title");
    EXPECT_EQ(Bar().GetTextEditor().GetText(), "CAN NOT EDIT VALUE");
    ChooseRow("Left");
    TypeAndPress("40", platform::VK_RETURN);
    EXPECT_EQ(shownBid->GetLeft(), 40);

    Selection().Clear();
    image.SetEditMode(false, false);
    // Leaving edit mode with these arguments drops the move: 40 goes back to the 10 that bid had
    // when the definition was built.
    EXPECT_EQ(shownBid->GetLeft(), 10);
    // The image view is local, so the document and the frame, which outlive it, are detached from
    // it before it is destroyed.
    image.SetDocument(nullptr);
    document.view = &view;
    frame.SetActiveView(&view);
}

} // namespace
} // namespace TheTovrik::testing
