/*
 * Checks how a FieldList moves its focus mark by keyboard: entering and leaving focus mode, then
 * walking by list order, by id and by position over the fields that may take the mark. The fixture
 * joins one list to a FakeContainer, which records repaints, events and device contexts. Tests
 * that do not depend on position give their fields empty rectangles. The two tests at the end
 * leave the list out and feed numbers straight to FieldGeometryOrderer, whose scores explain the
 * arrow key results.
 */
#include "FieldTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldGeometryOrderer.h"
#include "fields/FieldList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::AddField;
using testing::FakeContainer;
using testing::HoldKeys;
using testing::ProbeField;

class FieldListFocusTest : public ::testing::Test {
protected:
    FieldListFocusTest() { list.SetContainer(&container); }
    // The modifier state set by HoldKeys lies outside the fixture, so it is reset here to keep it
    // from reaching the next test. The list lets go of the container while both still exist.
    ~FieldListFocusTest() override {
        HoldKeys(false, false);
        list.SetContainer(nullptr);
    }

    // OnKeyDown gets no modifiers as arguments, so Shift and Ctrl are set before the call and let
    // go after it. The result says whether the list handled the key, not whether the mark moved.
    bool Key(platform::UINT key, bool shift = false, bool ctrl = false) {
        HoldKeys(shift, ctrl);
        const bool handled = list.OnKeyDown(0, key);
        HoldKeys(false, false);
        return handled;
    }

    FakeContainer container;
    FieldList list{1};
};

// One field is disabled and the other hidden, so neither may take the mark. The key still counts
// as handled, and the last focus id keeps its starting value of -1.
TEST_F(FieldListFocusTest, SpaceWithoutAnAcceptedFieldLeavesFocusModeOff) {
    AddField(list, 1, RECT{})->SetEnabled(false);
    AddField(list, 2, RECT{})->SetVisible(false);
    EXPECT_TRUE(Key(platform::VK_SPACE));
    EXPECT_FALSE(list.IsFocusMode());
    EXPECT_EQ(list.GetLastFocusId(), -1);
}

TEST_F(FieldListFocusTest, SpaceTurnsFocusModeOnAndOff) {
    AddField(list, 1, RECT{})->SetEnabled(false);
    ProbeField* b = AddField(list, 2, RECT{});
    EXPECT_TRUE(Key(platform::VK_SPACE));
    EXPECT_TRUE(list.IsFocusMode());
    EXPECT_EQ(list.GetFocusField(), b);
    EXPECT_TRUE(b->HasFocusMark());
    EXPECT_TRUE(Key(platform::VK_SPACE));
    EXPECT_FALSE(list.IsFocusMode());
    EXPECT_FALSE(b->HasFocusMark());
    // The id stays on record after the mode ends, so that the next start can return to that field.
    EXPECT_EQ(list.GetLastFocusId(), 2);
    EXPECT_EQ(container.openDCs, 0);
}

TEST_F(FieldListFocusTest, MovingTheFocusMarkRepaintsTheFieldsWithoutAClientDC) {
    ProbeField* a = AddField(list, 1, RECT{10, 10, 50, 20});
    ProbeField* b = AddField(list, 2, RECT{10, 30, 50, 40});
    // Compares device rectangles with logical ones, which works because the list has zoom 1 and no
    // scroll offset. The two fields need different rectangles to be told apart.
    const auto repainted = [this](const BaseField* field) {
        return std::find(container.invalidated.begin(), container.invalidated.end(), field->GetRect()) !=
               container.invalidated.end();
    };
    list.BeginFocusMode(nullptr);
    EXPECT_TRUE(repainted(a));
    container.ClearRecords();
    ASSERT_TRUE(list.SetFocusField(b));
    EXPECT_TRUE(repainted(a) && repainted(b));
    container.ClearRecords();
    list.EndFocusMode();
    EXPECT_TRUE(repainted(b));
    EXPECT_FALSE(a->HasFocusMark() || b->HasFocusMark());
    // A client DC costs the window a surface of its size.
    EXPECT_EQ(container.createdDCs, 0);
}

