/*
 * Tests the layout commands of the designer: spacing, aligning, sizing, centring, ordering and tab
 * order, along with their dialogs, menu items and shortcut keys. Each test adds fields to the list
 * shown by the view, selects some of them, runs a command by its id or its method, and checks
 * positions or list order. The document supplies the selection, which documents share, and counts
 * the announced layout changes. Dialogs run through a replaceable runner, so a test can edit
 * controls without opening a window.
 */
#include "views/DesignerCommand.h"
#include "ViewsTestSupport.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/GuiApplication.h"
#include "util/Profile.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"
#include "views/DefaultSpacingDialog.h"
#include "views/MoveSelDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace TheTovrik::testing {
namespace {

using platform::RECT;
namespace cmd = DesignerCommand;

// Hands out the list the view displays, so commands that go through the document and the view work
// on the same fields. BeginLayoutChange only counts; the tests use the count to see how often a
// command announces a change.
class DesignDoc : public BaseDoc {
public:
    FieldList* GetFieldList() override { return view ? view->GetDisplayFieldList() : nullptr; }
    void BeginLayoutChange() override { ++changes; }

    BaseView* view = nullptr;
    int changes = 0;
};

// A view like the image view: it fixes the field defaults and records the state of the
// properties bar's editors.
class DesignView : public TestView {
public:
    bool AreFieldDefaultsFixed() const override { return fixedDefaults; }

    bool fixedDefaults = false;
    std::vector<bool> editorsEnabled;

protected:
    void EnablePropertyEditors(bool enable) override { editorsEnabled.push_back(enable); }
};

class DesignerCommandTest : public ::testing::Test {
protected:
    // The view takes ownership of the list and the fixture keeps a plain pointer to it. The
    // document learns of the view before the view is attached, so GetFieldList already finds the
    // list. The root of 400 by 300 is what centring is measured against.
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, RECT{10, 10, 510, 410}, "frame", true));
        ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 100, 100}, "view", true));
        frame.SetActiveView(&view);
        frame.RecalcLayout();
        auto owned = std::make_unique<FieldList>(1);
        list = owned.get();
        list->GetRootField().SetRect(0, 0, 400, 300);
        view.SetDisplayFieldList(std::move(owned), nullptr);
        document.view = &view;
        view.SetDocument(&document);
        platform::GuiApplication::ProcessPendingMessages();
        // The selection is shared with documents of other tests, so it is emptied here too.
        Selection().Clear();
    }
    // The selection points at fields of the view's list and must be emptied before the members are
    // destroyed. The dialog runner and the stored defaults would otherwise reach into later tests.
    void TearDown() override {
        Selection().Clear();
        ModalDialog::SetRunner(nullptr);
        WriteProfileString("Defaults", nullptr, nullptr);
        platform::GuiApplication::ProcessPendingMessages();
    }

    FieldSelection& Selection() { return *document.GetSelection(); }
    // The order given matters: the last field becomes the current one, which the size and
    // alignment commands take as their model, and some ordering commands go through the fields in
    // this order.
    void Select(std::initializer_list<BaseField*> fields) {
        Selection().Clear();
        for (BaseField* field : fields)
            Selection().Add(field);
    }
    // Reads the ids from the front of the list to its end; the ordering tests compare against
    // this.
    std::vector<int32_t> ListOrder() const {
        std::vector<int32_t> ids;
        for (int i = 0; i < list->GetFieldCount(); ++i)
            ids.push_back(list->GetFieldAt(i)->GetId());
        return ids;
    }

    TestFrame frame;
    DesignView view;
    DesignDoc document;
    FieldList* list = nullptr;
};

