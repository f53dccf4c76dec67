/*
 * Checks the buttons that show a number or open a popup of other fields, and the way the popup's
 * values return to the screen. A popup button is activated through the field list, which makes the
 * fake factory record a widget; the test then hands that widget an accessor over a second list and
 * calls ReleaseWidget to accept or cancel. Accepting copies values by field id, fires view actions
 * and reports to the container. A dynamic popup button adds a request before this: a click only
 * asks, and ShowPopup opens the popup of another button once the state is kPrepared. The last test
 * compares the painted buttons with a stored picture.
 */
#include "../common/ReferencePicture.h"
#include "WidgetTestSupport.h"
#include "fields/DoubleButtonField.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldListValueAccessor.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "fields/PopupButtonField.h"
#include "fields/ValueField.h"
#include "util/KQDate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeContainer;
using testing::FakeWidgetFactory;

// Records the view actions the list's fields ask for.
class ActionContainer : public FakeContainer {
public:
    void FireViewActions(int32_t fieldId) override { actions.push_back(fieldId); }
    // ClearRecords belongs to the base class and does not empty this vector, so the ids add up
    // over a whole test.
    std::vector<int32_t> actions;
};

TEST(DoubleButtonFieldTest, ShowsItsFormattedValueAndSendsItWhenPressed) {
    FieldList list(1);
    FakeContainer container;
    list.SetContainer(&container);
    auto* button = new DoubleButtonField(5, &list);
    EXPECT_EQ(button->GetType(), FT_DOUBLEBUTTON);
    EXPECT_EQ(button->GetValueType(), BaseField::kValueDouble);
    EXPECT_EQ(button->GetRect(), (platform::RECT{0, 0, 100, 25}));
    button->SetFormat(ValueField::kDefaultDoubleFormat);
    button->SetDoubleValue(1.5);
    // A plain value field with the same format and number supplies the expected text, so the test
    // does not fix how 1.5 is written.
    ValueField reference(6, nullptr, FT_DOUBLE);
    reference.SetFormat(ValueField::kDefaultDoubleFormat);
    reference.SetDoubleValue(1.5);
    ASSERT_EQ(button->GetCaptionLines().size(), 1u);
    EXPECT_EQ(button->GetCaptionLines()[0], reference.GetText());
    EXPECT_EQ(button->GetText(), reference.GetText());

    // The caption is the number itself, so a title is refused and none is stored.
    EXPECT_FALSE(button->SetTitle("Price"));
    EXPECT_EQ(button->GetTitle(), "");

    button->GetChangeFlags().Clear();
    EXPECT_TRUE(list.ActivateField(button));
    // Pressing leaves 1.5 unchanged; F_VALUE is raised to send it again.
    EXPECT_EQ(button->GetDoubleValue(), 1.5);
    EXPECT_TRUE(button->GetChangeFlags().Test(FieldFlags::F_VALUE));
    ASSERT_FALSE(container.events.empty());
    EXPECT_EQ(container.events.front(), button);
}

class PopupButtonTest : public ::testing::Test {
protected:
    PopupButtonTest() { screen.SetContainer(&container); }

    // Members are destroyed in reverse order, so the factory and the container outlive the screen,
    // which still points to the container.
    FakeWidgetFactory factory;
    ActionContainer container;
    FieldList screen{1};
};

TEST_F(PopupButtonTest, TitleIsTheItemsAndAnUntitledPopupIsCalledPopup) {
    auto* button = new PopupButtonField(100, &screen);
    EXPECT_EQ(button->GetType(), FT_POPUPBUTTON);
    EXPECT_EQ(button->GetTitle(), "");
    EXPECT_TRUE(button->SetTitle("Terms~More%none"));
    EXPECT_EQ(button->GetTitle(), "Terms~More%none");
    // The part after the tilde stays in the title but appears in neither caption.
    ASSERT_EQ(button->GetCaptionLines().size(), 1u);
    EXPECT_EQ(button->GetCaptionLines()[0], "Terms");
    EXPECT_TRUE(button->GetSecondCaptionLines().empty());
    // An item with empty text gives an empty title, which leads to the name "Popup" for the widget
    // opened below.
    button->SetListText("=0");
    EXPECT_EQ(button->GetTitle(), "");

    // No popup field at all still opens an empty popup.
    EXPECT_TRUE(screen.ActivateField(button));
    ASSERT_EQ(factory.widgets.size(), 1u);
    EXPECT_EQ(factory.Last()->kind, "Popup");
    // The order matters to the comparison: the title is set before the fields are loaded.
    EXPECT_EQ(factory.Last()->calls, (std::vector<std::string>{"Title=Popup", "LoadFromPopupButton"}));
}

