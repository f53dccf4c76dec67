/*
 * Tests a two-state box field by its stored value, its reaction to clicks and the pixels it
 * paints. A fixture ties a field list to a fake container, which records events and has a canvas;
 * the paint tests draw through a client DC of that container and look at the canvas afterwards.
 */
#include "fields/SelectBoxField.h"
#include "FieldTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::FakeContainer;

class SelectBoxFieldTest : public ::testing::Test {
protected:
    SelectBoxFieldTest() { list.SetContainer(&container); }
    // Detached while both members still exist; list is declared last and so is destroyed first.
    ~SelectBoxFieldTest() override { list.SetContainer(nullptr); }

    SelectBoxField* Make() { return static_cast<SelectBoxField*>(BaseField::Create(FT_SELECTBOX, 1, &list)); }

    FakeContainer container;
    FieldList list{1};
};

TEST_F(SelectBoxFieldTest, ANewBoxIsSmallAndOff) {
    SelectBoxField* box = Make();
    EXPECT_EQ(box->GetType(), FT_SELECTBOX);
    EXPECT_EQ(box->GetValueType(), BaseField::kValueInteger);
    EXPECT_EQ(box->GetWidth(), 10);
    EXPECT_EQ(box->GetHeight(), 16);
    EXPECT_EQ(box->GetIntValue(), 0);
    EXPECT_EQ(box->GetMinValue(), -2147483648.0);
    EXPECT_NE(dynamic_cast<SelectBoxField*>(box->Clone().get()), nullptr);
}

TEST_F(SelectBoxFieldTest, AnyNonZeroValueIsOn) {
    SelectBoxField* box = Make();
    box->GetChangeFlags().Clear();
    EXPECT_TRUE(box->SetIntValue(5));
    EXPECT_EQ(box->GetIntValue(), 1);
    EXPECT_TRUE(box->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // Both 5 and -3 are stored as 1, so the second call changes nothing and returns false.
    EXPECT_FALSE(box->SetIntValue(-3));
    EXPECT_EQ(box->GetIntValue(), 1);
}

TEST_F(SelectBoxFieldTest, ClicksToggleAndReportEvenWhenDisabled) {
    SelectBoxField* box = Make();
    box->SetEnabled(false);
    box->Click();
    EXPECT_EQ(box->GetIntValue(), 1);
    box->Click();
    EXPECT_EQ(box->GetIntValue(), 0);
    EXPECT_EQ(container.events.size(), 2u);
}

TEST_F(SelectBoxFieldTest, AValueAreaWithoutWidthPaintsNothing) {
    SelectBoxField* box = Make();
    box->SetIntValue(1);
    box->SetTitleWidth(30);
    // A title of 30 is wider than the field's 10, so no value area is left; the fresh bitmap
    // stands for an untouched canvas.
    auto before = platform::Bitmap::CreateCompatible(FakeContainer::kWidth, FakeContainer::kHeight);
    auto dc = container.CreateClientDC();
    box->PaintValue(*dc);
    container.ReleaseClientDC(std::move(dc));
    EXPECT_TRUE(container.canvas->SamePixels(*before));
}

TEST_F(SelectBoxFieldTest, TheTriangleTakesItsCornersFromTheWholeField) {
    SelectBoxField* box = Make();
    box->SetRect(0, 0, 100, 16);
    box->SetTitleWidth(30);
    box->SetForeColor(183);
    box->SetIntValue(1);
    auto dc = container.CreateClientDC();
    box->PaintValue(*dc);
    const platform::COLORREF red = ColorManager::Instance().GetColor(183);
    // The title takes x below 30, yet the red reaches x = 3: the corners follow the whole field of
    // 100, not the value area.
    EXPECT_EQ(container.At(3, 8), red);
    EXPECT_EQ(container.At(1, 8), 0u);
    EXPECT_EQ(container.At(80, 8), red);
    EXPECT_EQ(container.At(90, 3), ColorManager::Instance().GetColor(box->GetStateColor()));
    box->SetIntValue(0);
    box->PaintValue(*dc);
    EXPECT_NE(container.At(80, 8), red);
    // Painting the off state refills the value area, but the red at x = 3 in the title part stays
    // because PaintValue does not clear there.
    EXPECT_EQ(container.At(3, 8), red);
    container.ReleaseClientDC(std::move(dc));
}

} // namespace
} // namespace TheTovrik