// The gaps of 4 and 10 add up to 14, so each becomes 7: b moves to 10 + 7 = 17 and c stays at 34.
// The fields are taken by position, not in the order c, a, b of the selection.
TEST_F(DesignerCommandTest, EvenlyAcrossSharesTheGapsAndLeavesTheLastField) {
    ProbeField* a = AddField(*list, 1, RECT{0, 10, 10, 20});
    ProbeField* b = AddField(*list, 2, RECT{14, 10, 24, 20});
    ProbeField* c = AddField(*list, 3, RECT{34, 10, 44, 20});
    Select({c, a, b});
    EXPECT_TRUE(view.OnDesignerCommand(cmd::ID_SPACE_ACROSS));
    EXPECT_EQ(a->GetLeft(), 0);
    EXPECT_EQ(b->GetLeft(), 17);
    EXPECT_EQ(c->GetLeft(), 34);
    EXPECT_EQ(document.changes, 1);
    EXPECT_TRUE(view.IsPropertiesDirty());
}

TEST_F(DesignerCommandTest, WithEqualGapsEvenSpacingMovesTheLastFieldToo) {
    ASSERT_TRUE(WriteProfileInt("Defaults", "EqualGap", 1));
    // Made after the profile was written, so it picks up the equal gap setting that the fixture's
    // view does not have.
    DesignView equal;
    equal.SetDocument(&document);
    ProbeField* a = AddField(*list, 1, RECT{10, 0, 20, 10});
    ProbeField* b = AddField(*list, 2, RECT{10, 13, 20, 23});
    ProbeField* c = AddField(*list, 3, RECT{10, 30, 20, 40});
    Select({a, b, c});
    equal.OnSpaceDown();
    // Gaps 3 and 7 give 5 each.
    EXPECT_EQ(b->GetTop(), 15);
    EXPECT_EQ(c->GetTop(), 30);
    // This view is a local and goes before the fixture's document, so it is detached first.
    equal.SetDocument(nullptr);
    EXPECT_EQ(a->GetTop(), 0);
}

// Fields form a row only when their tops are equal. In the row at 40 the default gap of 2 puts e
// at 10 + 2 = 12 and d at 22 + 2 = 24, in order of their left edges rather than of selection.
TEST_F(DesignerCommandTest, DefaultXGapTreatsEachRowOnItsOwn) {
    ProbeField* a = AddField(*list, 1, RECT{0, 10, 10, 20});
    ProbeField* b = AddField(*list, 2, RECT{50, 11, 60, 21});
    ProbeField* c = AddField(*list, 3, RECT{0, 40, 10, 50});
    ProbeField* d = AddField(*list, 4, RECT{90, 40, 100, 50});
    ProbeField* e = AddField(*list, 5, RECT{30, 40, 40, 50});
    Select({a, b, c, d, e});
    view.ApplyDefaultXGap();
    // a and b differ by one pixel in top: two rows of one.
    EXPECT_EQ(a->GetLeft(), 0);
    EXPECT_EQ(b->GetLeft(), 50);
    EXPECT_EQ(c->GetLeft(), 0);
    EXPECT_EQ(e->GetLeft(), 12);
    EXPECT_EQ(d->GetLeft(), 24);
    // The rows have the keys 10, 11 and 40. Entries are sorted by position, so field 5 is second
    // in the last row although it was selected after field 4.
    ASSERT_EQ(view.GetLineGroups().size(), 3u);
    EXPECT_EQ(view.GetLineGroups()[0].key, 10);
    EXPECT_EQ(view.GetLineGroups()[2].entries[1].fieldId, 5);
}

// The default y gap is 5, so b lands at 10 + 5 = 15. The upper field stays as the anchor even
// though it was selected last.
TEST_F(DesignerCommandTest, DefaultYGapStacksEachColumn) {
    ProbeField* a = AddField(*list, 1, RECT{10, 0, 20, 10});
    ProbeField* b = AddField(*list, 2, RECT{10, 50, 20, 60});
    Select({b, a});
    view.OnDesignerCommand(cmd::ID_DEFAULT_YGAP);
    EXPECT_EQ(a->GetTop(), 0);
    EXPECT_EQ(b->GetTop(), 15);
}