TEST_F(PopupButtonTest, AcceptCopiesThePopupValuesIntoTheScreenAndRunsTheirActions) {
    auto* button = new PopupButtonField(100, &screen);
    auto* date = new ValueField(120, &screen, FT_DATE);
    auto* caption = new BaseField(130, &screen, FT_CAPTION);
    auto* choice = new ListField(140, &screen);
    auto* outside = new ValueField(150, &screen, FT_INTEGER);
    choice->SetListText("A|B|C");
    // Field 150 is left out on purpose to show that it is not copied, and 999 belongs to no field,
    // which accepting must survive.
    for (const int32_t id : {120, 130, 140, 999})
        button->AddPopupFieldId(id);

    // The popup's copies, changed by the user.
    FieldList popup(2);
    // The clones keep their ids, and the ids are what links a popup field to its field on the
    // screen.
    std::unique_ptr<BaseField> dateCopy = date->Clone();
    std::unique_ptr<BaseField> captionCopy = caption->Clone();
    std::unique_ptr<BaseField> choiceCopy = choice->Clone();
    std::unique_ptr<BaseField> outsideCopy = outside->Clone();
    for (auto* copy : {dateCopy.get(), captionCopy.get(), choiceCopy.get(), outsideCopy.get()})
        copy->SetFieldList(&popup, -1);
    // After SetFieldList the clones belong to the popup list. Each release gives up the
    // unique_ptr's claim, since otherwise the field would be deleted while the list still holds
    // it.
    dateCopy.release()->SetDateValue(KQDate(2020, 1, 2));
    popup.FindField(120)->SetManual(BaseField::kManualLocal);
    captionCopy.release()->SetState(BaseField::kStateNotAvailable);
    choiceCopy.release()->SetIntValue(2);
    outsideCopy.release()->SetIntValue(9);

    ASSERT_TRUE(screen.ActivateField(button));
    ASSERT_NE(factory.Last(), nullptr);
    // The fake widget has no fields of its own; the accessor is where the accepted values are read
    // from. It has to be set before ReleaseWidget.
    factory.Last()->accessor = std::make_unique<FieldListValueAccessor>(&popup);
    // Drops the events of the activation, so that the one checked below comes from accepting.
    container.ClearRecords();
    button->ReleaseWidget(true);

    EXPECT_EQ(date->GetDateValue(), KQDate(2020, 1, 2));
    EXPECT_EQ(date->GetManual(), BaseField::kManualLocal);
    // The copy brings over the value and the manual mark and leaves the date in the normal state.
    // For the caption, which holds no value, it is the state that travels.
    EXPECT_EQ(date->GetState(), BaseField::kStateNormal);
    EXPECT_EQ(caption->GetState(), BaseField::kStateNotAvailable);
    EXPECT_EQ(choice->GetIntValue(), 2);
    EXPECT_EQ(choice->GetText(), "C");
    // The popup list holds 9 for this field, but the button does not name it, so the screen keeps
    // 0.
    EXPECT_EQ(outside->GetIntValue(), 0);
    // Actions follow the fields with values, in the order of the popup ids; the caption gets none.
    // The container hears one event, from the button and not from the fields.
    EXPECT_EQ(container.actions, (std::vector<int32_t>{120, 140}));
    EXPECT_EQ(container.events, (std::vector<BaseField*>{button}));
}