TEST_F(FieldListFocusTest, FocusModeReturnsToTheFieldItLastMarked) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    list.BeginFocusMode(nullptr);
    ASSERT_TRUE(list.SetFocusField(b));
    EXPECT_FALSE(a->HasFocusMark());
    EXPECT_TRUE(Key(platform::VK_ESCAPE));
    list.BeginFocusMode(nullptr);
    EXPECT_EQ(list.GetFocusField(), b);
    list.EndFocusMode();
    b->SetEnabled(false);
    list.BeginFocusMode(nullptr);
    EXPECT_EQ(list.GetFocusField(), a);
}

TEST_F(FieldListFocusTest, SetFocusFieldNeedsFocusModeAndAnAcceptedField) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* off = AddField(list, 2, RECT{});
    off->SetEnabled(false);
    EXPECT_FALSE(list.SetFocusField(a));
    list.BeginFocusMode(nullptr);
    EXPECT_FALSE(list.SetFocusField(nullptr));
    EXPECT_FALSE(list.SetFocusField(off));
    EXPECT_TRUE(list.SetFocusField(a));
    EXPECT_EQ(list.GetFocusField(), a);
}

TEST_F(FieldListFocusTest, TabWrapsBothWays) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    ProbeField* c = AddField(list, 3, RECT{});
    // A disabled field at the end makes the wrap matter: Tab from c must pass it to reach a, and
    // Shift+Tab from a must pass it to reach c.
    AddField(list, 4, RECT{})->SetEnabled(false);
    list.BeginFocusMode(nullptr);
    ASSERT_TRUE(list.SetFocusField(c));
    EXPECT_TRUE(Key(platform::VK_TAB));
    EXPECT_EQ(list.GetFocusField(), a);
    EXPECT_TRUE(Key(platform::VK_TAB));
    EXPECT_EQ(list.GetFocusField(), b);
    EXPECT_TRUE(Key(platform::VK_TAB, true));
    EXPECT_EQ(list.GetFocusField(), a);
    EXPECT_TRUE(Key(platform::VK_TAB, true));
    EXPECT_EQ(list.GetFocusField(), c);
}

TEST_F(FieldListFocusTest, ShiftEndMarksTheLastAcceptedFieldInOrder) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    list.BeginFocusMode(nullptr);
    EXPECT_TRUE(Key(platform::VK_END, true));
    EXPECT_EQ(list.GetFocusField(), b);
    EXPECT_TRUE(Key(platform::VK_HOME, true));
    EXPECT_EQ(list.GetFocusField(), a);
}

// Page Down from 9 lands on the reserved id and goes on to 5, but Page Up from 5 passes it over
// and gives 9. Ctrl+End and Ctrl+Home do not stop on it either.
TEST_F(FieldListFocusTest, PageKeysWalkByIdAndSkipTheReservedId) {
    ProbeField* low = AddField(list, 5, RECT{});
    AddField(list, FieldList::kSkippedByPrevId, RECT{});
    ProbeField* mid = AddField(list, 7, RECT{});
    ProbeField* high = AddField(list, 9, RECT{});
    list.BeginFocusMode(nullptr);
    ASSERT_TRUE(list.SetFocusField(high));
    EXPECT_TRUE(Key(platform::VK_NEXT));
    EXPECT_EQ(list.GetFocusField()->GetId(), FieldList::kSkippedByPrevId);
    EXPECT_TRUE(Key(platform::VK_NEXT));
    EXPECT_EQ(list.GetFocusField(), low);
    EXPECT_TRUE(Key(platform::VK_PRIOR));
    EXPECT_EQ(list.GetFocusField(), high);
    EXPECT_TRUE(Key(platform::VK_PRIOR));
    EXPECT_EQ(list.GetFocusField(), mid);
    EXPECT_TRUE(Key(platform::VK_END, false, true));
    EXPECT_EQ(list.GetFocusField(), high);
    EXPECT_TRUE(Key(platform::VK_HOME, false, true));
    EXPECT_EQ(list.GetFocusField(), low);
    // List order would give the reserved field here, as it was added right after 5. Ctrl+Down goes
    // by id instead and gives 7.
    EXPECT_TRUE(Key(platform::VK_DOWN, false, true));
    EXPECT_EQ(list.GetFocusField(), mid);
    EXPECT_TRUE(Key(platform::VK_UP, false, true));
    EXPECT_EQ(list.GetFocusField(), low);
}