// The first field is the anchor and the shifts add up: with gaps of 11 instead of 10, b moves by 1
// to 21 and c by 2 to 42. Two steps back leave gaps of 9, which gives 19 and 38.
TEST_F(DesignerCommandTest, SteppingTheSpacingChangesEveryGapByOnePixel) {
    ProbeField* a = AddField(*list, 1, RECT{0, 10, 10, 20});
    ProbeField* b = AddField(*list, 2, RECT{20, 10, 30, 20});
    ProbeField* c = AddField(*list, 3, RECT{40, 10, 50, 20});
    Select({a, b, c});
    view.OnIncreaseHorizontal();
    EXPECT_EQ(a->GetLeft(), 0);
    EXPECT_EQ(b->GetLeft(), 21);
    EXPECT_EQ(c->GetLeft(), 42);
    view.OnDecreaseHorizontal();
    view.OnDecreaseHorizontal();
    EXPECT_EQ(b->GetLeft(), 19);
    EXPECT_EQ(c->GetLeft(), 38);
    // No two of these fields share a left edge, so there is no vertical gap to change.
    view.OnIncreaseVertical();
    EXPECT_EQ(b->GetTop(), 10);
}

// b was selected last and is the model: a keeps its corner (5, 10) and takes the width 80, so its
// right edge is 85, then the height 40, so its bottom is 50. Each command announces one layout
// change.
TEST_F(DesignerCommandTest, SameWidthTakesTheCurrentFieldsWidthKeepingEachLeftEdge) {
    ProbeField* a = AddField(*list, 1, RECT{5, 10, 25, 20});
    ProbeField* b = AddField(*list, 2, RECT{100, 50, 180, 90});
    Select({a, b});
    view.OnDesignerCommand(cmd::ID_SAME_WIDTH);
    EXPECT_EQ(a->GetRect(), (RECT{5, 10, 85, 20}));
    EXPECT_EQ(b->GetRect(), (RECT{100, 50, 180, 90}));
    view.OnDesignerCommand(cmd::ID_SAME_HEIGHT);
    EXPECT_EQ(a->GetRect(), (RECT{5, 10, 85, 50}));
    b->SetTitleWidth(33);
    view.OnDesignerCommand(cmd::ID_SAME_TITLE_WIDTH);
    EXPECT_EQ(a->GetTitleWidth(), 33);
    EXPECT_EQ(document.changes, 3);
}

// Fields are moved, not resized: a keeps its 20 by 10 while its edges go to those of b. Right edge
// 300 gives left 280, and bottom 90 gives top 80.
TEST_F(DesignerCommandTest, AlignmentFollowsTheCurrentField) {
    ProbeField* a = AddField(*list, 1, RECT{5, 10, 25, 20});
    ProbeField* b = AddField(*list, 2, RECT{200, 50, 300, 90});
    Select({a, b});
    view.OnAlignRight();
    EXPECT_EQ(a->GetRect().right, 300);
    EXPECT_EQ(b->GetRect().right, 300);
    view.OnAlignBottom();
    EXPECT_EQ(a->GetRect(), (RECT{280, 80, 300, 90}));
    view.OnAlignLeft();
    view.OnAlignTop();
    EXPECT_EQ(a->GetRect(), (RECT{200, 50, 220, 60}));
}

// Half the root less half the field: 200 - 10 = 190 across and 150 - 5 = 145 down. A root of width
// 0 has no middle, so the field stays where it was put. Centring is expected to announce no layout
// change.
TEST_F(DesignerCommandTest, CentringUsesHalfTheRootAndNothingWithoutOne) {
    ProbeField* a = AddField(*list, 1, RECT{5, 10, 25, 20});
    Select({a});
    view.OnDesignerCommand(cmd::ID_CENTER_HORIZONTAL);
    EXPECT_EQ(a->GetLeft(), 190);
    view.OnDesignerCommand(cmd::ID_CENTER_VERTICAL);
    EXPECT_EQ(a->GetTop(), 145);
    list->GetRootField().SetRect(0, 0, 0, 300);
    a->SetLeft(7);
    view.CenterHorizontally();
    EXPECT_EQ(a->GetLeft(), 7);
    EXPECT_EQ(document.changes, 0);
}