TEST_F(PopupButtonTest, APopupWithoutValuesCopiesNothingButStillReports) {
    auto* button = new PopupButtonField(100, &screen);
    auto* value = new ValueField(120, &screen, FT_INTEGER);
    button->AddPopupFieldId(120);
    ASSERT_TRUE(screen.ActivateField(button));
    container.ClearRecords();
    // No accessor was given to the widget, so accepting has nothing to read. The value and the
    // actions stay untouched, and the button still reports once.
    button->ReleaseWidget(true);
    EXPECT_EQ(value->GetIntValue(), 0);
    EXPECT_TRUE(container.actions.empty());
    EXPECT_EQ(container.events.size(), 1u);
}

// Sets up the pair that the dynamic popup needs: the hidden button 200, which knows the popup's
// field 210, and the visible button 300, which refers to 200 by id and borrows its popup.
class DynamicPopupTest : public PopupButtonTest {
protected:
    DynamicPopupTest() {
        target = new PopupButtonField(200, &screen);
        target->SetVisible(false);
        target->AddPopupFieldId(210);
        shown = new ValueField(210, &screen, FT_INTEGER);
        dynamic = new DynamicPopupButtonField(300, &screen);
        dynamic->SetRect(40, 50, 80, 20);
        dynamic->SetPopupButtonFieldId(200);
    }

    PopupButtonField* target;
    ValueField* shown;
    DynamicPopupButtonField* dynamic;
};

TEST_F(DynamicPopupTest, AClickAsksTheServerWhichPreparesOnePopupThatReportsOnce) {
    EXPECT_EQ(dynamic->GetTarget(), target);
    dynamic->GetChangeFlags().Clear();
    ASSERT_TRUE(screen.ActivateField(dynamic));
    // The click changes the state and raises its flag, but creates no widget; that waits for the
    // prepared state.
    EXPECT_EQ(dynamic->GetPopupState(), DynamicPopupButtonField::kRequested);
    EXPECT_TRUE(dynamic->GetChangeFlags().Test(DynamicPopupButtonField::F_POPUPSTATE));
    EXPECT_TRUE(factory.widgets.empty());
    // The click and the closing of its (absent) editor both reach the container.
    EXPECT_EQ(container.events, (std::vector<BaseField*>{dynamic, dynamic}));

    // The server's record: the popup fields are filled and the state is 2.
    EXPECT_TRUE(dynamic->SetPopupState(DynamicPopupButtonField::kPrepared));
    dynamic->ShowPopup();
    ASSERT_EQ(factory.widgets.size(), 1u);
    EXPECT_EQ(factory.Last()->calls, (std::vector<std::string>{"Title=Popup", "LoadFromPopupButton"}));
    EXPECT_TRUE(dynamic->IsPopupOpen());
    // The target lends its popup without appearing itself. It takes over the dynamic button's
    // rectangle and owner, so the popup belongs to the place that was clicked.
    EXPECT_FALSE(target->IsVisible());
    EXPECT_EQ(target->GetRect(), dynamic->GetRect());
    EXPECT_EQ(target->GetOwnerField(), dynamic);
    // A second call while the popup is open does nothing, so the factory still counts one widget.
    dynamic->ShowPopup();
    EXPECT_EQ(factory.widgets.size(), 1u);

    // Stands for the popup's own fields, where the user has entered 77 under the same id as the
    // screen's field.
    FieldList popup(2);
    (new ValueField(210, &popup, FT_INTEGER))->SetIntValue(77);
    factory.Last()->accessor = std::make_unique<FieldListValueAccessor>(&popup);
    container.ClearRecords();
    target->ReleaseWidget(true);
    EXPECT_EQ(dynamic->GetPopupState(), DynamicPopupButtonField::kAccepted);
    EXPECT_FALSE(dynamic->IsPopupOpen());
    // Unlike a plain popup button, the target sends nothing for itself: the single event comes
    // from its owner.
    EXPECT_EQ(container.events, (std::vector<BaseField*>{dynamic}));
    // The popup's values reach the screen before the accepted state is reported.
    EXPECT_EQ(shown->GetIntValue(), 77);
    EXPECT_EQ(container.actions, (std::vector<int32_t>{210}));
    EXPECT_EQ(screen.GetActiveWidget(), nullptr);
}