// A later field of equal id does not displace the one met first, even when the last id is asked
// for.
TEST_F(FieldListFocusTest, EqualIdsGoToTheFirstInOrder) {
    ProbeField* first = AddField(list, 3, RECT{});
    AddField(list, 3, RECT{});
    EXPECT_EQ(list.GetFirstById(nullptr), first);
    EXPECT_EQ(list.GetLastById(nullptr), first);
}

// Home takes the field at left 10 and top 20, although field 1 comes first in the list and field 3
// starts higher, at top 10. End takes the field at left 100.
TEST_F(FieldListFocusTest, HomeAndEndGoByPosition) {
    AddField(list, 1, RECT{50, 50, 60, 60});
    ProbeField* tie1 = AddField(list, 2, RECT{10, 20, 20, 30});
    AddField(list, 3, RECT{20, 10, 30, 20});
    ProbeField* far = AddField(list, 4, RECT{100, 10, 110, 20});
    list.BeginFocusMode(nullptr);
    EXPECT_TRUE(Key(platform::VK_HOME));
    EXPECT_EQ(list.GetFocusField(), tie1);
    EXPECT_TRUE(Key(platform::VK_END));
    EXPECT_EQ(list.GetFocusField(), far);
}

TEST_F(FieldListFocusTest, ArrowsMoveByGeometry) {
    ProbeField* start = AddField(list, 1, RECT{10, 10, 60, 24});
    ProbeField* right = AddField(list, 2, RECT{70, 10, 120, 24});
    ProbeField* below = AddField(list, 3, RECT{70, 40, 120, 54});
    list.BeginFocusMode(nullptr);
    ASSERT_EQ(list.GetFocusField(), start);
    EXPECT_TRUE(Key(platform::VK_RIGHT));
    EXPECT_EQ(list.GetFocusField(), right);
    EXPECT_TRUE(Key(platform::VK_DOWN));
    EXPECT_EQ(list.GetFocusField(), below);
    // Left from below: the field straight above scores 3 x 120, the far one 60 + 3 x 120.
    EXPECT_TRUE(Key(platform::VK_LEFT));
    EXPECT_EQ(list.GetFocusField(), right);
    // Up from a field takes one level with it, to its left, before nothing at all.
    EXPECT_TRUE(Key(platform::VK_UP));
    EXPECT_EQ(list.GetFocusField(), start);
    // Nothing lies above this field, so the mark stays, yet the key still counts as handled.
    EXPECT_TRUE(Key(platform::VK_UP));
    EXPECT_EQ(list.GetFocusField(), start);
    // Ctrl moves by list order instead.
    EXPECT_TRUE(Key(platform::VK_RIGHT, false, true));
    EXPECT_EQ(list.GetFocusField(), right);
    EXPECT_TRUE(Key(platform::VK_LEFT, false, true));
    EXPECT_EQ(list.GetFocusField(), start);
}

// Top and bottom are both 10, so the search gives null although another field stands right beside
// this one.
TEST_F(FieldListFocusTest, AFieldWithoutHeightHasNoHorizontalNeighbour) {
    ProbeField* flat = AddField(list, 1, RECT{10, 10, 60, 10});
    AddField(list, 2, RECT{70, 10, 120, 24});
    EXPECT_EQ(list.FindHorizontalNeighbour(flat, false, nullptr), nullptr);
    EXPECT_EQ(list.FindHorizontalNeighbour(nullptr, false, nullptr), nullptr);
}