// The selection is empty, so there is no field to copy from and not even a layout change is
// announced. An id that is no designer command returns false, leaving it to others.
TEST_F(DesignerCommandTest, CommandsWithoutACurrentFieldChangeNothing) {
    ProbeField* a = AddField(*list, 1, RECT{5, 10, 25, 20});
    view.OnSameAll();
    view.OnAlignRight();
    EXPECT_EQ(a->GetRect(), (RECT{5, 10, 25, 20}));
    EXPECT_EQ(document.changes, 0);
    EXPECT_FALSE(view.OnDesignerCommand(32899));
}

// The front is the end of the list. Each selected field is moved there in turn, so 1 2 3 4 becomes
// 1 2 4 3 after c and 2 4 3 1 after a. To the back each goes to the start in turn: 3 2 4 1, then 1
// 3 2 4.
TEST_F(DesignerCommandTest, FrontAndBackFollowTheSelectionOrder) {
    ProbeField* a = AddField(*list, 1, RECT{});
    AddField(*list, 2, RECT{});
    ProbeField* c = AddField(*list, 3, RECT{});
    AddField(*list, 4, RECT{});
    Select({c, a});
    view.OnDesignerCommand(cmd::ID_MOVE_TO_FRONT);
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{2, 4, 3, 1}));
    view.OnDesignerCommand(cmd::ID_MOVE_TO_BACK);
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{1, 3, 2, 4}));
}

// The selection moves as a whole or not at all. With a already first, c stays put as well and the
// call returns false. Moving down, 1 and 3 both pass field 2 and keep their order.
TEST_F(DesignerCommandTest, MovingUpStopsAtTheTopOfTheList) {
    ProbeField* a = AddField(*list, 1, RECT{});
    AddField(*list, 2, RECT{});
    ProbeField* c = AddField(*list, 3, RECT{});
    Select({c, a});
    EXPECT_FALSE(view.MoveSelectionInOrder(true));
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{1, 2, 3}));
    Select({c});
    view.OnDesignerCommand(cmd::ID_MOVE_SELECTION_UP);
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_TRUE(view.IsFieldListDirty());
    Select({a, c});
    view.OnMoveSelectionDown();
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{2, 1, 3}));
}

// The hidden b is selected but is not moved itself. Only c goes up a place, and it passes b on the
// way.
TEST_F(DesignerCommandTest, HiddenFieldsStayPutWhenTheSelectionMoves) {
    AddField(*list, 1, RECT{});
    ProbeField* b = AddField(*list, 2, RECT{});
    ProbeField* c = AddField(*list, 3, RECT{});
    b->SetVisible(false);
    Select({b, c});
    EXPECT_TRUE(view.MoveSelectionInOrder(true));
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{1, 3, 2}));
}

// Reading order goes by top and then by left: c, e, a. From 1 2 3 4 5, e changes places with 4 to
// give 1 2 3 5 4, then a changes places with 4 to give 4 2 3 5 1.
TEST_F(DesignerCommandTest, ReorderingPutsTheSelectionInReadingOrder) {
    ProbeField* a = AddField(*list, 1, RECT{50, 50, 60, 60});
    AddField(*list, 2, RECT{});
    ProbeField* c = AddField(*list, 3, RECT{10, 10, 20, 20});
    AddField(*list, 4, RECT{});
    ProbeField* e = AddField(*list, 5, RECT{30, 10, 40, 20});
    Select({a, c, e});
    view.OnDesignerCommand(cmd::ID_REORDER_SELECTION);
    // c keeps its place; e and then a follow it, exchanging with what stood there.
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{4, 2, 3, 5, 1}));
    EXPECT_TRUE(view.IsFieldListDirty());
}

// The selected fields are gathered behind field 1, which stands first in the list. They keep their
// list order 4, 5, whatever the order of selection; the others close up behind them.
TEST_F(DesignerCommandTest, GroupingGathersTheSelectionBehindItsFirstField) {
    ProbeField* a = AddField(*list, 1, RECT{});
    AddField(*list, 2, RECT{});
    AddField(*list, 3, RECT{});
    ProbeField* d = AddField(*list, 4, RECT{});
    ProbeField* e = AddField(*list, 5, RECT{});
    Select({e, d, a});
    view.OnDesignerCommand(cmd::ID_GROUP_SELECTION);
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{1, 4, 5, 2, 3}));
}

