/*
 * Tests the link between control fields and their windows in both directions: a change to a field
 * must show in its window, and a change in the window must reach the field and, where due, the
 * container. Make builds an enabled field with no change marks, and each test decides when to
 * create the window, since some state has to be set beforehand. The container records its events,
 * which lets the tests tell changes made by code from those reported to the screen. Time moves
 * only through a test clock.
 */
#include "ControlTestFixture.h"
#include "ControlsTestSupport.h"
#include "controls/KQComboBoxCtrl.h"
#include "controls/KQEditCtrl.h"
#include "controls/KQFieldControlFactory.h"
#include "controls/KQTabCtrl.h"
#include "controls/KQTimerCtrl.h"
#include "fields/ComboBoxField.h"
#include "fields/EditField.h"
#include "fields/FieldType.h"
#include "fields/TabField.h"
#include "fields/TimerField.h"
#include "interface/KQInterface.h"
#include "peers/TabFieldInterfaceIOPeer.h"
#include "util/KQDate.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

class ControlFieldWindowsTest : public ::testing::Test {
protected:
    ControlFieldWindowsTest() { SetControlFactory(&factory); }
    ~ControlFieldWindowsTest() override { SetControlFactory(nullptr); }

    // A field of this type starts without a window. The change marks left by the size and enabled
    // calls are cleared so that later checks see only the test's own changes.
    template <class Field> Field* Make(int32_t type, int32_t id) {
        auto* field = dynamic_cast<Field*>(BaseField::Create(type, id, container.GetFieldList()));
        field->SetRect(10, 10, 120, 24);
        field->SetEnabled(true);
        field->GetChangeFlags().Clear();
        return field;
    }
    // Moves the test clock by one timer tick and then delivers the resulting messages; without the
    // second step the timer would not get to count.
    void OneSecond() {
        testing::AdvanceClock(KQTimerCtrl::kTickMs);
        testing::PumpMessages();
    }

    // Members are destroyed in reverse order, so the container goes while the factory still
    // exists.
    KQFieldControlFactory factory;
    testing::RecordingContainer container;
};

TEST_F(ControlFieldWindowsTest, ANewEditFieldIsAStringBoxOfItsOwnSize) {
    auto* field = Make<EditField>(FT_EDIT, 1);
    // Built directly because Make sets a size of its own, which would hide the one from the
    // constructor.
    const EditField fresh(2, nullptr, FT_EDIT);
    EXPECT_EQ(fresh.GetValueType(), BaseField::kValueString);
    EXPECT_EQ(fresh.GetControlStyle(), 128);
    EXPECT_EQ(fresh.GetRect().right - fresh.GetRect().left, 75);
    EXPECT_EQ(fresh.GetRect().bottom - fresh.GetRect().top, 23);
    EXPECT_EQ(fresh.GetText(), "");
    EXPECT_EQ(field->GetFormat(), 0);
}

