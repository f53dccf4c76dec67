/*
 * Pins down how BaseField stores values, marks changes, repaints, blinks and moves between lists.
 * Tests that need a list put a ProbeField into the fixture's FieldList, whose FakeContainer
 * records invalidated rectangles, events and open device contexts and lets painted pixels be read
 * back; the others use a loose BaseField. Blinking is driven by RunTicks, so tests count ticks
 * instead of waiting. The colour table is a shared singleton, so a test that needs another style
 * switches it through ScopedColorStyle. Many tests clear the container's records first, since
 * adding or setting up a field may leave some.
 */
#include "fields/BaseField.h"
#include "FieldTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::AddField;
using testing::FakeContainer;
using testing::ProbeField;
using testing::RunTicks;

// Runs a test under a colour style and puts the light one back.
class ScopedColorStyle {
public:
    explicit ScopedColorStyle(int style) { ColorManager::Instance().SetActiveTable(style); }
    // Goes to the light style whatever was active before, so a scope nested in another would end
    // in light, not in the outer style.
    ~ScopedColorStyle() { ColorManager::Instance().SetActiveTable(ColorManager::LightBackground); }
};

class BaseFieldTest : public ::testing::Test {
protected:
    BaseFieldTest() { list.SetContainer(&container); }
    // Detaches the container while both members still exist, so the list goes down without one.
    ~BaseFieldTest() override { list.SetContainer(nullptr); }

    // Declared before the list, so it is destroyed after it.
    FakeContainer container;
    FieldList list{1};
};

TEST_F(BaseFieldTest, ANewFieldHasTheDefaults) {
    // A loose field without a list: the values come from the constructor alone.
    BaseField field(3, nullptr, FT_CAPTION);
    EXPECT_EQ(field.GetRect(), (RECT{0, 0, 131, 14}));
    EXPECT_TRUE(field.IsVisible());
    EXPECT_FALSE(field.IsEnabled());
    EXPECT_TRUE(field.IsBlankable());
    EXPECT_FALSE(field.IsRoundToFormat());
    EXPECT_EQ(field.GetImageType(), -1);
    EXPECT_EQ(field.GetJustify(), 1);
    EXPECT_EQ(field.GetTitleJustify(), 0);
    EXPECT_EQ(field.GetResetTime(), 10);
    EXPECT_EQ(field.GetInterval(), 10);
    EXPECT_FALSE(field.IsRunning());
    EXPECT_EQ(field.GetManualSupportMask(), 2);
    // The colours and the font style read -1 while nothing has set them, and HasAttributes below
    // shows that reading them creates no attributes.
    EXPECT_EQ(field.GetForeColor(), -1);
    EXPECT_EQ(field.GetBackColor(), -1);
    EXPECT_EQ(field.GetTitleForeColor(), -1);
    EXPECT_EQ(field.GetTitleBackColor(), -1);
    EXPECT_EQ(field.GetFontStyle(), -1);
    EXPECT_EQ(field.GetState(), BaseField::kStateNormal);
    EXPECT_EQ(field.GetManual(), BaseField::kManualNone);
    EXPECT_EQ(field.GetValueType(), BaseField::kValueNone);
    EXPECT_TRUE(field.GetChangeFlags().IsEmpty());
    EXPECT_FALSE(field.HasAttributes());
    // The starting rectangle depends on the field type: a list root starts empty where a caption
    // starts at 131 by 14.
    EXPECT_EQ(BaseField(0, nullptr, FT_LISTROOT).GetRect(), (RECT{}));
}

// One setter with what its first effective call must do: the flag it marks, whether it repaints,
// and whether it creates the attributes. set runs three times with the same value, so that value
// must differ from the one a field from AddField starts with.
struct SetterCase {
    const char* name;
    int bit;
    bool repaint;
    bool attribute;
    std::function<bool(BaseField&)> set;
};