// Each click moves the field under it to the index given by the counter and then raises the
// counter. The last click, at (300, 290), hits no field and must not use up a number.
TEST_F(DesignerCommandTest, TabOrderClicksNumberTheFieldsInClickOrder) {
    ProbeField* a = AddField(*list, 1, RECT{200, 10, 260, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 160, 30});
    ProbeField* c = AddField(*list, 3, RECT{10, 100, 60, 130});
    AddField(*list, 4, RECT{10, 200, 60, 230});
    EXPECT_TRUE(view.CanEditLayout());
    view.OnDesignerCommand(cmd::ID_EDIT_TAB_ORDER);
    EXPECT_TRUE(view.IsTabOrderMode());
    EXPECT_TRUE(view.OnUpdateEditTabOrder());
    EXPECT_FALSE(view.CanEditLayout());
    // Entering the mode switches the property editors off; leaving it further down switches them
    // on again.
    EXPECT_EQ(view.editorsEnabled, std::vector<bool>{false});
    view.OnTabOrderClick(0, 20, 110);
    view.OnTabOrderClick(0, 110, 20);
    view.OnTabOrderClick(0, 210, 20);
    view.OnTabOrderClick(0, 300, 290);
    EXPECT_EQ(view.GetTabOrderCounter(), 3);
    EXPECT_EQ(list->IndexOf(c), 0);
    EXPECT_EQ(list->IndexOf(b), 1);
    EXPECT_EQ(list->IndexOf(a), 2);

    auto bitmap = platform::Bitmap::CreateCompatible(300, 250);
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    view.PaintTabOrder(dc.get());
    const ColorManager& colors = ColorManager::Instance();
    // Inside each label box, just below its top-left corner.
    EXPECT_EQ(dc->GetPixel(6, 96), colors.GetColor(26));
    EXPECT_EQ(dc->GetPixel(96, 6), colors.GetColor(26));
    EXPECT_EQ(dc->GetPixel(196, 6), colors.GetColor(27));
    EXPECT_EQ(dc->GetPixel(6, 196), colors.GetColor(28));
    EXPECT_EQ(dc->GetPixel(5, 95), colors.GetColor(20));
    dc->SelectBitmap(nullptr);

    // Widths change only outside tab-order mode.
    Select({a, b});
    view.OnSameAll();
    EXPECT_EQ(a->GetWidth(), 60);
    EXPECT_EQ(b->GetWidth(), 60);
    // The widths are made to differ so that the command has something to change: nothing happens
    // inside the mode, and after leaving it a takes the 60 of b.
    a->SetWidth(10);
    view.OnSameWidth();
    EXPECT_EQ(a->GetWidth(), 10);
    view.ToggleTabOrderMode();
    EXPECT_FALSE(view.IsTabOrderMode());
    EXPECT_EQ(view.editorsEnabled, (std::vector<bool>{false, true}));
    view.OnSameWidth();
    EXPECT_EQ(a->GetWidth(), 60);
}

// With two fields the second click brings the counter to the end. The next click begins a new
// round, so a goes to index 0 and the counter stands at 1 instead of 3.
TEST_F(DesignerCommandTest, TheTabOrderCounterRestartsAfterEveryFieldWasClicked) {
    ProbeField* a = AddField(*list, 1, RECT{10, 10, 60, 30});
    ProbeField* b = AddField(*list, 2, RECT{100, 10, 160, 30});
    view.ToggleTabOrderMode();
    view.OnTabOrderClick(0, 110, 20);
    view.OnTabOrderClick(0, 20, 20);
    EXPECT_EQ(list->IndexOf(b), 0);
    view.OnTabOrderClick(0, 20, 20);
    EXPECT_EQ(view.GetTabOrderCounter(), 1);
    EXPECT_EQ(list->IndexOf(a), 0);
}