TEST_F(DynamicPopupTest, ClosingWhileNotPreparedReportsNothing) {
    ASSERT_TRUE(screen.ActivateField(dynamic));
    // ShowPopup normally sets the owner. It is set by hand here to reach ReleaseWidget while the
    // state is still kRequested, where even an accepting close changes no state and sends no
    // event.
    target->SetOwnerField(dynamic);
    container.ClearRecords();
    target->ReleaseWidget(true);
    EXPECT_EQ(dynamic->GetPopupState(), DynamicPopupButtonField::kRequested);
    EXPECT_TRUE(container.events.empty());

    dynamic->SetPopupState(DynamicPopupButtonField::kPrepared);
    dynamic->ShowPopup();
    // The same close from the prepared state does count: false turns it into kCancelled with one
    // event, and the screen's value stays 0.
    target->ReleaseWidget(false);
    EXPECT_EQ(dynamic->GetPopupState(), DynamicPopupButtonField::kCancelled);
    EXPECT_EQ(container.events, (std::vector<BaseField*>{dynamic}));
    EXPECT_EQ(shown->GetIntValue(), 0);
}

TEST_F(DynamicPopupTest, StatesAreSetAsTheProtocolSays) {
    dynamic->SetPopupState(DynamicPopupButtonField::kAccepted);
    dynamic->SetState(BaseField::kStateError);
    dynamic->GetChangeFlags().Clear();
    // A click starts a new request even from the accepted state, and it leaves the error state
    // alone.
    dynamic->Click();
    EXPECT_EQ(dynamic->GetPopupState(), DynamicPopupButtonField::kRequested);
    EXPECT_TRUE(dynamic->GetChangeFlags().Test(DynamicPopupButtonField::F_POPUPSTATE));
    EXPECT_EQ(dynamic->GetState(), BaseField::kStateError);

    EXPECT_TRUE(dynamic->SetPopupState(DynamicPopupButtonField::kPrepared));
    dynamic->SetState(BaseField::kStateError);
    // The state is already kPrepared, so the call returns false, yet it clears the error. Setting
    // a state, even an equal one, returns the field to normal.
    EXPECT_FALSE(dynamic->SetPopupState(DynamicPopupButtonField::kPrepared));
    EXPECT_EQ(dynamic->GetState(), BaseField::kStateNormal);

    // A target that is not a popup button, or no field at all, shows nothing.
    EXPECT_TRUE(dynamic->SetPopupButtonFieldId(210));
    EXPECT_EQ(dynamic->GetTarget(), nullptr);
    // The popup state is still kPrepared at this point, so the absent target is the only thing
    // that keeps the popup closed.
    dynamic->ShowPopup();
    EXPECT_TRUE(factory.widgets.empty());
    EXPECT_FALSE(dynamic->IsPopupOpen());
}

TEST(PopupButtonPaintTest, PopupButtonsDrawTheirArrowAtTheRight) {
    FieldList list(1);
    auto* popup = new PopupButtonField(1, &list);
    popup->SetTitle("Terms");
    popup->SetRect(10, 10, 100, 25);
    auto* disabled = new PopupButtonField(2, &list);
    disabled->SetTitle("Off");
    disabled->SetRect(120, 10, 100, 25);
    disabled->SetEnabled(false);
    auto* dynamic = new DynamicPopupButtonField(3, &list);
    dynamic->SetTitle("Quote");
    // The arrow is requested for this button only. The one beside it has the same title and size,
    // so the picture shows the difference the option makes.
    dynamic->SetPaintArrow(true);
    dynamic->SetRect(10, 45, 100, 25);
    auto* plain = new DynamicPopupButtonField(4, &list);
    plain->SetTitle("Quote");
    plain->SetRect(120, 45, 100, 25);
    // Enables all fields but one, so the picture does not depend on the state in which new fields
    // begin.
    for (int i = 0; i < list.GetFieldCount(); ++i)
        list.GetFieldAt(i)->SetEnabled(list.GetFieldAt(i) != disabled);

    // The buttons reach to 220 across and 70 down, so all four fit into the 230 by 80 picture.
    EXPECT_TRUE(testing::MatchesReferencePicture(*testing::PaintList(list, 230, 80), "gui/popup-buttons.png"));
}

} // namespace
} // namespace TheTovrik