// Takes each setter through three rounds: a new value, the same value again, and the same value
// under track-all. A new setter needs a row in the table to be covered.
TEST_F(BaseFieldTest, EverySetterStoresMarksAndRepaintsOnlyOnAChange) {
    // SetEnabled(false) counts as a change in the first row because the field from AddField is
    // enabled, unlike a bare BaseField, which starts disabled.
    const std::vector<SetterCase> cases{
        {"SetEnabled", FieldFlags::F_ENABLED, true, false, [](BaseField& f) { return f.SetEnabled(false); }},
        {"SetPaintFrame", FieldFlags::F_PAINTFRAME, true, false,
         [](BaseField& f) { return f.SetPaintFrame(4); }},
        {"SetBlankable", FieldFlags::F_BLANKABLE, false, false,
         [](BaseField& f) { return f.SetBlankable(false); }},
        {"SetRoundToFormat", FieldFlags::F_ROUNDTOFORMAT, false, false,
         [](BaseField& f) { return f.SetRoundToFormat(true); }},
        {"SetFormat", FieldFlags::F_FORMAT, true, false, [](BaseField& f) { return f.SetFormat(12); }},
        {"SetLeft", FieldFlags::F_LEFT, true, false, [](BaseField& f) { return f.SetLeft(10); }},
        {"SetTop", FieldFlags::F_TOP, true, false, [](BaseField& f) { return f.SetTop(10); }},
        {"SetWidth", FieldFlags::F_WIDTH, true, false, [](BaseField& f) { return f.SetWidth(10); }},
        {"SetHeight", FieldFlags::F_HEIGHT, true, false, [](BaseField& f) { return f.SetHeight(10); }},
        {"SetState", FieldFlags::F_STATE, true, false, [](BaseField& f) { return f.SetState(2); }},
        {"SetManual", FieldFlags::F_MANUAL, true, false, [](BaseField& f) { return f.SetManual(3); }},
        {"SetTitle", FieldFlags::F_TITLE, true, true, [](BaseField& f) { return f.SetTitle("Bid"); }},
        {"SetTitleWidth", FieldFlags::F_TITLEWIDTH, true, true,
         [](BaseField& f) { return f.SetTitleWidth(30); }},
        {"SetTitleJustify", FieldFlags::F_TITLEJUSTIFY, true, true,
         [](BaseField& f) { return f.SetTitleJustify(1); }},
        {"SetJustify", FieldFlags::F_JUSTIFY, true, true, [](BaseField& f) { return f.SetJustify(-1); }},
        {"SetAlign", FieldFlags::F_ALIGN, true, true, [](BaseField& f) { return f.SetAlign(1); }},
        {"SetResetTime", FieldFlags::F_RESETTIME, false, true,
         [](BaseField& f) { return f.SetResetTime(5); }},
        {"SetManualSupportMask", FieldFlags::F_MANUALSUPPORTMASK, false, true,
         [](BaseField& f) { return f.SetManualSupportMask(6); }},
        {"SetForeColor", FieldFlags::F_FORECOLOR, true, true, [](BaseField& f) { return f.SetForeColor(3); }},
        {"SetBackColor", FieldFlags::F_BACKCOLOR, true, true, [](BaseField& f) { return f.SetBackColor(3); }},
        {"SetTitleForeColor", FieldFlags::F_TITLEFORECOLOR, true, true,
         [](BaseField& f) { return f.SetTitleForeColor(3); }},
        {"SetTitleBackColor", FieldFlags::F_TITLEBACKCOLOR, true, true,
         [](BaseField& f) { return f.SetTitleBackColor(3); }},
        {"SetImageType", FieldFlags::F_IMAGETYPE, false, false,
         [](BaseField& f) { return f.SetImageType(2); }},
        {"SetFontType", FieldFlags::F_FONTTYPE, true, true, [](BaseField& f) { return f.SetFontType(1); }},
        {"SetFontName", FieldFlags::F_FONTNAME, true, true,
         [](BaseField& f) { return f.SetFontName("Arial"); }},
        {"SetFontSize", FieldFlags::F_FONTSIZE, true, true, [](BaseField& f) { return f.SetFontSize(12); }},
        {"SetFontStyle", FieldFlags::F_FONTSTYLE, true, true, [](BaseField& f) { return f.SetFontStyle(8); }},
        {"SetToolTip", FieldFlags::F_CUSTOM4, false, true, [](BaseField& f) { return f.SetToolTip("tip"); }},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh field per case keeps marks and attributes of one setter out of the next one's
        // checks.
        ProbeField* field = AddField(list, 100, RECT{0, 0, 131, 14});
        container.ClearRecords();
        EXPECT_TRUE(c.set(*field));
        // Compares the whole set of flags, so a setter that marks a second group fails as well.
        EXPECT_EQ(field->GetChangeFlags(), FieldFlags().Set(c.bit));
        EXPECT_EQ(!container.invalidated.empty(), c.repaint);
        EXPECT_EQ(field->HasAttributes(), c.attribute);

        // Without this the mark of the first round would hide whether the second one marks
        // anything.
        field->GetChangeFlags().Clear();
        container.ClearRecords();
        EXPECT_FALSE(c.set(*field));
        EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
        EXPECT_TRUE(container.invalidated.empty());

        // Track-all marks the group although nothing changed, while the return value still says no
        // change.
        field->SetTrackAllChanges(true);
        EXPECT_FALSE(c.set(*field));
        EXPECT_EQ(field->GetChangeFlags(), FieldFlags().Set(c.bit));
        // Taken out before the delete, so the list keeps no pointer to a dead field and id 100 is
        // free for the next case.
        list.RemoveField(field);
        delete field;
    }
}