// Runs a dialog as a user would: open, change controls, press OK or Cancel.
struct ScriptedRunner {
    std::function<void(ModalDialog&)> edit;
    bool ok = true;
    int opened = 0;
    bool refused = false;

    // The controls are filled before the script edits them, as in a real dialog. When OnOK refuses
    // the input a real dialog would stay open; here the run ends as cancelled and records the
    // refusal, so the test cannot hang.
    int operator()(ModalDialog& dialog) {
        ++opened;
        dialog.OnInitDialog();
        if (edit)
            edit(dialog);
        if (!ok)
            return ModalDialog::IDCANCEL;
        if (!dialog.OnOK()) {
            refused = true;
            return ModalDialog::IDCANCEL;
        }
        return ModalDialog::IDOK;
    }
};

TEST_F(DesignerCommandTest, TheDefaultValuesDialogShowsAndStoresTheSpacing) {
    // Shared between the test and the runner, so the edit function can be exchanged after the
    // runner is set.
    auto script = std::make_shared<ScriptedRunner>();
    DefaultSpacingDialog* seen = nullptr;
    script->edit = [&](ModalDialog& dialog) {
        seen = dynamic_cast<DefaultSpacingDialog*>(&dialog);
        EXPECT_EQ(dialog.GetTemplateId(), 262);
        EXPECT_EQ(dialog.GetCaption(), "Default Values");
        EXPECT_EQ(dialog.GetItemText(DefaultSpacingDialog::IDC_XOFFSET), "132");
        EXPECT_EQ(dialog.GetItemText(DefaultSpacingDialog::IDC_IDOFFSET), "1");
        EXPECT_EQ(dialog.IsDlgButtonChecked(DefaultSpacingDialog::IDC_EQUALGAP), 0);
        EXPECT_TRUE(dialog.IsItemEnabled(DefaultSpacingDialog::IDC_WIDTH));
        dialog.SetItemText(DefaultSpacingDialog::IDC_XOFFSET, "40");
        // Text that is no number is stored as 0, and " 12px" as 12. The check on YGap below uses
        // -1 as its fallback so that a stored 0 can be told from a missing value.
        dialog.SetItemText(DefaultSpacingDialog::IDC_YGAP, "seven");
        dialog.SetItemText(DefaultSpacingDialog::IDC_TITLEWIDTH, " 12px");
        dialog.CheckDlgButton(DefaultSpacingDialog::IDC_EQUALGAP, 1);
    };
    ModalDialog::SetRunner([script](ModalDialog& dialog) { return (*script)(dialog); });
    view.OnDesignerCommand(cmd::ID_DEFAULT_VALUES);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(GetProfileInt("Defaults", "XOffset", 0), 40);
    EXPECT_EQ(GetProfileInt("Defaults", "YGap", -1), 0);
    EXPECT_EQ(GetProfileInt("Defaults", "TitleWidth", 0), 12);
    EXPECT_EQ(GetProfileInt("Defaults", "EqualGap", 0), 1);
    EXPECT_EQ(GetProfileInt("Defaults", "IDOffset", 0), 1);
    EXPECT_EQ(view.GetDefaultSpacing().xOffset, 40);
    EXPECT_TRUE(view.GetDefaultSpacing().equalGaps);

    // A cancelled dialog drops its edits: both the profile and the view keep the 40 stored before.
    script->edit = [](ModalDialog& dialog) { dialog.SetItemText(DefaultSpacingDialog::IDC_XOFFSET, "99"); };
    script->ok = false;
    view.OnDefaultValues();
    EXPECT_EQ(GetProfileInt("Defaults", "XOffset", 0), 40);
    EXPECT_EQ(view.GetDefaultSpacing().xOffset, 40);
}

// In such a view the edits for the id offset, width and title width are disabled, while the gap
// between fields can still be set.
TEST_F(DesignerCommandTest, FromAnImageViewTheFieldDefaultEditsAreDisabled) {
    view.fixedDefaults = true;
    std::vector<bool> enabled;
    ModalDialog::SetRunner([&](ModalDialog& dialog) {
        dialog.OnInitDialog();
        for (int id : {DefaultSpacingDialog::IDC_IDOFFSET, DefaultSpacingDialog::IDC_WIDTH,
                       DefaultSpacingDialog::IDC_TITLEWIDTH, DefaultSpacingDialog::IDC_XGAP})
            enabled.push_back(dialog.IsItemEnabled(id));
        return ModalDialog::IDCANCEL;
    });
    view.OnDefaultValues();
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true}));
}