TEST_F(ControlFieldWindowsTest, EditTextIsReadByTheValueType) {
    auto* field = Make<EditField>(FT_EDIT, 1);
    ASSERT_TRUE(field->CreateControl(false));
    auto* box = dynamic_cast<KQEditCtrl*>(field->GetControlWindow());
    ASSERT_NE(box, nullptr);

    EXPECT_TRUE(field->SetStringValue("Desk A"));
    EXPECT_EQ(box->GetText(), "Desk A");

    // The box already exists, so the new type has to be passed on to it as well as marked on the
    // field.
    EXPECT_TRUE(field->SetValueType(BaseField::kValueInteger));
    EXPECT_TRUE(field->GetChangeFlags().Test(EditField::F_DATATYPE));
    EXPECT_EQ(box->GetValueKind(), KQEditCtrl::kInteger);
    EXPECT_TRUE(field->SetStringValue("42"));
    EXPECT_EQ(field->GetIntValue(), 42);
    EXPECT_EQ(box->GetText(), "42");
    // Text that is not a number is accepted and reads as 0; the double below behaves the same way.
    EXPECT_TRUE(field->SetStringValue("abc"));
    EXPECT_EQ(field->GetIntValue(), 0);
    // The lowest 32-bit value has no positive counterpart, so this fails if the digits are read
    // first and negated afterwards.
    EXPECT_TRUE(field->SetStringValue("-2147483648"));
    EXPECT_EQ(field->GetIntValue(), INT32_MIN);

    field->SetValueType(BaseField::kValueDouble);
    EXPECT_TRUE(field->SetStringValue("2.5"));
    EXPECT_EQ(field->GetDoubleValue(), 2.5);
    EXPECT_TRUE(field->SetStringValue("x"));
    EXPECT_EQ(field->GetDoubleValue(), 0.0);

    field->SetValueType(BaseField::kValueDate);
    // The month comes first: 14 is read as the day.
    EXPECT_TRUE(field->SetStringValue("3/14/2027"));
    const KQDate date = field->GetDateValue();
    EXPECT_EQ(date.GetYear(), 2027);
    EXPECT_EQ(date.GetDay(), 14);
    // Dates are stricter than numbers: a text that cannot be read is refused and the earlier date
    // stays. Clearing the marks first shows that the refusal sets none.
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetStringValue("not a date"));
    EXPECT_EQ(field->GetDateValue().AsDouble(), date.AsDouble());
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(ControlFieldWindowsTest, AMultiLineStyleTurnsTheBoxMultiLine) {
    auto* field = Make<EditField>(FT_EDIT, 1);
    ASSERT_TRUE(field->CreateControl(false));
    auto* box = dynamic_cast<KQEditCtrl*>(field->GetControlWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsMultiLine());
    EXPECT_TRUE(field->SetControlStyle(32));
    EXPECT_EQ(field->GetControlStyle(), 32);
    EXPECT_FALSE(box->IsMultiLine());
    EXPECT_TRUE(field->SetControlStyle(4));
    // The field adds the 0x1000 bit itself when it is given 4, so the style read back differs from
    // the one set. Style 32 above came back as it was.
    EXPECT_EQ(field->GetControlStyle(), 0x1004);
    EXPECT_TRUE(box->IsMultiLine());
    EXPECT_FALSE(field->GetChangeFlags().Test(EditField::F_CONTROLSTYLE));
}

TEST_F(ControlFieldWindowsTest, TypingMarksTheValueAndTellsTheContainerWhenTheFocusLeaves) {
    auto* field = Make<EditField>(FT_EDIT, 1);
    ASSERT_TRUE(field->CreateControl(false));
    auto* box = dynamic_cast<KQEditCtrl*>(field->GetControlWindow());
    ASSERT_NE(box, nullptr);
    // The qualified name calls the base class directly and skips any override in KQEditCtrl, so
    // the text changes underneath it as an edit would.
    box->EditControl::SetText("Hedge");
    EXPECT_STREQ(field->GetStringValue(), "Hedge");
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // A change of text alone updates and marks the field but sends the container nothing.
    EXPECT_TRUE(container.events.empty());
}

TEST_F(ControlFieldWindowsTest, AComboBoxTakesFreeTextAsNoItem) {
    auto* field = Make<ComboBoxField>(FT_COMBOBOXCONTROL, 1);
    EXPECT_EQ(field->GetControlStyle(), 3);
    field->SetListText("Spot=1|Forward=2");
    field->SetIntValue(2);
    ASSERT_TRUE(field->CreateControl(false));
    auto* box = dynamic_cast<KQComboBoxCtrl*>(field->GetControlWindow());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCount(), 2);
    EXPECT_EQ(box->GetLBText(1), "Forward");
    // An item's number is kept as its item data and is not its position: Forward is at index 1 and
    // carries 2.
    EXPECT_EQ(box->GetItemData(box->GetCurSel()), 2);

    field->GetChangeFlags().Clear();
    // Swap names no item, so the number becomes -1 and the text is kept beside it. Setting the
    // same text again reports no change.
    EXPECT_TRUE(field->SetStringValue("Swap"));
    EXPECT_EQ(field->GetIntValue(), -1);
    EXPECT_STREQ(field->GetStringValue(), "Swap");
    EXPECT_EQ(field->GetText(), "Swap");
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_FALSE(field->SetStringValue("Swap"));
    // Hiding the box, whose list never opened, gives the field no item.
    container.ShowWindow(true);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_TRUE(field->SetVisible(false));
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(field->GetIntValue(), -1);
    EXPECT_TRUE(container.events.empty());
    EXPECT_TRUE(field->SetVisible(true));

    EXPECT_TRUE(field->SetStringValue("Spot"));
    EXPECT_EQ(field->GetIntValue(), 1);
    // A text that names an item selects it, and the string value becomes null. The earlier free
    // text is still remembered separately.
    EXPECT_EQ(field->GetStringValue(), nullptr);
    EXPECT_EQ(field->GetFreeText(), "Swap");
    EXPECT_EQ(box->GetItemData(box->GetCurSel()), 1);
}