TEST_F(BaseFieldTest, MovingOneEdgeKeepsTheSizeAndMarksOneGroup) {
    BaseField field(1, nullptr, FT_CAPTION);
    EXPECT_TRUE(field.SetLeft(10));
    // The right edge follows the left, 131 to 141, so the width stays 131 and F_WIDTH stays
    // unmarked.
    EXPECT_EQ(field.GetRect(), (RECT{10, 0, 141, 14}));
    EXPECT_EQ(field.GetChangeFlags(), FieldFlags().Set(FieldFlags::F_LEFT));

    BaseField other(2, nullptr, FT_CAPTION);
    // Here the right edge stays at 131. The width falls to 121, yet the one edge given a new value
    // marks F_LEFT alone.
    EXPECT_TRUE(other.SetRect(10, 0, 131, 14));
    EXPECT_EQ(other.GetChangeFlags(), FieldFlags().Set(FieldFlags::F_LEFT));

    BaseField tracked(3, nullptr, FT_CAPTION);
    tracked.SetTrackAllChanges(true);
    // The rectangle equals the default, so nothing changes, but under track-all SetRect marks all
    // four groups.
    EXPECT_FALSE(tracked.SetRect(0, 0, 131, 14));
    EXPECT_EQ(tracked.GetChangeFlags().GetMask(), FieldFlags()
                                                      .Set(FieldFlags::F_LEFT)
                                                      .Set(FieldFlags::F_TOP)
                                                      .Set(FieldFlags::F_WIDTH)
                                                      .Set(FieldFlags::F_HEIGHT)
                                                      .GetMask());
    tracked.GetChangeFlags().Clear();
    // A setter for one edge marks its own group under track-all, not the four that SetRect marks.
    EXPECT_FALSE(tracked.SetTop(0));
    EXPECT_EQ(tracked.GetChangeFlags(), FieldFlags().Set(FieldFlags::F_TOP));
}

TEST_F(BaseFieldTest, ARectangleChangeRepaintsTheOldAndTheNewPlace) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 131, 14});
    container.ClearRecords();
    field->SetLeft(50);
    // The old place comes first, then the new one; 50 + 131 gives the right edge 181. Without the
    // old place the field's former picture would stay on the window.
    EXPECT_EQ(container.invalidated, (std::vector<RECT>{{0, 0, 131, 14}, {50, 0, 181, 14}}));
}

TEST_F(BaseFieldTest, TrackAllMarksAnUnchangedValue) {
    BaseField field(1, nullptr, FT_CAPTION);
    field.SetTrackAllChanges(true);
    // A loose field starts disabled, so this sets the value it already has.
    EXPECT_FALSE(field.SetEnabled(false));
    EXPECT_TRUE(field.GetChangeFlags().Test(FieldFlags::F_ENABLED));
}

TEST_F(BaseFieldTest, AnAttributeSetterMakesTheAttributesEvenWithoutAChange) {
    BaseField field(1, nullptr, FT_CAPTION);
    // A null title equals the empty one a field starts with, so there is no change to report or
    // mark. The attributes are created before that comparison, which is why they exist afterwards.
    EXPECT_FALSE(field.SetTitle(nullptr));
    EXPECT_TRUE(field.HasAttributes());
    EXPECT_TRUE(field.GetChangeFlags().IsEmpty());
}