// With no runner set, a dialog counts as cancelled. The list, the change count and the dirty flag
// must then all be as before.
TEST_F(DesignerCommandTest, WithoutADialogRunnerTheDialogsCancel) {
    ProbeField* a = AddField(*list, 1, RECT{});
    AddField(*list, 2, RECT{});
    Select({a});
    view.OnDesignerCommand(cmd::ID_SHIFT_SELECTION);
    view.OnDefaultValues();
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(document.changes, 0);
    EXPECT_FALSE(view.IsFieldListDirty());
}

// A count of 5 asks for more places than there are, so field 1 goes down two places and stops at
// the end. The whole shift announces one layout change, not one for each step.
TEST_F(DesignerCommandTest, ShiftSelectionMovesUpToTheCountGiven) {
    ProbeField* a = AddField(*list, 1, RECT{});
    AddField(*list, 2, RECT{});
    AddField(*list, 3, RECT{});
    Select({a});
    auto script = std::make_shared<ScriptedRunner>();
    script->edit = [](ModalDialog& dialog) {
        EXPECT_EQ(dialog.GetTemplateId(), 263);
        EXPECT_EQ(dialog.GetCaption(), "Move Selection");
        EXPECT_EQ(dialog.IsDlgButtonChecked(MoveSelDlg::IDC_UP), 1);
        EXPECT_EQ(dialog.GetItemText(MoveSelDlg::IDC_COUNT), "0");
        dialog.OnClicked(MoveSelDlg::IDC_DOWN);
        dialog.SetItemText(MoveSelDlg::IDC_COUNT, " 5 ");
    };
    ModalDialog::SetRunner([script](ModalDialog& dialog) { return (*script)(dialog); });
    view.ShiftSelection();
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(document.changes, 1);
    EXPECT_TRUE(view.IsFieldListDirty());

    // A count that is not a whole number makes OnOK refuse, and the order from the first shift
    // stays.
    script->edit = [](ModalDialog& dialog) { dialog.SetItemText(MoveSelDlg::IDC_COUNT, "2x"); };
    view.ShiftSelection();
    EXPECT_TRUE(script->refused);
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{2, 3, 1}));
}

// Blanks around the number and a sign are allowed. Empty text, inner blanks and numbers too large
// for the type give no value at all, so the dialog can refuse them instead of moving by a wrong
// count.
TEST(MoveSelDlgTest, OnlyAWholeIntegerIsTakenAsTheCount) {
    EXPECT_EQ(MoveSelDlg::ParseInteger("12"), 12);
    EXPECT_EQ(MoveSelDlg::ParseInteger(" -3 "), -3);
    EXPECT_EQ(MoveSelDlg::ParseInteger("+4"), 4);
    EXPECT_FALSE(MoveSelDlg::ParseInteger(""));
    EXPECT_FALSE(MoveSelDlg::ParseInteger("  "));
    EXPECT_FALSE(MoveSelDlg::ParseInteger("1 2"));
    EXPECT_FALSE(MoveSelDlg::ParseInteger("99999999999"));
    MoveSelDlg dialog;
    EXPECT_EQ(dialog.GetCount(), 0);
    EXPECT_EQ(dialog.GetDirection(), MoveSelDlg::kUp);
}

// Unlike the move count, this conversion cannot fail. It skips leading blanks, reads up to the
// first character that is no digit, gives 0 if it found none, and holds numbers that are too large
// at the limits of a 32-bit integer.
TEST(DefaultSpacingDialogTest, TextsConvertLikeAPlainStringToInteger) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"17", 17},   {"  -4", -4},
                          {"12px", 12}, {"px", 0},
                          {"", 0},      {"99999999999", 2147483647},
                          {"+8", 8},    {"-99999999999", -2147483648}};
    for (const Case& c : cases)
        EXPECT_EQ(DefaultSpacingDialog::TextToInt(c.text), c.value) << c.text;
}