// Space is left out of the loop because it would turn focus mode on. Enter and the letter come
// back unhandled, so a caller can still use them itself.
TEST_F(FieldListFocusTest, KeysOutsideFocusModeAreHandledButChangeNothing) {
    AddField(list, 1, RECT{});
    for (platform::UINT key :
         {platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP, platform::VK_DOWN, platform::VK_HOME,
          platform::VK_END, platform::VK_PRIOR, platform::VK_NEXT, platform::VK_TAB, platform::VK_ESCAPE})
        EXPECT_TRUE(Key(key)) << key;
    EXPECT_FALSE(list.IsFocusMode());
    EXPECT_FALSE(Key(platform::VK_RETURN));
    EXPECT_FALSE(Key('A'));
}

TEST_F(FieldListFocusTest, EnterActivatesTheMarkedField) {
    ProbeField* field = AddField(list, 1, RECT{});
    list.BeginFocusMode(nullptr);
    EXPECT_TRUE(Key(platform::VK_RETURN));
    EXPECT_EQ(field->clicks, 1);
    EXPECT_EQ(container.events, std::vector<BaseField*>{field});
    EXPECT_TRUE(list.IsFocusMode());
}

TEST_F(FieldListFocusTest, AClickInFocusModeKeepsTheMarkWhereItWas) {
    ProbeField* a = AddField(list, 1, RECT{0, 0, 20, 20});
    ProbeField* b = AddField(list, 2, RECT{30, 0, 50, 20});
    list.BeginFocusMode(nullptr);
    list.OnMouseDown(0, 40, 10, nullptr);
    list.OnMouseUp(0, 40, 10, true);
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(list.GetFocusField(), a);
}

TEST_F(FieldListFocusTest, RemovingTheFocusFieldTakesItsMark) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    list.BeginFocusMode(nullptr);
    ASSERT_TRUE(list.RemoveField(a));
    EXPECT_FALSE(a->HasFocusMark());
    EXPECT_EQ(list.GetFocusField(), nullptr);
    // Focus mode is still on but no field is marked, so Tab has no starting point and takes the
    // first accepted field.
    EXPECT_TRUE(Key(platform::VK_TAB));
    EXPECT_EQ(list.GetFocusField(), b);
    delete a;
}

TEST_F(FieldListFocusTest, SearchesInOrderFallBackToTheEnds) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    ProbeField* c = AddField(list, 3, RECT{});
    c->SetEnabled(false);
    const FieldFilter* filter = FieldList::GetDefaultFocusFilter();
    // The only field after b is rejected, and the search gives a, the first accepted one. Nothing
    // at all follows c or precedes a, and those searches give null.
    EXPECT_EQ(list.GetNextInOrder(b, filter), a);
    EXPECT_EQ(list.GetNextInOrder(c, filter), nullptr);
    EXPECT_EQ(list.GetPrevInOrder(a, filter), nullptr);
    EXPECT_EQ(list.GetLastInOrder(filter), b);
    EXPECT_EQ(list.GetFirstInOrder(nullptr), a);
    a->SetEnabled(false);
    b->SetEnabled(false);
    // With all three fields rejected these give the plain ends of the list, not null, so a result
    // from them may be a field the filter refuses.
    EXPECT_EQ(list.GetFirstInOrder(filter), a);
    EXPECT_EQ(list.GetLastInOrder(filter), c);
    BaseField stranger(9, nullptr, FT_CAPTION);
    EXPECT_EQ(list.GetNextInOrder(&stranger, nullptr), nullptr);
    EXPECT_EQ(FieldList(2).GetNextInOrder(nullptr, nullptr), nullptr);
}

