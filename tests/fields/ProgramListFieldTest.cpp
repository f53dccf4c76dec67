/*
 * Exercises two list fields: one whose items are the markets of the filter given by its format,
 * and one that shares a list of curve methods from the global registry. The currency tests compare
 * the field's items with what a mapping writes for the same filter, then click the field and read
 * the calls a fake popup recorded. Preferred currencies and the global registry outlive a single
 * test, so the fixtures put them back in teardown.
 */
#include "WidgetTestSupport.h"
#include "fields/CurrencyField.h"
#include "fields/CurveField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/PreferredCurrencies.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"
#include "util/KQMarket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeWidgetFactory;

constexpr const char* kCurveMethods =
    "Random~Code generated with noise=1|Strip~Stub+Futures (Trade)=2|SwapB~Stub+6 futures ask+Swaps bid 2-30 "
    "yrs=3|SwapA~Stub+6 futures bid+Swaps ask 2-30 yrs=4|SwapM~Stub+6 futures mid+Swaps mid 2-30 yrs=5";

// The market list of a filter as a mapping writes it.
std::string MarketListText(int filter) {
    // Going through a mapping yields the list in the form a field writes it, so both sides of a
    // comparison share one notation.
    StringMapping markets(KQMarket::GetListText(filter).c_str());
    std::string text;
    markets.GetText(text);
    return text;
}

std::string ProgramListTextOf(const ListField& field) {
    std::string text;
    field.GetListText(text);
    return text;
}

TEST(CurrencyFieldTest, AlwaysHoldsTheMarketListOfItsFilter) {
    FieldList list(1);
    auto* field = new CurrencyField(5, &list);
    EXPECT_EQ(field->GetType(), FT_CURRENCY);
    EXPECT_EQ(ProgramListTextOf(*field), MarketListText(0));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());

    // The call reports success, yet the items stay those of filter 0: a list text from outside
    // cannot replace them.
    EXPECT_TRUE(field->SetListText("=0"));
    EXPECT_EQ(ProgramListTextOf(*field), MarketListText(0));
    ASSERT_NE(field->GetStringMapping(), nullptr);
    EXPECT_FALSE(field->GetStringMapping()->GetRegistryFlag());

    field->GetChangeFlags().Clear();
    EXPECT_TRUE(field->SetFormat(2));
    EXPECT_EQ(ProgramListTextOf(*field), MarketListText(2));
    EXPECT_TRUE(field->GetChangeFlags().Test(ListField::F_LISTDATA));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_FORMAT));

    // Setting the same format must keep the very same mapping object; a rebuild with equal text
    // would slip past a text check, so the pointers are compared.
    const StringMapping* items = field->GetStringMapping();
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetFormat(2));
    EXPECT_EQ(field->GetStringMapping(), items);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    // The list's registry never writes the market list into a screen.
    EXPECT_FALSE(list.GetStringMappings().Lookup(5)->GetRegistryFlag());
}

class CurrencyPopupTest : public ::testing::Test {
protected:
    // The preferred list lives outside the fixture, so without this an earlier test's choice would
    // still apply under 1.
    void TearDown() override { SetPreferredCurrencyList({}, 1); }

    FakeWidgetFactory factory;
    FieldList list{1};
};

TEST_F(CurrencyPopupTest, OffersThePreferredCurrenciesTheFilterHoldsInTheirOrder) {
    StringMapping markets(KQMarket::GetListText(1).c_str());
    ASSERT_GE(markets.GetRowCount(), 2);
    std::string first;
    std::string second;
    markets.GetText(first, 0);
    markets.GetText(second, 1);
    // The second market goes first and an unknown value sits between the two, so the expected list
    // shows both that this order is kept and that 999999 is dropped.
    SetPreferredCurrencyList({markets.GetValue(1), 999999, markets.GetValue(0)}, 1);

    auto* field = new CurrencyField(5, &list);
    field->SetFormat(1);
    field->SetIntValue(999999);
    field->SetTitle("Ccy");
    field->Click();
    ASSERT_NE(factory.Last(), nullptr);
    EXPECT_EQ(factory.Last()->kind, "List");
    // 999999 still appears behind the slash because that part carries the field's current value.
    const std::vector<std::string> expected{"Blankable=0",
                                            "Manual=0",
                                            "State=0",
                                            "ManualSupportMask=2",
                                            "List=" + second + "|" + first + "/999999",
                                            "Title=Ccy"};
    EXPECT_EQ(factory.Last()->calls, expected);
}

TEST_F(CurrencyPopupTest, WithoutPreferencesOffersEveryMarketEvenAtAMultiSelectFormat) {
    auto* field = new CurrencyField(5, &list);
    field->SetFormat(12);
    field->Click();
    ASSERT_NE(factory.Last(), nullptr);
    EXPECT_EQ(factory.Last()->kind, "List");
    // Entry 4 is the list, after the four calls for blankable, manual, state and mask. Format 12
    // gives the full list of filter 0.
    EXPECT_EQ(factory.Last()->calls[4], "List=" + MarketListText(0) + "/0");
}

TEST_F(CurrencyPopupTest, APreferenceTheFilterLacksOffersNothing) {
    SetPreferredCurrencyList({999999}, 1);
    auto* field = new CurrencyField(5, &list);
    field->SetFormat(1);
    field->Click();
    ASSERT_NE(factory.Last(), nullptr);
    // No match leaves an empty list rather than falling back to every market.
    EXPECT_EQ(factory.Last()->calls[4], "List=/0");
}

class CurveFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        StringMappingRegistry::Global().SetAtNew(CurveField::kCurveMethodsList,
                                                 std::make_unique<StringMapping>(kCurveMethods));
    }
    // Removed again because CurveFieldWithoutListTest asserts that the global list is missing.
    void TearDown() override { StringMappingRegistry::Global().Remove(CurveField::kCurveMethodsList); }
};

TEST_F(CurveFieldTest, SharesTheGlobalCurveMethodsAndStartsAtOne) {
    FieldList list(1);
    auto* field = new CurveField(5, &list);
    auto* other = new CurveField(6, &list);
    EXPECT_EQ(field->GetType(), FT_CURVE);
    EXPECT_EQ(field->GetIntValue(), 1);
    EXPECT_EQ(field->GetText(), "Random");
    // Here 6 is a number in the global registry, not the field created as 6 above.
    EXPECT_EQ(field->GetStringMapping(), StringMappingRegistry::Global().Lookup(6));
    EXPECT_EQ(other->GetStringMapping(), field->GetStringMapping());

    std::unique_ptr<BaseField> copy = field->Clone();
    const auto& copied = dynamic_cast<const CurveField&>(*copy);
    // A clone gets its own mapping with equal text instead of the shared pointer.
    EXPECT_NE(copied.GetStringMapping(), field->GetStringMapping());
    EXPECT_EQ(ProgramListTextOf(copied), ProgramListTextOf(*field));
}

TEST(CurveFieldWithoutListTest, HasNoItemsWhileTheGlobalListIsMissing) {
    ASSERT_EQ(StringMappingRegistry::Global().Lookup(CurveField::kCurveMethodsList), nullptr);
    CurveField field(5, nullptr);
    EXPECT_EQ(field.GetStringMapping(), nullptr);
    EXPECT_EQ(field.GetText(), "");
    EXPECT_EQ(field.GetIntValue(), 1);
}

} // namespace
} // namespace TheTovrik