// In the light style -1 is the default font style. Setting it on a field without attributes ends
// before attributes or marks are made, so even track-all leaves no trace, while 0 is a real change
// here.
TEST_F(BaseFieldTest, TheDefaultFontStyleMakesNothingEvenUnderTrackAll) {
    BaseField field(1, nullptr, FT_CAPTION);
    field.SetTrackAllChanges(true);
    EXPECT_FALSE(field.SetFontStyle(-1));
    EXPECT_FALSE(field.HasAttributes());
    EXPECT_TRUE(field.GetChangeFlags().IsEmpty());
    EXPECT_TRUE(field.SetFontStyle(0));
    EXPECT_EQ(field.GetFontStyle(), 0);
}

// In the dark style the default is 0, so the roles turn round: 0 is the value that creates
// nothing. Code that compares font styles has to allow for the active style.
TEST_F(BaseFieldTest, UnderADarkStyleAMissingFontStyleReadsAsZero) {
    ScopedColorStyle dark(ColorManager::DarkBackground);
    BaseField field(1, nullptr, FT_CAPTION);
    EXPECT_EQ(field.GetFontStyle(), 0);
    EXPECT_FALSE(field.SetFontStyle(0));
    EXPECT_FALSE(field.HasAttributes());
    // -1 is not the default here, but it is what the attributes start with.
    EXPECT_FALSE(field.SetFontStyle(-1));
    EXPECT_TRUE(field.HasAttributes());
    // The attributes hold -1, which still reads as 0 under this style.
    EXPECT_EQ(field.GetFontStyle(), 0);
}

// Even 0 on a field that does not blink returns true and marks F_BLINKINTERVAL, but it starts
// nothing. A caller cannot use the return value to tell whether the interval differed.
TEST_F(BaseFieldTest, SetBlinkIntervalAlwaysReportsAChange) {
    BaseField field(1, nullptr, FT_CAPTION);
    EXPECT_TRUE(field.SetBlinkInterval(0));
    EXPECT_TRUE(field.GetChangeFlags().Test(FieldFlags::F_BLINKINTERVAL));
    EXPECT_FALSE(field.IsBlinkOn());
    EXPECT_FALSE(field.IsRunning());
}

TEST_F(BaseFieldTest, SetResetTimeTakesEffectAtTheNextStart) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 10});
    // Starts an endless blink with the default period of 10 ticks, before the reset time changes.
    field->SetBlinkInterval(-1);
    field->SetResetTime(3);
    // The getter answers with the new period at once, though the running phase keeps the old one.
    EXPECT_EQ(field->GetInterval(), 3);
    RunTicks(9);
    // Still the old period of 10 ticks: on since the start.
    EXPECT_TRUE(field->IsBlinkOn());
    // The tenth tick ends the phase begun with the old period; with 3 the field would have gone
    // off at tick 3.
    RunTicks(1);
    EXPECT_FALSE(field->IsBlinkOn());
    // Stops the endless blink so the field no longer runs when the test ends.
    field->SetBlinkInterval(0);
}

TEST_F(BaseFieldTest, SetIdRekeysTheListAndRefusesAnIdInUse) {
    ProbeField* a = AddField(list, 1, RECT{});
    AddField(list, 2, RECT{});
    // Inside a list even the field's own id is refused, since it is already in use there.
    EXPECT_FALSE(a->SetId(1));
    EXPECT_FALSE(a->SetId(2));
    EXPECT_EQ(a->GetId(), 1);
    EXPECT_TRUE(a->SetId(5));
    // The list must find the field under the new id and forget the old one, or a lookup by id 1
    // would still reach it.
    EXPECT_EQ(list.FindField(5), a);
    EXPECT_EQ(list.FindField(1), nullptr);

    // A loose field has no list to clash with, so its own id is accepted too.
    BaseField loose(1, nullptr, FT_CAPTION);
    EXPECT_TRUE(loose.SetId(1));
    EXPECT_TRUE(loose.SetId(9));
    EXPECT_EQ(loose.GetId(), 9);
}