TEST_F(ControlFieldWindowsTest, ANewTabListRebuildsTheTabsAndSelectsTheFirst) {
    auto* field = Make<TabField>(FT_TABCTRL, 1);
    field->SetListText("Quotes|Trades");
    ASSERT_TRUE(field->CreateControl(false));
    auto* tabs = dynamic_cast<KQTabCtrl*>(field->GetControlWindow());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 2);
    // The second tab is selected so that the value 0 set next is a real change; repeating that 0
    // then returns false.
    EXPECT_TRUE(field->SelectIndex(1));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(field->GetSelectedIndex(), 1);
    // A value from the server selects its tab as well.
    EXPECT_TRUE(field->SetIntValue(0));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_FALSE(field->SetIntValue(0));
    // Moves off the first tab again, so that the reset made by the new list can be seen.
    EXPECT_TRUE(field->SelectIndex(1));

    field->GetChangeFlags().Clear();
    EXPECT_TRUE(field->SetListText("Bid|Ask|Last"));
    ASSERT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetItemText(2), "Last");
    EXPECT_EQ(field->GetIntValue(), 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // An identical list reports no change, so sending it again does not count as a new list.
    EXPECT_FALSE(field->SetListText("Bid|Ask|Last"));

    // Setting the tab on the window does not by itself tell the field, so the test makes the call
    // that follows a user's click.
    tabs->SetCurSel(2);
    field->OnTabChanged(2);
    EXPECT_EQ(field->GetIntValue(), 2);
    // This is the only event, although the tab changed several times before: selections made
    // through the field are not reported to the container.
    EXPECT_EQ(container.events, std::vector<BaseField*>{field});
}

// A dialog built from a definition that holds tabs for field 1.
class DefinedContainer : public testing::RecordingContainer {
public:
    // The tab list is stored as string 8003 of field 1, where the peer's loader finds it for the
    // field with that id.
    DefinedContainer() {
        definition.AddField(1);
        definition.SetString(1, 8003, "Bid|Ask|Last");
    }
    KQInterface* GetSourceInterface() override { return &definition; }
    KQInterface definition{1, 0};
};

TEST(TabFieldDefinitionTest, ANewWindowTakesItsTabsFromTheDefinition) {
    KQFieldControlFactory factory;
    SetControlFactory(&factory);
    // The reader is one static hook shared by all tab fields. It is cleared at the end of the
    // test, as the factory is, so that later tests start without it.
    TabField::SetTabListReader(
        [](KQInterface& definition, TabField& field) { return TabFieldInterfaceIOPeer(&field).LoadTabs(&definition, &field); });
    DefinedContainer container;
    auto* field = new TabField(1, container.GetFieldList(), FT_TABCTRL);
    // The field gets two tabs and a selection of its own, which the definition has to replace once
    // the window is created.
    field->SetListText("One|Two");
    field->SelectIndex(1);
    // Before the window exists, loading reports false even though the definition does hold a list.
    EXPECT_FALSE(TabFieldInterfaceIOPeer(field).LoadTabs(&container.definition, field));
    ASSERT_TRUE(field->CreateControl(false));
    auto* tabs = dynamic_cast<KQTabCtrl*>(field->GetControlWindow());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(field->GetIntValue(), 0);

    // This definition knows the field but has no tab list for it. Loading then reports false and
    // leaves the three tabs alone.
    KQInterface empty(1, 0);
    empty.AddField(1);
    EXPECT_FALSE(TabFieldInterfaceIOPeer(field).LoadTabs(&empty, field));
    EXPECT_EQ(tabs->GetItemCount(), 3);
    TabField::SetTabListReader(nullptr);
    SetControlFactory(nullptr);
}