TEST_F(FieldListFocusTest, ControlFieldsTakeTurnsWithAWrap) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    ProbeField* c = AddField(list, 3, RECT{});
    // While no field is a control, the search takes plain fields and wraps round the ends.
    EXPECT_EQ(list.GetNextControlField(c), a);
    EXPECT_EQ(list.GetPrevControlField(a), c);
    c->control = true;
    EXPECT_EQ(list.GetNextControlField(c), c);
    EXPECT_EQ(list.GetNextControlField(nullptr), c);
    EXPECT_EQ(list.GetNextControlField(a), c);
    EXPECT_EQ(list.GetPrevControlField(a), c);
    a->control = true;
    EXPECT_EQ(list.GetNextControlField(c), a);
    EXPECT_EQ(list.GetNextControlField(b), c);
    EXPECT_EQ(list.GetPrevControlField(b), a);
    EXPECT_EQ(list.GetPrevControlField(a), c);
    EXPECT_EQ(list.GetPrevControlField(c), a);
    a->SetEnabled(false);
    EXPECT_EQ(list.GetNextControlField(c), c);
    EXPECT_EQ(FieldList(2).GetNextControlField(nullptr), nullptr);
}

// Items are given by id, place along the search and the two edges across it. Item 2 is 60 ahead on
// the same line and scores 60. Item 3 is as far ahead but 160 - 40 = 120 across, which counts
// three times: 60 + 360 = 420. ScoreCandidates and PickBest go by array index, FindNeighbour by
// id.
TEST(FieldGeometryOrdererTest, TheNearestAheadWinsWithCrossDistancesWeighted) {
    FieldGeometryOrderer orderer;
    orderer.AddItem(1, 10, 40, 96);
    orderer.AddItem(2, 70, 40, 96);
    orderer.AddItem(3, 70, 160, 216);
    orderer.ScoreCandidates(0, false);
    EXPECT_EQ(orderer.GetItems()[1].score, 60);
    EXPECT_EQ(orderer.GetItems()[2].score, 420);
    EXPECT_EQ(orderer.PickBest(0, false), 1);
    // The id is both input and result: the start goes in, the neighbour comes out, and a failed
    // search leaves it as it was.
    int32_t id = 1;
    EXPECT_TRUE(orderer.FindNeighbour(id, false));
    EXPECT_EQ(id, 2);
    id = 1;
    EXPECT_FALSE(orderer.FindNeighbour(id, true));
    EXPECT_EQ(id, 1);
    // The primaries are restored after a backward search.
    EXPECT_EQ(orderer.GetItems()[2].primary, 70);
    id = 7;
    EXPECT_FALSE(orderer.FindNeighbour(id, false));
}

TEST(FieldGeometryOrdererTest, TiesGoToTheNearestAcrossThenByDirection) {
    FieldGeometryOrderer orderer;
    orderer.AddItem(1, 0, 10, 20);
    // Equal scores of 30: one ahead by 30 on the same line, one level with the start but below.
    orderer.AddItem(2, 30, 10, 20);
    orderer.AddItem(3, 0, 20, 30);
    orderer.AddItem(4, 30, 10, 20);
    // Items 2 and 4 are 30 ahead and 0 across; item 3 is 0 ahead and 10 across, giving 3 x 10 =
    // 30. The smaller distance across rules out item 3. Between 2 and 4 a forward pick takes the
    // earlier index, 1, and a backward pick the later, 3.
    orderer.ScoreCandidates(0, false);
    EXPECT_EQ(orderer.PickBest(0, false), 1);
    EXPECT_EQ(orderer.PickBest(0, true), 3);
    // Level items behind in the array are skipped going forward, ahead of it going backward.
    FieldGeometryOrderer level;
    level.AddItem(1, 0, 10, 20);
    level.AddItem(2, 0, 10, 20);
    int32_t id = 2;
    EXPECT_FALSE(level.FindNeighbour(id, false));
    id = 1;
    EXPECT_TRUE(level.FindNeighbour(id, false));
    EXPECT_EQ(id, 2);
}

} // namespace
} // namespace TheTovrik