// A change made outside an update repaints without a flash. One made while the list applies an
// update turns the blink on for a single phase of the default 10 ticks.
TEST_F(BaseFieldTest, AStateChangeFlashesOnlyDuringAnUpdate) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 10});
    container.ClearRecords();
    EXPECT_TRUE(field->SetState(BaseField::kStateError));
    EXPECT_FALSE(container.invalidated.empty());
    EXPECT_FALSE(field->IsBlinkOn());
    EXPECT_FALSE(field->IsRunning());

    list.SetApplyingUpdate(true);
    EXPECT_TRUE(field->SetState(BaseField::kStateNotAvailable));
    // Switched off before the ticks run: the flag matters when the state is set, and a flash
    // already begun goes on without it.
    list.SetApplyingUpdate(false);
    EXPECT_TRUE(field->IsBlinkOn());
    RunTicks(9);
    EXPECT_TRUE(field->IsBlinkOn());
    // Cleared after nine ticks, so what is recorded next comes from the end of the flash alone.
    container.ClearRecords();
    RunTicks(1);
    EXPECT_FALSE(field->IsBlinkOn());
    // The flash ends with a repaint of the field, merged with the window's next paint.
    EXPECT_EQ(container.invalidated, (std::vector<RECT>{{0, 0, 50, 10}}));
    // The field was not painted directly and no device context stayed open; the invalidated
    // rectangle is the whole effect.
    EXPECT_EQ(field->valuePaints, 0);
    EXPECT_EQ(container.openDCs, 0);
    // Three more periods show that the flash does not repeat.
    RunTicks(30);
    EXPECT_FALSE(field->IsBlinkOn());
}

// With a period of one tick and an interval of 2, the first phase is on from the start. Tick 1
// turns it off, tick 2 on for the second time, tick 3 off, and it stays off at tick 4. So the
// interval counts the on phases, not the switches.
TEST_F(BaseFieldTest, ABlinkIntervalShowsThatManyPhases) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 10});
    field->SetResetTime(1);
    EXPECT_TRUE(field->SetBlinkInterval(2));
    EXPECT_TRUE(field->IsBlinkOn());
    std::vector<bool> phases;
    for (int i = 0; i < 4; ++i) {
        RunTicks(1);
        phases.push_back(field->IsBlinkOn());
    }
    EXPECT_EQ(phases, (std::vector<bool>{false, true, false, false}));
    EXPECT_FALSE(field->IsRunning());
    // The count of phases shown stays readable after the blink has ended.
    EXPECT_EQ(field->GetBlinkCount(), 2);
}

// An interval of -1 sets no limit. The blink starts on, so odd ticks turn it off and even ticks
// on, which makes 10 on phases in 20 ticks.
TEST_F(BaseFieldTest, AnEndlessBlinkGoesOnUntilTheIntervalIsCleared) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 10});
    field->SetResetTime(1);
    field->SetBlinkInterval(-1);
    int onPhases = 0;
    for (int i = 0; i < 20; ++i) {
        RunTicks(1);
        onPhases += field->IsBlinkOn() ? 1 : 0;
    }
    EXPECT_EQ(onPhases, 10);
    // Clearing the interval ends the blink at once, even though tick 20 had just turned it on.
    field->SetBlinkInterval(0);
    EXPECT_FALSE(field->IsBlinkOn());
    EXPECT_FALSE(field->IsRunning());
}

TEST_F(BaseFieldTest, HidingAFieldInFocusModeMovesTheMark) {
    ProbeField* a = AddField(list, 1, RECT{0, 0, 10, 10});
    ProbeField* b = AddField(list, 2, RECT{20, 0, 30, 10});
    ProbeField* c = AddField(list, 3, RECT{40, 0, 50, 10});
    // Focus mode starts with the mark on the first field, a.
    list.BeginFocusMode(nullptr);
    ASSERT_EQ(list.GetFocusField(), a);
    // The mark was on a, not on the field being hidden; it still moves, to c, the visible field
    // after b.
    EXPECT_TRUE(b->SetVisible(false));
    EXPECT_EQ(list.GetFocusField(), c);
    EXPECT_TRUE(c->HasFocusMark());
    EXPECT_FALSE(a->HasFocusMark());

    // Hides the marked field with a key held. With b hidden already, a is the one visible field
    // left to take the mark.
    testing::HoldKeys(true, false);
    container.ClearRecords();
    c->SetVisible(false);
    // Released straight after the call, so the held key affects nothing but that one hiding.
    testing::HoldKeys(false, false);
    EXPECT_EQ(list.GetFocusField(), a);
    // Hiding repaints the place the field leaves.
    EXPECT_NE(std::find(container.invalidated.begin(), container.invalidated.end(), RECT{40, 0, 50, 10}),
              container.invalidated.end());
    EXPECT_FALSE(c->IsVisible());
}

