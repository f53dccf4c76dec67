/*
 * Tests how fields that name a list by id share one list object, and how the rows of that list
 * become the texts of the fields. A fake provider records each request and keeps its receiver; a
 * test then plays the provider's part by calling SetText on that receiver with rows such as
 * "One=1|Two=2". The provider pointer and the registry of lists are static, so the fixture
 * installs the provider before each test and clears both afterwards.
 */
#include "WidgetTestSupport.h"
#include "fields/DynamicListField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/RequestListNotify.h"
#include "lists/ListDefinition.h"
#include "lists/StringMapping.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeContainer;
using testing::FakeWidgetFactory;

// Records the lists asked for and keeps their receivers, as the session's provider files them.
class FakeListProvider : public RequestListNotify {
public:
    bool RequestList(ListDataSubscriber* target, ListDefinition* definition) override {
        requested.push_back(definition->GetListId());
        // The cast stores null for a receiver that is not a StringMapping, and the tests call
        // SetText through the stored pointer.
        targets.push_back(dynamic_cast<StringMapping*>(target));
        return true;
    }
    std::vector<int> requested;
    std::vector<StringMapping*> targets;
};

class DynamicListFieldTest : public ::testing::Test {
protected:
    DynamicListFieldTest() {
        DynamicListField::SetListProvider(&provider);
        first.SetContainer(&firstContainer);
        second.SetContainer(&secondContainer);
    }
    ~DynamicListFieldTest() override {
        // The destructor body runs before the members are destroyed, so the static pointer is
        // reset while provider still exists and the registry is emptied while both field lists
        // still stand.
        DynamicListField::SetListProvider(nullptr);
        DynamicListField::ClearRegistry();
    }

    FakeListProvider provider;
    FakeContainer firstContainer;
    FakeContainer secondContainer;
    // Declared after the containers, so the field lists are destroyed first and their container
    // pointers stay valid until then.
    FieldList first{1};
    FieldList second{2};
};

TEST_F(DynamicListFieldTest, FieldsNamingOneListShareOneRequestAndFollowItsRows) {
    auto* a = new DynamicListField(5, &first);
    auto* b = new DynamicListField(8, &second);
    EXPECT_EQ(a->GetType(), FT_DYNAMICLIST);
    EXPECT_EQ(a->GetRect(), (platform::RECT{0, 0, BaseField::kDefaultWidth, 16}));
    EXPECT_FALSE(a->IsBlankable());
    a->SetIntValue(2);
    b->SetIntValue(3);
    b->SetDefaultString("none");
    EXPECT_TRUE(a->SetListDataId(7));
    EXPECT_TRUE(a->GetChangeFlags().Test(DynamicListField::F_LISTDATAID));
    EXPECT_TRUE(b->SetListDataId(7));
    // The second field sits in another FieldList, yet id 7 is requested once: sharing goes by list
    // id across field lists.
    EXPECT_EQ(provider.requested, (std::vector<int>{7}));
    ASSERT_EQ(provider.targets.size(), 1u);
    EXPECT_EQ(provider.targets[0], a->GetDynamicList());
    EXPECT_EQ(b->GetDynamicList(), a->GetDynamicList());
    // The value 2 is set, but without rows there is nothing to translate it into.
    EXPECT_EQ(a->GetText(), "");

    firstContainer.ClearRecords();
    secondContainer.ClearRecords();
    // Value 2 finds the row "Two=2"; value 3 has no row, so b shows its default string.
    provider.targets[0]->SetText("One=1|Two=2|Four=4", -1);
    EXPECT_EQ(a->GetText(), "Two");
    EXPECT_EQ(b->GetText(), "none");
    EXPECT_FALSE(firstContainer.invalidated.empty());
    EXPECT_FALSE(secondContainer.invalidated.empty());

    // A destroyed field is gone from the list's fields: the next rows reach only the other one.
    EXPECT_TRUE(second.RemoveField(b));
    delete b;
    firstContainer.ClearRecords();
    provider.targets[0]->SetText("=0", -1);
    EXPECT_EQ(a->GetText(), "");
    EXPECT_FALSE(firstContainer.invalidated.empty());
}