// The view has neither window nor list, so each command must also cope with having nothing to work
// on and still report itself as known.
TEST(DesignerMenuTest, EveryMenuItemRunsACommandOfTheView) {
    EXPECT_EQ(std::size(cmd::kMenuItems), 26u);
    TestView view;
    for (const cmd::MenuItem& item : cmd::kMenuItems)
        EXPECT_TRUE(view.OnDesignerCommand(item.commandId)) << item.text;
    EXPECT_STREQ(cmd::kPopupSpace, "&Space ");
}

// The shortcut a menu text names after its tab, in one spelling: "Alt + RightArrow" and
// "Left Arrow" read as "Alt+Right" and "Left".
std::string ShortcutOfText(const std::string& text) {
    // The shortcut follows the tab; a text without one names no key and gives an empty string.
    const size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return {};
    std::string shortcut = text.substr(tab + 1);
    // Blanks go first, so that "Left Arrow" and "LeftArrow" are the same by the time the word is
    // cut out.
    std::erase(shortcut, ' ');
    if (const size_t arrow = shortcut.find("Arrow"); arrow != std::string::npos)
        shortcut.erase(arrow, 5);
    return shortcut;
}

// Spells the modifiers in the fixed order Ctrl, Alt, Shift, so a menu text must use the same order
// to match. A key missing from the table becomes "?" and fails the comparison.
std::string ShortcutOfKey(const cmd::Key& key) {
    static const std::map<platform::UINT, std::string> kNames{
        {platform::VK_LEFT, "Left"}, {platform::VK_UP, "Up"}, {platform::VK_RIGHT, "Right"},
        {platform::VK_DOWN, "Down"}, {cmd::kF9, "F9"},        {cmd::kF10, "F10"},
        {'O', "O"}};
    const auto name = kNames.find(key.key);
    return std::string(key.control ? "Ctrl+" : "") + (key.alt ? "Alt+" : "") + (key.shift ? "Shift+" : "") +
           (name == kNames.end() ? "?" : name->second);
}

// Compares the menu texts with the key table in both directions: an item without a shortcut must
// have no key, and one with a shortcut must have exactly that key, which in turn leads back to its
// command.
TEST(DesignerMenuTest, EveryShortcutAMenuTextNamesIsTheKeyOfItsCommandAndNoOther) {
    size_t named = 0;
    for (const cmd::MenuItem& item : cmd::kMenuItems) {
        const std::string shortcut = ShortcutOfText(item.text);
        const auto* key = std::ranges::find(cmd::kKeys, item.commandId, &cmd::Key::commandId);
        if (shortcut.empty()) {
            EXPECT_EQ(key, std::end(cmd::kKeys)) << item.text << " names no key but has one";
            continue;
        }
        ++named;
        ASSERT_NE(key, std::end(cmd::kKeys)) << item.text;
        EXPECT_EQ(ShortcutOfKey(*key), shortcut) << item.text;
        EXPECT_EQ(cmd::CommandOfKey(key->key, key->control, key->alt, key->shift), item.commandId) << item.text;
    }
    // If each key is named by a menu text the counts agree; a key that no menu shows would make
    // the table larger.
    EXPECT_EQ(named, std::size(cmd::kKeys));
    // The modifiers held must be exactly the key's: a plain arrow still moves the selection.
    EXPECT_EQ(cmd::CommandOfKey(platform::VK_UP, false, false, false), 0);
    EXPECT_EQ(cmd::CommandOfKey(platform::VK_UP, false, false, true), 0);
    EXPECT_EQ(cmd::CommandOfKey(platform::VK_UP, true, true, true), 0);
    // O with Ctrl and Alt together is no shortcut either, so an extra modifier is not ignored.
    EXPECT_EQ(cmd::CommandOfKey('O', true, true, false), 0);
}

} // namespace
} // namespace TheTovrik::testing