// The clone copies the field's own data, such as title, rectangle and change flags. The press and
// the focus mark belong to the field's part in its list, and the clone starts without a list.
TEST_F(BaseFieldTest, ACloneKeepsTheMaskButNotThePressOrTheMark) {
    ProbeField* field = AddField(list, 4, RECT{0, 0, 20, 10});
    field->SetTitle("Bid");
    // Sets the press, and focus mode below sets the mark, so the clone has something it must not
    // take over.
    field->SetHighlighted(true, nullptr);
    list.BeginFocusMode(nullptr);
    ASSERT_TRUE(field->HasFocusMark());
    std::unique_ptr<BaseField> clone = field->Clone();
    EXPECT_EQ(clone->GetChangeFlags(), field->GetChangeFlags());
    EXPECT_EQ(clone->GetTitle(), "Bid");
    EXPECT_FALSE(clone->IsHighlighted());
    EXPECT_FALSE(clone->HasFocusMark());
    EXPECT_EQ(clone->GetFieldList(), nullptr);
    EXPECT_EQ(clone->GetRect(), field->GetRect());

    FieldList other(2);
    // The unique_ptr gives up the clone before it joins a list; otherwise it would delete the
    // field at the end of the scope while the list still knew it.
    BaseField* moved = clone.release();
    ASSERT_TRUE(moved->SetFieldList(&other, -1));
    // A flash in the new list proves that the clone blinks by itself: it starts on and ends after
    // its own 10 ticks. This list has no container, so blinking must work without one.
    other.SetApplyingUpdate(true);
    moved->SetState(BaseField::kStateBlank);
    EXPECT_TRUE(moved->IsBlinkOn());
    RunTicks(10);
    EXPECT_FALSE(moved->IsBlinkOn());
}

TEST_F(BaseFieldTest, SetFieldListMovesBetweenListsAndWithinOne) {
    ProbeField* a = AddField(list, 1, RECT{});
    ProbeField* b = AddField(list, 2, RECT{});
    ProbeField* c = AddField(list, 3, RECT{});
    // An index past the end puts the field last: with three fields, 10 becomes 2 and the order is
    // b, c, a.
    EXPECT_TRUE(a->SetFieldList(&list, 10));
    EXPECT_EQ(list.IndexOf(a), 2);
    EXPECT_TRUE(a->SetFieldList(&list, 0));
    EXPECT_EQ(list.IndexOf(a), 0);

    FieldList other(2);
    // Takes id 2 in the other list, so b cannot join it. A refused move must leave b where it was
    // instead of dropping it from both lists.
    AddField(other, 2, RECT{});
    EXPECT_FALSE(b->SetFieldList(&other, 0));
    EXPECT_EQ(b->GetFieldList(), &list);
    // Id 3 is free there, so c moves to the front of the other list and a and b remain in this
    // one.
    EXPECT_TRUE(c->SetFieldList(&other, 0));
    EXPECT_EQ(other.GetFieldAt(0), c);
    EXPECT_EQ(list.FindField(3), nullptr);
    EXPECT_EQ(list.GetFieldCount(), 2);

    // A field sharing its id with a later one leaves its own list, not the other field.
    ProbeField* twin = AddField(list, 1, RECT{});
    // The list now holds a, b and twin, and id 1 finds the later one. Removing a by its id would
    // take twin out; removing it by pointer leaves b at 0 and twin at 1.
    FieldList third(3);
    ASSERT_TRUE(a->SetFieldList(&third, -1));
    EXPECT_EQ(list.IndexOf(a), -1);
    EXPECT_EQ(list.IndexOf(twin), 1);
    EXPECT_EQ(list.FindField(1), twin);
}

