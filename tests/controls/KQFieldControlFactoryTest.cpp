/*
 * Checks that fields create their own control windows through the installed factory and stay in
 * step with them in both directions. The fixture installs the factory around each test. A test
 * makes a field of a given type, calls CreateControl and finds the window through GetControlWindow
 * and a dynamic_cast. It then acts on one side and reads the result from the other.
 */
#include "controls/KQFieldControlFactory.h"
#include "ControlTestFixture.h"
#include "controls/KQCheckBoxCtrl.h"
#include "controls/KQRadioButtonCtrl.h"
#include "controls/KQSpinCtrl.h"
#include "fields/CheckboxField.h"
#include "fields/FieldType.h"
#include "fields/RadioButtonField.h"
#include "fields/SpinButtonField.h"
#include "platform/gui/ColorManager.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

class KQFieldControlFactoryTest : public ::testing::Test {
protected:
    KQFieldControlFactoryTest() { SetControlFactory(&factory); }
    // A destructor body runs before the members are destroyed, so the shared pointer is cleared
    // while the factory still exists. The container and its fields then go with no factory
    // installed.
    ~KQFieldControlFactoryTest() override { SetControlFactory(nullptr); }

    template <class Field> Field* Make(int32_t type, int32_t id) {
        // Field has to be the class that BaseField::Create makes for this type, since the result
        // of the cast is used at once.
        auto* field = dynamic_cast<Field*>(BaseField::Create(type, id, container.GetFieldList()));
        field->SetRect(10, 10, 80, 20);
        field->SetEnabled(true);
        return field;
    }

    KQFieldControlFactory factory;
    testing::RecordingContainer container;
};

TEST_F(KQFieldControlFactoryTest, ACheckBoxFieldGetsAButtonThatReportsClicks) {
    auto* field = Make<CheckboxField>(FT_CHECKBOX, 1);
    field->SetTitle("Hedge");
    ASSERT_TRUE(field->CreateControl(false));
    auto* box = dynamic_cast<KQCheckBoxCtrl*>(field->GetControlWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOwner(), field);
    EXPECT_EQ(box->GetDlgCtrlID(), KQCheckBoxCtrl::kControlId);
    EXPECT_EQ(box->GetLabel(), "Hedge");
    EXPECT_EQ(box->GetBackColor(), ColorManager::Instance().GetColorOrDefault(
                                       container.GetFieldList()->GetBackgroundColorIndex()));
    box->Click();
    EXPECT_EQ(field->GetIntValue(), 1);
    EXPECT_EQ(container.events, std::vector<BaseField*>{field});
    // From here the changes go the other way: the test touches only the field, and the box has to
    // follow with its check mark and label.
    field->SetIntValue(0);
    EXPECT_EQ(box->GetCheck(), 0);
    field->SetTitle("Spread");
    EXPECT_EQ(box->GetLabel(), "Spread");
}

TEST_F(KQFieldControlFactoryTest, ARadioButtonFieldTogglesOnEachClick) {
    auto* field = Make<RadioButtonField>(FT_RADIOBUTTON, 2);
    ASSERT_TRUE(field->CreateControl(false));
    auto* radio = dynamic_cast<KQRadioButtonCtrl*>(field->GetControlWindow());
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetDlgCtrlID(), KQRadioButtonCtrl::kControlId);
    radio->Click();
    EXPECT_EQ(field->GetIntValue(), 1);
    // The control does not check itself on a click. The field turns 0 into 1 and sets the button
    // to match, so both are compared after each click.
    EXPECT_EQ(radio->GetCheck(), 1);
    radio->Click();
    EXPECT_EQ(field->GetIntValue(), 0);
    EXPECT_EQ(radio->GetCheck(), 0);
    EXPECT_EQ(container.events.size(), 2u);
}

TEST_F(KQFieldControlFactoryTest, ASpinFieldShowsItsValueInTheEditBox) {
    auto* field = Make<SpinButtonField>(FT_SPINCONTROL, 3);
    field->SetIntValue(12);
    ASSERT_TRUE(field->CreateControl(false));
    auto* spin = dynamic_cast<KQSpinCtrl*>(field->GetControlWindow());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetOwner(), field);
    EXPECT_EQ(spin->GetText(), "12");
    field->SetIntValue(40);
    EXPECT_EQ(spin->GetText(), "40");
    field->SetVisible(false);
    EXPECT_FALSE(spin->IsWindowVisible());
}

} // namespace
} // namespace TheTovrik