TEST_F(DynamicListFieldTest, TheSameIdChangesNothingButTheState) {
    auto* field = new DynamicListField(5, &first);
    field->SetListDataId(7);
    field->SetState(BaseField::kStateError);
    // Cleared so that a flag seen below could only come from the second SetListDataId.
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetListDataId(7));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    EXPECT_FALSE(field->GetChangeFlags().Test(DynamicListField::F_LISTDATAID));
    EXPECT_EQ(provider.requested.size(), 1u);
}

TEST_F(DynamicListFieldTest, AFieldThatChangesItsIdLeavesTheOldList) {
    auto* field = new DynamicListField(5, &first);
    field->SetListDataId(7);
    field->SetListDataId(9);
    EXPECT_EQ(provider.requested, (std::vector<int>{7, 9}));
    field->SetIntValue(1);
    // Value 1 would match "Old=1", so the empty text proves that the field no longer follows list
    // 7.
    provider.targets[0]->SetText("Old=1", -1);
    EXPECT_EQ(field->GetText(), "");
    provider.targets[1]->SetText("New=1", -1);
    EXPECT_EQ(field->GetText(), "New");
}

TEST_F(DynamicListFieldTest, ACopyFormatsFromTheListButIsNotRefreshed) {
    auto* field = new DynamicListField(5, &first);
    field->SetListDataId(7);
    provider.targets[0]->SetText("A=1|B=2", -1);
    field->SetIntValue(2);
    std::unique_ptr<BaseField> copy = field->Clone();
    // The copy gets no refresh, so its text is built by an explicit call, which still reads the
    // shared rows.
    copy->FormatText();
    EXPECT_EQ(copy->GetText(), "B");
    provider.targets[0]->SetText("A=1|Bee=2", -1);
    EXPECT_EQ(field->GetText(), "Bee");
    EXPECT_EQ(copy->GetText(), "B");
}

TEST_F(DynamicListFieldTest, SelectsByRowAndOpensTheListEditor) {
    FakeWidgetFactory factory;
    auto* field = new DynamicListField(5, &first);
    field->Click();
    EXPECT_TRUE(factory.widgets.empty());
    field->SetListDataId(7);
    provider.targets[0]->SetText("A=1|B=2", -1);
    // Rows count from zero: index 1 is "B=2" and sets value 2, while index 2 lies past the end and
    // is refused.
    EXPECT_TRUE(field->SelectIndex(1));
    EXPECT_EQ(field->GetIntValue(), 2);
    EXPECT_FALSE(field->SelectIndex(2));
    field->SetTitle("Book");
    field->Click();
    ASSERT_EQ(factory.widgets.size(), 1u);
    EXPECT_EQ(factory.Last()->kind, "List");
    EXPECT_EQ(factory.Last()->calls.back(), "Title=Book");
    // The fixed index pins the call order: the rows are the fifth call and the title is the last.
    EXPECT_EQ(factory.Last()->calls[4], "List=A=1|B=2/2");
}

TEST_F(DynamicListFieldTest, AListMadeWithoutProviderIsNeverRequested) {
    DynamicListField::SetListProvider(nullptr);
    auto* field = new DynamicListField(5, &first);
    field->SetListDataId(7);
    DynamicListField::SetListProvider(&provider);
    auto* other = new DynamicListField(6, &first);
    // The list for id 7 already exists, so the provider installed in between is not asked for it.
    other->SetListDataId(7);
    EXPECT_TRUE(provider.requested.empty());
    DynamicListField::ClearRegistry();
    EXPECT_EQ(field->GetDynamicList(), nullptr);
    EXPECT_EQ(field->GetListDataId(), 7);
}

} // namespace
} // namespace TheTovrik