// The results are colour indexes, not colours. Being disabled gives 43, both in the light style
// and in the Windows one.
TEST_F(BaseFieldTest, TheStateColorFollowsTheColourStyle) {
    BaseField field(1, nullptr, FT_CAPTION);
    EXPECT_EQ(field.GetStateColor(), 43);
    field.SetEnabled(true);
    field.SetManual(BaseField::kManualTemporaryGlobal);
    {
        ScopedColorStyle dark(ColorManager::DarkBackground);
        // The same enabled field with a manual value gives 40 in the dark style and 49 in the
        // Windows one, so the manual value shows in the latter.
        EXPECT_EQ(field.GetStateColor(), 40);
    }
    {
        ScopedColorStyle windows(ColorManager::WindowsScheme);
        EXPECT_EQ(field.GetStateColor(), 49);
        field.SetManual(BaseField::kManualNone);
        // Without the manual value the Windows style falls back to 40, which shows that the 49
        // came from it.
        EXPECT_EQ(field.GetStateColor(), 40);
        field.SetEnabled(false);
        EXPECT_EQ(field.GetStateColor(), 43);
    }
    // An own back colour wins over the state: the field is still disabled and would otherwise give
    // 43.
    field.SetBackColor(7);
    EXPECT_EQ(field.GetStateColor(), 7);
}