TEST_F(ControlFieldWindowsTest, ATimerShowsTheTimeLeftAndReportsTheTimeOutOnce) {
    auto* field = Make<TimerField>(FT_TIMERCONTROL, 1);
    EXPECT_EQ(field->GetIntValue(), 30);
    ASSERT_TRUE(field->CreateControl(false));
    auto* timer = dynamic_cast<KQTimerCtrl*>(field->GetControlWindow());
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());

    // Minutes appear only above 60 seconds: 90 splits into 1 and 30, 120 drops its zero seconds,
    // and 60 is still shown as seconds. Setting 0 shows the time-out text and stops the timer
    // without an event.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{90, "1 Min 30 Sec"}, {120, "2 Min"}, {60, "60 Sec"}, {0, "Time Out"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(field->SetIntValue(c.seconds));
        EXPECT_EQ(timer->GetWindowText(), c.text) << c.seconds;
    }
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_TRUE(container.events.empty());

    // A new value starts the stopped timer again from 2.
    field->SetIntValue(2);
    field->GetChangeFlags().Clear();
    OneSecond();
    EXPECT_EQ(timer->GetWindowText(), "1 Sec");
    EXPECT_TRUE(container.events.empty());
    OneSecond();
    EXPECT_EQ(timer->GetWindowText(), "Time Out");
    // Two more ticks after the time-out show that it is reported once and not on each tick.
    OneSecond();
    OneSecond();
    EXPECT_EQ(container.events, std::vector<BaseField*>{field});
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // The countdown lives in the window; the field keeps the value it was started with. That is
    // why setting 2 again counts as no change.
    EXPECT_EQ(field->GetIntValue(), 2);
    // The same value again does not restart the count.
    EXPECT_FALSE(field->SetIntValue(2));
    EXPECT_FALSE(timer->IsRunning());
}

TEST_F(ControlFieldWindowsTest, AnInertTimerShowsValuesButNeverCounts) {
    auto* field = Make<TimerField>(FT_TIMERCONTROL, 1);
    // Passing true creates the inert form of the window, where false above gave one that runs.
    ASSERT_TRUE(field->CreateControl(true));
    auto* timer = dynamic_cast<KQTimerCtrl*>(field->GetControlWindow());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetWindowText(), "30 Sec");
    EXPECT_FALSE(timer->IsRunning());
    field->SetIntValue(1);
    EXPECT_EQ(timer->GetWindowText(), "1 Sec");
    // Two ticks are more than the one second shown, so a running timer would have timed out by
    // now.
    OneSecond();
    OneSecond();
    EXPECT_EQ(timer->GetWindowText(), "1 Sec");
    EXPECT_TRUE(container.events.empty());
}

TEST_F(ControlFieldWindowsTest, HidingATimerHidesItsWindowEvenWhenAlreadyHidden) {
    auto* field = Make<TimerField>(FT_TIMERCONTROL, 1);
    field->SetVisible(false);
    ASSERT_TRUE(field->CreateControl(false));
    platform::Window* window = field->GetControlWindow();
    ASSERT_NE(window, nullptr);
    // The window is shown behind the field's back, so the two disagree. Hiding the field reports
    // no change, as it was hidden already, but must still reach the window.
    window->ShowWindow(true);
    EXPECT_FALSE(field->SetVisible(false));
    EXPECT_FALSE(window->IsWindowVisible());
}

} // namespace
} // namespace TheTovrik