// The first code places the text across, the second down: -1 at the near edge and 1 at the far
// edge, both 2 pixels inside, and 0 in the middle without a margin. With an extent of 30 by 14 the
// centred text would start at 10 + 35 = 45 and 20 + 13 = 33.
TEST_F(BaseFieldTest, TextOriginPlacesTextByTheCodes) {
    auto dc = container.CreateClientDC();
    const RECT rect{10, 20, 110, 60};
    EXPECT_EQ(TextOrigin(*dc, rect, "x", -1, -1), (platform::POINT{12, 22}));
    // Measured on the same device context, so the expected points hold for whatever font it has
    // selected.
    const platform::SIZE extent = dc->GetTextExtent("Total");
    EXPECT_EQ(TextOrigin(*dc, rect, "Total", 0, 0),
              (platform::POINT{10 + (100 - extent.cx) / 2, 20 + (40 - extent.cy) / 2}));
    EXPECT_EQ(TextOrigin(*dc, rect, "Total", 1, 1), (platform::POINT{108 - extent.cx, 58 - extent.cy}));
    // Different codes for the two directions, so swapping them would be noticed.
    EXPECT_EQ(TextOrigin(*dc, rect, "Total", -1, 1), (platform::POINT{12, 58 - extent.cy}));
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(BaseFieldTest, ACaptionWithoutWidthLeavesTheFontAsItWas) {
    // Left and right are both 5, so there is no area to paint. The large font and the title below
    // make sure that a font left selected would differ from the one before.
    ProbeField* field = AddField(list, 1, RECT{5, 5, 5, 20});
    field->SetFontSize(30);
    field->SetTitle("Bid");
    auto dc = container.CreateClientDC();
    const platform::Font before = dc->GetCurrentFont();
    field->Paint(*dc);
    EXPECT_EQ(dc->GetCurrentFont(), before);
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(BaseFieldTest, ACaptionFillsItsRectangleInTheTitleBackColour) {
    ProbeField* field = AddField(list, 1, RECT{10, 10, 60, 30});
    field->SetTitleBackColor(183);
    auto dc = container.CreateClientDC();
    field->Paint(*dc);
    const platform::COLORREF red = ColorManager::Instance().GetColor(183);
    // Right and bottom lie outside the rectangle: 59, 29 is the last pixel filled and 60, 30 the
    // first one left alone.
    EXPECT_EQ(container.At(10, 10), red);
    EXPECT_EQ(container.At(59, 29), red);
    EXPECT_NE(container.At(60, 30), red);
    // An empty title takes the list's scheme colour.
    field->SetTitleBackColor(-1);
    field->Paint(*dc);
    EXPECT_EQ(container.At(30, 20), ColorManager::Instance().GetColor(list.GetBackgroundColorIndex()));
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(BaseFieldTest, FrameCodesPickColourAndThickness) {
    ProbeField* field = AddField(list, 1, RECT{10, 10, 60, 40});
    // The title takes the first 10 pixels, so the frame runs from x = 20 to 60 instead of from 10.
    field->SetTitleWidth(10);
    field->SetPaintFrame(7);
    auto dc = container.CreateClientDC();
    // A known white ground lets the checks tell a pixel the frame painted from one it left alone.
    dc->FillRect(RECT{0, 0, 100, 100}, platform::Brush(0xFFFFFF));
    field->PaintFrame(*dc);
    const platform::COLORREF red = ColorManager::Instance().GetColor(183);
    // Code 7 draws two pixels thick: rows 10 and 11 are coloured and row 12 is not, and on the
    // right the line covers x = 58.
    EXPECT_EQ(container.At(20, 10), red);
    EXPECT_EQ(container.At(20, 11), red);
    EXPECT_EQ(container.At(30, 12), 0xFFFFFFu);
    EXPECT_EQ(container.At(58, 20), red);
    // The title area stays outside the frame.
    EXPECT_EQ(container.At(15, 10), 0xFFFFFFu);

    // Code 1 leaves the top line white here, so a frame code other than zero does not imply a
    // visible line. The refill removes the frame drawn before.
    field->SetPaintFrame(1);
    dc->FillRect(RECT{0, 0, 100, 100}, platform::Brush(0xFFFFFF));
    field->PaintFrame(*dc);
    EXPECT_EQ(container.At(20, 10), 0xFFFFFFu);

    // No refill is needed, as the check above found this pixel still white.
    field->SetPaintFrame(5);
    field->PaintFrame(*dc);
    EXPECT_EQ(container.At(20, 10), ColorManager::Instance().GetColor(93));
    container.ReleaseClientDC(std::move(dc));
}

// The rectangle is passed by reference and comes back as the space left for the button's content:
// 10 + 3 = 13 at the left and top, 50 - 3 = 47 and 30 - 3 = 27 at the right and bottom. Callers
// that need the outer rectangle afterwards must keep a copy.
TEST_F(BaseFieldTest, AButtonFaceShrinksByThreeOnEverySide) {
    auto dc = container.CreateClientDC();
    RECT rect{10, 10, 50, 30};
    BaseField::Paint3DButton(*dc, rect, 15, false);
    EXPECT_EQ(rect, (RECT{13, 13, 47, 27}));
    // The outermost pixels at two opposite corners have the same colour, so the outline covers the
    // original rectangle up to its last pixel at 49, 29.
    EXPECT_EQ(container.At(10, 10), ColorManager::Instance().GetColor(18));
    EXPECT_EQ(container.At(49, 29), ColorManager::Instance().GetColor(18));
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(BaseFieldTest, OnlyAPrinterPageGetsAControlPrinted) {
    ProbeField* field = AddField(list, 1, RECT{10, 20, 60, 40});
    // The probe claims to have a control, so the empty list of moves below comes from the kind of
    // device context and not from a missing control.
    field->control = true;
    auto dc = container.CreateClientDC();
    field->PrintControl(*dc);
    EXPECT_TRUE(field->moves.empty());
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(BaseFieldTest, TheWidgetHostAnswersForTheList) {
    ProbeField* field = AddField(list, 1, RECT{10, 20, 60, 40});
    list.SetZoom(2.0);
    list.SetScrollOffset(5, 7);
    container.screenOrigin = platform::POINT{100, 200};
    // Zoom applies to the field first, then the scroll offset and the window's origin are added
    // unscaled: 10 * 2 + 5 + 100 = 125 and 20 * 2 + 7 + 200 = 247, and likewise 225 and 287 for
    // the far edges.
    EXPECT_EQ(field->GetScreenRect(), (RECT{125, 247, 225, 287}));
    EXPECT_EQ(field->GetParentWindow(), nullptr);
    EXPECT_NE(field->GetInterfaceLoader(), nullptr);

    testing::FakeWidget widget;
    // The widget the probe offers when activated. It is a local of this test, so the list must let
    // go of it before the test ends, which ReleaseWidget does.
    field->widgetOnClick = &widget;
    ASSERT_TRUE(list.ActivateField(field));
    EXPECT_EQ(list.GetActiveWidget(), &widget);
    // Releasing with true accepts the input: the field is handed the widget, the container gets
    // one event for the field, and the list no longer has a pressed field.
    EXPECT_EQ(field->ReleaseWidget(true), &widget);
    EXPECT_EQ(field->accepted, std::vector<platform::Window*>{&widget});
    EXPECT_EQ(container.events, std::vector<BaseField*>{field});
    EXPECT_EQ(list.GetPressedField(), nullptr);
}

} // namespace
} // namespace TheTovrik
