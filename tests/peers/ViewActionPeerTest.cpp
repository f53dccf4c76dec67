/*
 * Exercises the actions that let one field control others on the client: showing, hiding, moving,
 * formatting or enabling them. A test describes the actions as numeric properties in an interface,
 * creates the live fields in a field list, and builds the action list from both, which already
 * applies the actions once. After that, FireActions carries a change from one field to its root
 * and on to the targets, while UpdateAll applies the roots again after a value was set directly.
 * An element with a link acts on the root it names, and the root's id range, groups, offset,
 * modulo and divider pick the targets. The last tests check how the actions narrow the masks of
 * the peers that exchange field data.
 */
#include "PeerTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "interface/KQInterface.h"
#include "peers/FieldIOPeerList.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/ViewActionKind.h"
#include "peers/ViewActionPeerCreator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

using testing::JournalPeer;
using Props = std::initializer_list<std::pair<int32_t, int32_t>>;
using List = FieldViewActionPeerList;

constexpr int32_t kType = List::kPropActionType;
constexpr int32_t kLink = List::kPropActionLink;
constexpr int32_t kChain = List::kPropActionChain;
constexpr int32_t kGlobal = List::kPropActionGlobal;
constexpr int32_t kLower = List::kPropActionIdLower;
constexpr int32_t kUpper = List::kPropActionIdUpper;
constexpr int32_t kGroupFilter1 = List::kPropActionGroup1;
constexpr int32_t kOffset = List::kPropActionOffset;
constexpr int32_t kModulo = List::kPropActionModulo;
constexpr int32_t kDivider = List::kPropActionDivider;
constexpr int32_t kData1 = List::kPropActionData1;
// The further data properties follow the first one without gaps, so they are reached by adding to
// its id.
constexpr int32_t kData2 = List::kPropActionData1 + 1;
constexpr int32_t kData3 = List::kPropActionData1 + 2;
constexpr int32_t kActionValue = List::kPropValueInteger;

// An integer value field that carries another type code, as list and button fields do.
class TypedField : public ValueField {
public:
    // The base is constructed as an integer field, and the type code is replaced afterwards.
    TypedField(int32_t id, FieldList* list, int32_t type) : ValueField(id, list, FT_INTEGER) {
        SetType(type);
    }
    // Fixed here, so the field counts as an integer whatever type code it carries.
    int32_t GetValueType() const override { return kValueInteger; }
};

// The cast is made on a reference, so a field that is not a list throws std::bad_cast instead of
// giving a null pointer.
ListField& ItemsOf(ValueField* field) {
    return dynamic_cast<ListField&>(*field);
}

class ViewActionTest : public ::testing::Test {
protected:
    // Adds the id itself because an element may exist without a live field, as one of the roots
    // below does. A failed ASSERT leaves only this helper, and the calling test carries on.
    void Element(int32_t id, Props props) {
        iface.AddField(id);
        for (const auto& [prop, value] : props)
            ASSERT_TRUE(iface.SetInt(id, prop, value)) << id << ":" << prop;
    }

    // An integer field with the same design rectangle in the interface.
    ValueField* Field(int32_t id, int32_t value, int32_t type = FT_INTEGER, int left = 0, int top = 0,
                      int width = 10, int height = 10) {
        // Lists and buttons are the real classes; other codes stand for any integer field.
        std::unique_ptr<BaseField> made(BaseField::Create(type, id, nullptr));
        // The object stays with the unique_ptr until the cast has succeeded. A list is then
        // released into the field list; anything else is freed on return, and a TypedField takes
        // its place.
        ValueField* field = dynamic_cast<ListField*>(made.get());
        if (field)
            made.release()->SetFieldList(&list, -1);
        else
            field = new TypedField(id, &list, type);
        field->SetRect(left, top, width, height);
        field->SetIntValue(value);
        iface.AddField(id);
        // The live rectangle and the designed one start out equal. Tests that move fields compare
        // against these numbers when the fields return to their places.
        iface.SetInt(id, List::kPropLeft, left);
        iface.SetInt(id, List::kPropTop, top);
        iface.SetInt(id, List::kPropWidth, width);
        iface.SetInt(id, List::kPropHeight, height);
        return field;
    }

    // Expects the ids to be in the field list, since the result of the lookup is dereferenced
    // directly. The answers come in the order of the ids.
    std::vector<bool> Visible(std::initializer_list<int32_t> ids) const {
        std::vector<bool> shown;
        for (int32_t id : ids)
            shown.push_back(list.FindField(id)->IsVisible());
        return shown;
    }

    // The fields and elements must be in place before this call, because the actions are set up
    // and applied while the list is built. Both containers are members of the fixture and outlive
    // the list that a test holds.
    std::unique_ptr<List> Build() { return ViewActionPeerCreator().CreatePeerList(&iface, &list); }

    FieldList list{1};
    KQInterface iface{2, 1};
};

TEST_F(ViewActionTest, SizeStepperShowsTheTargetsBelowTheValue) {
    Field(1, 3);
    Element(1, {{kType, VAK_SIZESTEPPER}, {kLower, 101}, {kUpper, 105}});
    for (int32_t id = 101; id <= 105; ++id)
        Field(id, 0);
    std::unique_ptr<List> actions = Build();
    ASSERT_EQ(actions->GetActionCount(), 1);
    // Counting the targets from 1, those strictly below the value are shown: with 3 these are the
    // first two, 101 and 102. The value is therefore not the number of visible targets but one
    // more.
    EXPECT_EQ(Visible({101, 102, 103, 104, 105}), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_TRUE(Visible({1})[0]);
}

TEST_F(ViewActionTest, SteppingButtonRaisesTheRootUpToItsBoundAndThenIsDisabled) {
    ValueField* root = Field(1, 3);
    // On the root, the first two data properties are the bounds of the value, 0 and 5. On the
    // linked button below, the same properties describe how it changes the root.
    Element(1, {{kType, VAK_SIZESTEPPER}, {kLower, 101}, {kUpper, 105}, {kData1, 0}, {kData2, 5}});
    ValueField* button = Field(2, 0, FT_PUSHBUTTON);
    Element(2, {{kType, VAK_SIZESTEPPER}, {kLink, 1}, {kData1, 1}, {kData2, 1}, {kData3, 1}});
    for (int32_t id = 101; id <= 105; ++id)
        Field(id, 0);
    std::unique_ptr<List> actions = Build();
    // From 3, one more step gives 4, still within the bound of 5, so the button starts enabled.
    EXPECT_TRUE(button->IsEnabled());

    EXPECT_TRUE(actions->FireActions(2, false));
    EXPECT_EQ(root->GetIntValue(), 4);
    EXPECT_TRUE(actions->HasLayoutChanged());
    EXPECT_EQ(Visible({103, 104}), (std::vector<bool>{true, false}));
    EXPECT_TRUE(button->IsEnabled());

    EXPECT_TRUE(actions->FireActions(2, false));
    EXPECT_EQ(root->GetIntValue(), 5);
    EXPECT_EQ(Visible({104, 105}), (std::vector<bool>{true, false}));
    // At 5 another step would pass the bound, so the button is disabled by the very step that
    // reaches it.
    EXPECT_FALSE(button->IsEnabled());

    // The list still handles a disabled button's action. The result is true because the action was
    // processed, while the value stays at 5. HasLayoutChanged describes the latest firing, so it
    // has gone back to false.
    EXPECT_TRUE(actions->FireActions(2, false));
    EXPECT_EQ(root->GetIntValue(), 5);
    EXPECT_FALSE(actions->HasLayoutChanged());
}

TEST_F(ViewActionTest, ActionsOfAFieldWithoutActionsAreNotHandled) {
    Field(1, 0);
    std::unique_ptr<List> actions = Build();
    // False tells the caller that no action belongs to this field. The field is present in the
    // interface, but without an action type it adds nothing to the count.
    EXPECT_FALSE(actions->FireActions(1, false));
    EXPECT_EQ(actions->GetActionCount(), 0);
}

TEST_F(ViewActionTest, BrokenChainsDropEveryActionAndMarkTheFields) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>> elements;
    };
    // A chain must end at a root of the same kind. The cases break this by a link to itself, a
    // circle of two, a root of another kind, and a link to an id that is not there.
    const std::vector<Case> cases = {
        {"self link", {{1, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 1}}}}},
        {"mutual links",
         {{1, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 2}}}, {2, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 1}}}}},
        {"kinds differ", {{1, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 2}}}, {2, {{kType, VAK_SETFORMAT}}}}},
        {"absent link", {{1, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 77}}}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own list and interface, so the colours marked by one case cannot
        // reach the next.
        FieldList fields{1};
        KQInterface definition{2, 1};
        auto* first = new ValueField(1, &fields, FT_INTEGER);
        auto* second = new ValueField(2, &fields, FT_INTEGER);
        auto* plain = new ValueField(3, &fields, FT_INTEGER);
        // This field is part of the interface but has no action. It must keep its default colour,
        // which shows that only fields with an action are marked.
        definition.AddField(3);
        for (const auto& [id, props] : c.elements) {
            definition.AddField(id);
            for (const auto& [prop, value] : props)
                definition.SetInt(id, prop, value);
        }
        List actions(&definition, &fields);
        // Nothing is kept in part. In the case with differing kinds, element 2 would be a valid
        // root by itself, yet it is dropped and marked with the other.
        EXPECT_EQ(actions.GetActionCount(), 0) << c.name;
        EXPECT_EQ(first->GetBackColor(), List::kColorViewActionInitFailed) << c.name;
        EXPECT_EQ(first->GetTitleBackColor(), List::kColorViewActionInitFailed) << c.name;
        EXPECT_EQ(plain->GetBackColor(), BaseField::kDefaultColor) << c.name;
        // In the cases with one element, field 2 has no action at all, so its colour is checked
        // only where it takes part.
        if (c.elements.size() > 1) {
            EXPECT_EQ(second->GetBackColor(), List::kColorViewActionInitFailed) << c.name;
        }
    }
}

TEST_F(ViewActionTest, ARootWithoutFieldKeepsItsValueInTheCopy) {
    // No live field has this id, so the starting value is taken from the element: 0 hides target
    // 10.
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 10}, {kUpper, 10}, {kActionValue, 0}});
    ValueField* button = Field(2, 0, FT_TOGGLEBUTTON);
    Element(2, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 1}, {kData1, 1}, {kData2, VAO_TOGGLE}});
    Field(10, 0);
    std::unique_ptr<List> actions = Build();
    EXPECT_FALSE(Visible({10})[0]);
    // The toggle turns the root's 0 into 1 and the second firing turns it back, so the target
    // appears and disappears again. This works only if the value is remembered between the calls.
    EXPECT_TRUE(actions->FireActions(2, false));
    EXPECT_TRUE(Visible({10})[0]);
    EXPECT_TRUE(actions->FireActions(2, false));
    EXPECT_FALSE(Visible({10})[0]);
    // The interface the list was built from is not touched.
    EXPECT_EQ(iface.GetIntOr(1, kActionValue, -5), 0);
    EXPECT_TRUE(button->IsEnabled());
}

TEST_F(ViewActionTest, AGlobalRootWaitsForTheServer) {
    ValueField* root = Field(1, 0);
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kGlobal, 1}, {kLower, 10}, {kUpper, 10}});
    ValueField* linked = Field(2, 0);
    Element(2, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 1}});
    Field(10, 0);
    std::unique_ptr<List> actions = Build();
    ASSERT_FALSE(Visible({10})[0]);
    // Set after Build, because building writes the root's value into its linked fields, as the
    // reflection test below shows.
    linked->SetIntValue(1);

    // The root takes the new value at once, but its targets are left alone and the result is
    // false. A global root's effect comes with the later update, once the server has answered.
    EXPECT_FALSE(actions->FireActions(2, true));
    EXPECT_EQ(root->GetIntValue(), 1);
    EXPECT_FALSE(Visible({10})[0]);

    // The restricted update includes global roots, so the value that was already waiting in the
    // root now shows the target.
    EXPECT_TRUE(actions->UpdateAll(true));
    EXPECT_TRUE(Visible({10})[0]);
}

TEST_F(ViewActionTest, RestrictedUpdatesFollowOnlyGlobalRoots) {
    ValueField* local = Field(1, 0);
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 10}, {kUpper, 10}});
    Field(10, 0);
    std::unique_ptr<List> actions = Build();
    // Setting a value directly does not run an action. The change has no effect until an update
    // follows.
    local->SetIntValue(1);
    // The root is not global, so the restricted update passes over it and reports that nothing was
    // done.
    EXPECT_FALSE(actions->UpdateAll(true));
    EXPECT_FALSE(Visible({10})[0]);
    EXPECT_TRUE(actions->UpdateAll(false));
    EXPECT_TRUE(Visible({10})[0]);
}

TEST_F(ViewActionTest, ConditionalShowHideHidesBlankTargetsAndRunsOnEveryUpdate) {
    Field(1, 0);
    Element(1, {{kType, VAK_CONDITIONALSHOWHIDE}, {kLower, 10}, {kUpper, 11}});
    ValueField* blank = Field(10, 0);
    // The state comes after the value that Field sets, because setting a value resets the state.
    blank->SetState(BaseField::kStateBlank);
    ValueField* filled = Field(11, 0);
    std::unique_ptr<List> actions = Build();
    // The root's value plays no part. It is 0, which would hide both targets of a plain show/hide
    // action, but here the state of each target decides, and 11 is not blank.
    EXPECT_EQ(Visible({10, 11}), (std::vector<bool>{false, true}));

    filled->SetState(BaseField::kStateBlank);
    // The root is not global, yet the restricted update runs this kind too, since a target may
    // turn blank while the root stays the same.
    EXPECT_TRUE(actions->UpdateAll(true));
    EXPECT_FALSE(Visible({11})[0]);
}

TEST_F(ViewActionTest, SetKindsWriteTheRootValueIntoTheTargets) {
    struct Case {
        int32_t kind;
        int32_t value;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        int32_t (*read)(const BaseField&);
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {VAK_SETFORMAT, 4, [](const BaseField& f) { return f.GetFormat(); }, 4},
        {VAK_SETENABLED, 0, [](const BaseField& f) { return int32_t{f.IsEnabled()}; }, 0},
        {VAK_SETJUSTIFICATION, -1, [](const BaseField& f) { return int32_t{f.GetJustify()}; }, -1},
        {VAK_SETSTATE, 2, [](const BaseField& f) { return f.GetState(); }, 2},
        {VAK_SETINTEGERVALUE, 42, [](const BaseField& f) { return f.GetIntValue(); }, 42},
    };
    for (const Case& c : cases) {
        FieldList fields{1};
        KQInterface definition{2, 1};
        (new ValueField(1, &fields, FT_INTEGER))->SetIntValue(c.value);
        auto* target = new ValueField(10, &fields, FT_INTEGER);
        // Lies just above the range 10 to 10, so an upper bound handled one too far would show up
        // here.
        auto* outside = new ValueField(11, &fields, FT_INTEGER);
        // The starting value differs from one property to the next, so it is read before the
        // actions are built and not written down as a constant.
        const int32_t before = c.read(*outside);
        definition.AddField(1);
        definition.SetInt(1, kType, c.kind);
        definition.SetInt(1, kLower, 10);
        definition.SetInt(1, kUpper, 10);
        List actions(&definition, &fields);
        EXPECT_EQ(c.read(*target), c.expected) << c.kind;
        EXPECT_EQ(c.read(*outside), before) << c.kind;
    }
}

TEST_F(ViewActionTest, GroupFiltersMatchAnyDigit) {
    Field(1, 1);
    // No id range is given, so the targets are picked by their group alone.
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kGroupFilter1, 0x52}});
    Field(10, 0);
    Field(11, 0);
    Field(12, 0);
    Field(13, 0);
    iface.SetInt(10, List::kPropGroup1, 5);
    iface.SetInt(11, List::kPropGroup1, 3);
    iface.SetInt(12, List::kPropGroup1, 0);
    // The fields are hidden first because they start out visible. Whatever is visible afterwards
    // was shown by the action.
    for (int32_t id : {10, 11, 12, 13})
        list.FindField(id)->SetVisible(false);
    // The returned list is dropped at once. What it did to the fields while being built remains.
    Build();
    // The filter 0x52 holds the digits 5 and 2. Group 5 matches and group 3 does not. A field
    // whose group is set to 0 matches as well, while one without any group does not, so zero and
    // absent must be kept apart.
    EXPECT_EQ(Visible({10, 11, 12, 13}), (std::vector<bool>{true, false, true, false}));
}

TEST_F(ViewActionTest, ZeroModuloOrDividerGivesNoTargets) {
    Field(1, 0);
    // Both roots hold 0 and would hide their targets if they had any. A zero modulo or divider
    // matches no field instead of being divided by, so 10 and 11 stay visible although both
    // actions count.
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 10}, {kUpper, 10}, {kModulo, 0}});
    Field(2, 0);
    Element(2, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 11}, {kUpper, 11}, {kDivider, 0}});
    Field(10, 0);
    Field(11, 0);
    std::unique_ptr<List> actions = Build();
    EXPECT_EQ(actions->GetActionCount(), 2);
    EXPECT_EQ(Visible({10, 11}), (std::vector<bool>{true, true}));
}

TEST_F(ViewActionTest, AnotherShowHideRootCanVetoATarget) {
    ValueField* first = Field(1, 1);
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 10}, {kUpper, 11}});
    Field(2, 0);
    Element(2, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 11}, {kUpper, 11}});
    Field(10, 0);
    Field(11, 0);
    std::unique_ptr<List> actions = Build();
    // Target 11 belongs to both roots and is visible only while both agree: root 1 says show, root
    // 2 says hide, so it stays hidden. Target 10 answers to root 1 alone.
    EXPECT_EQ(Visible({10, 11}), (std::vector<bool>{true, false}));
    first->SetIntValue(0);
    actions->UpdateAll(false);
    EXPECT_EQ(Visible({10, 11}), (std::vector<bool>{false, false}));
}

TEST_F(ViewActionTest, ActionChainCopiesTheListRowAndRunsTheNextAction) {
    ValueField* a = Field(1, 20, FT_LIST);
    ValueField* b = Field(2, 0, FT_LIST);
    // The rows are what the two lists share, not the values: 20 is the second row of the first
    // list, and 1 is the second row of the other.
    ItemsOf(a).SetListText("x=10|y=20|z=30");
    ItemsOf(b).SetListText("p=0|q=1|r=2");
    Element(1, {{kType, VAK_PAGESHOWHIDE}, {kChain, 2}, {kLower, 50}, {kUpper, 59}});
    // The offset turns an id into a page number: 61 - 60 = 1, so target 61 shows when this list
    // holds 1. The two elements name each other as the next in the chain.
    Element(2, {{kType, VAK_PAGESHOWHIDE}, {kChain, 1}, {kLower, 60}, {kUpper, 62}, {kOffset, 60}});
    Field(60, 0);
    Field(61, 0);
    Field(62, 0);
    std::unique_ptr<List> actions = Build();
    EXPECT_EQ(Visible({60, 61, 62}), (std::vector<bool>{true, false, false}));

    EXPECT_TRUE(actions->FireActions(1, false));
    // The second row was copied, so this list goes from 0 to 1 and its page action shows 61
    // instead of 60.
    EXPECT_EQ(b->GetIntValue(), 1);
    // The chain leads back to the first list, but it stops before returning there, and the 20 is
    // kept.
    EXPECT_EQ(a->GetIntValue(), 20);
    EXPECT_EQ(Visible({60, 61, 62}), (std::vector<bool>{false, true, false}));
}

TEST_F(ViewActionTest, ListOperatorsSelectAndMoveTheRootRow) {
    ValueField* root = Field(1, 10, FT_LIST);
    ItemsOf(root).SetListText("a=10|b=20|c=30");
    Element(1, {{kType, VAK_NOACTION}});
    Field(2, 0);
    Element(2, {{kType, VAK_NOACTION}, {kLink, 1}, {kData1, 1}, {kData2, VAO_MOVEROW}, {kData3, 1}});
    Field(3, 0);
    Element(3, {{kType, VAK_NOACTION}, {kLink, 1}, {kData1, 1}, {kData2, VAO_SELECTROW}, {kData3, 0}});
    std::unique_ptr<List> actions = Build();
    actions->FireActions(2, false);
    EXPECT_EQ(root->GetIntValue(), 20);
    actions->FireActions(2, false);
    // From 20 the first of these two steps reaches 30, the last row. The second has nowhere to go
    // and the value stays, with no wrap to the top.
    actions->FireActions(2, false);
    EXPECT_EQ(root->GetIntValue(), 30);
    // Selecting takes a row number counted from 0, whatever the current row is, so 0 gives the
    // first row with the value 10.
    actions->FireActions(3, false);
    EXPECT_EQ(root->GetIntValue(), 10);
}

TEST_F(ViewActionTest, ReflectionWritesTheRootValueIntoLinkedFields) {
    ValueField* root = Field(1, 5);
    Element(1, {{kType, VAK_SETFORMAT}});
    ValueField* copy = Field(2, 0);
    Element(2, {{kType, VAK_SETFORMAT}, {kLink, 1}});
    ValueField* bits = Field(3, 0);
    Element(3, {{kType, VAK_SETFORMAT}, {kLink, 1}, {kData1, 0}, {kData2, VAO_SETBITS}, {kData3, 4}});
    ValueField* kept = Field(4, 9);
    Element(4, {{kType, VAK_SETFORMAT}, {kLink, 1}, {kData1, 2}, {kData2, VAO_SET}});
    std::unique_ptr<List> actions = Build();
    EXPECT_EQ(copy->GetIntValue(), 5);
    // The linked field shows the part of the root's value that its bit covers: 5 is binary 101,
    // and 101 & 100 = 4.
    EXPECT_EQ(bits->GetIntValue(), 4);
    // This element's first data property is 2, and its field is not overwritten when the list is
    // built. It keeps 9 until it is fired itself.
    EXPECT_EQ(kept->GetIntValue(), 9);

    // The fired field sets the root to 9, and the root's new value is then written to the other
    // linked fields. 9 is binary 1001, which lacks the bit 4, so the bits field drops to 0.
    EXPECT_TRUE(actions->FireActions(4, false));
    EXPECT_EQ(root->GetIntValue(), 9);
    EXPECT_EQ(copy->GetIntValue(), 9);
    EXPECT_EQ(bits->GetIntValue(), 0);
}

TEST_F(ViewActionTest, SwitchFieldsOrdersTargetsAndPartners) {
    ValueField* root = Field(1, 1);
    // The partner of a target is found by adding the first data property to its id: 10 + 10 = 20
    // and 11 + 10 = 21.
    Element(1, {{kType, VAK_SWITCHFIELDS}, {kLower, 10}, {kUpper, 11}, {kData1, 10}});
    ValueField* t10 = Field(10, 0, FT_INTEGER, 0, 0, 10, 5);
    ValueField* t11 = Field(11, 0, FT_INTEGER, 0, 20, 10, 5);
    ValueField* p20 = Field(20, 0, FT_INTEGER, 50, 0, 30, 5);
    Field(21, 0, FT_INTEGER, 50, 20, 30, 5);
    std::unique_ptr<List> actions = Build();
    // With 1 the two exchange their left edges: the target goes from 0 to 50 and its partner from
    // 50 to 0. The widths stay with their fields, although they differ.
    EXPECT_EQ(t10->GetLeft(), 50);
    EXPECT_EQ(t10->GetWidth(), 10);
    EXPECT_EQ(p20->GetLeft(), 0);
    EXPECT_EQ(t11->GetLeft(), 50);

    // An element added after the list was built does not disturb the update that follows.
    Element(2, {});
    // With 0 the fields return to the left edges they were designed with.
    root->SetIntValue(0);
    actions->UpdateAll(false);
    EXPECT_EQ(t10->GetLeft(), 0);
    EXPECT_EQ(p20->GetLeft(), 50);
    EXPECT_EQ(t11->GetLeft(), 0);
}

TEST_F(ViewActionTest, SectionToggleHidesAndRestoresASection) {
    // Sections 0..2 run top to bottom, each with reference element 100 + j and a shift of 20.
    ValueField* root = Field(1, 5);
    // A target's section is its id less the offset, divided by the divider, modulo the number of
    // sections: (101 - 100) / 1 % 3 = 1. The bits of the root's value say which sections show, and
    // 5 is binary 101, so section 1 is hidden.
    Element(1, {{kType, VAK_SECTIONTOGGLE},
                {kLower, 100},
                {kUpper, 199},
                {kOffset, 100},
                {kModulo, 3},
                {kDivider, 1},
                {kData1, 0},
                {kData2, 20},
                {kData3, 100}});
    Field(100, 0, FT_INTEGER, 0, 0, 50, 20);
    ValueField* section1 = Field(101, 0, FT_INTEGER, 0, 20, 50, 20);
    ValueField* section2 = Field(102, 0, FT_INTEGER, 0, 40, 50, 20);
    // This field and the next are outside the range of targets. They still have to follow when a
    // section above or beside them closes.
    ValueField* below = Field(5, 0, FT_INTEGER, 0, 60, 50, 10);
    ValueField* frame = Field(6, 0, FT_INTEGER, 60, 0, 30, 70);
    std::unique_ptr<List> actions = Build();
    // One bit for each of the three sections found: 1 + 2 + 4 = 7.
    EXPECT_EQ(actions->GetActionAt(0).sectionMask, 7);
    EXPECT_FALSE(section1->IsVisible());
    // The hidden section moves up by its own shift as well, from 20 to 0, and what lies below it
    // moves by the same 20.
    EXPECT_EQ(section1->GetTop(), 0);
    EXPECT_EQ(section2->GetTop(), 20);
    EXPECT_EQ(below->GetTop(), 40);
    EXPECT_EQ(frame->GetTop(), 0);
    // The frame starts above the hidden section and ends below it, so it keeps its top and loses
    // the 20 in height: 70 - 20 = 50.
    EXPECT_EQ(frame->GetHeight(), 50);

    // 7 is binary 111, so the missing section comes back and the fields return to their designed
    // places and heights.
    root->SetIntValue(7);
    EXPECT_TRUE(actions->UpdateAll(false));
    EXPECT_TRUE(section1->IsVisible());
    EXPECT_EQ(section1->GetTop(), 20);
    EXPECT_EQ(section2->GetTop(), 40);
    EXPECT_EQ(below->GetTop(), 60);
    EXPECT_EQ(frame->GetHeight(), 70);
}

TEST_F(ViewActionTest, MaskingNarrowsThePeersOfControlledFields) {
    Field(1, 1);
    Element(1, {{kType, VAK_SHOWHIDEFIELDS}, {kLower, 10}, {kUpper, 10}});
    Field(2, 0, FT_PUSHBUTTON);
    Element(2, {{kType, VAK_SHOWHIDEFIELDS}, {kLink, 1}});
    Field(3, 1);
    Element(3, {{kType, VAK_SETENABLED}, {kGlobal, 1}, {kLower, 10}, {kUpper, 10}});
    Field(10, 0);
    Field(11, 0);
    std::unique_ptr<List> actions = Build();

    std::vector<std::string> journal;
    // Declared ahead of the peer list, so it outlives the peers that are given it.
    FieldIOPeerList peers(&list, true);
    for (int index = 0; index < list.GetFieldCount(); ++index)
        peers.AddPeer(std::make_unique<JournalPeer>(list.GetFieldAt(index), journal));
    actions->MaskActionProperties(&peers);
    // Turns the mask round, so the result holds the bits that were taken away. This works because
    // a new peer's mask has its bits set, and an untouched peer gives 0.
    auto cleared = [&](int32_t id) { return ~peers.FindPeer(id)->GetMask().GetMask(); };
    const uint64_t value = 1u << FieldFlags::F_VALUE;
    const uint64_t state = 1u << FieldFlags::F_STATE;
    const uint64_t enabled = 1u << FieldFlags::F_ENABLED;
    // A local root loses its value and state, the linked button its enabled flag as well. The
    // global root 3 keeps its whole mask, since its value is left to the server.
    EXPECT_EQ(cleared(1), value | state);
    EXPECT_EQ(cleared(2), value | state | enabled);
    EXPECT_EQ(cleared(3), 0u);
    // Both roots control this field, and their bits add up in one mask. Its height goes too. Field
    // 11, just outside the ranges, loses nothing.
    EXPECT_EQ(cleared(10), (1u << FieldFlags::F_VISIBLE) | enabled | (1u << FieldFlags::F_HEIGHT));
    EXPECT_EQ(cleared(11), 0u);

    // Runs after the masking and reverses the picture: the local root keeps just the value and
    // state that were removed before, and the checked peers beside it end with an empty mask.
    actions->SelectSourcePeers(&peers);
    EXPECT_EQ(peers.FindPeer(1)->GetMask().GetMask(), value | state);
    for (int32_t id : {2, 3, 10, 11})
        EXPECT_TRUE(peers.FindPeer(id)->GetMask().IsEmpty()) << id;
}

TEST_F(ViewActionTest, MaskingCoversMovedAndSwitchedFields) {
    Field(1, 1);
    Element(1, {{kType, VAK_SWITCHFIELDS}, {kLower, 10}, {kUpper, 10}, {kData1, 10}, {kGlobal, 1}});
    Field(2, 1);
    Element(2, {{kType, VAK_SECTIONTOGGLE},
                {kLower, 100},
                {kUpper, 100},
                {kOffset, 100},
                {kModulo, 1},
                {kData1, 0},
                {kData2, 20},
                {kData3, 100},
                {kGlobal, 1}});
    // These two lie below the section at the top, so closing it would move them too, besides the
    // exchange of their left edges.
    Field(10, 0, FT_INTEGER, 0, 200, 10, 10);
    Field(20, 0, FT_INTEGER, 50, 200, 10, 10);
    Field(100, 0, FT_INTEGER, 0, 0, 50, 20);
    Field(101, 0, FT_INTEGER, 0, 30, 50, 20);
    Field(102, 0, FT_INTEGER, 60, 0, 50, 40);
    std::unique_ptr<List> actions = Build();

    std::vector<std::string> journal;
    FieldIOPeerList peers(&list, true);
    for (int index = 0; index < list.GetFieldCount(); ++index)
        peers.AddPeer(std::make_unique<JournalPeer>(list.GetFieldAt(index), journal));
    actions->MaskActionProperties(&peers);
    auto cleared = [&](int32_t id) { return ~peers.FindPeer(id)->GetMask().GetMask(); };
    const uint64_t left = uint64_t{1} << FieldFlags::F_LEFT;
    const uint64_t top = uint64_t{1} << FieldFlags::F_TOP;
    const uint64_t height = uint64_t{1} << FieldFlags::F_HEIGHT;
    const uint64_t visible = uint64_t{1} << FieldFlags::F_VISIBLE;
    // The roots are global here, but the positions are still removed, since they are worked out
    // from the actions. The partner 20 is treated like its target although it is outside the
    // root's range.
    EXPECT_EQ(cleared(10), left | top);
    EXPECT_EQ(cleared(20), left | top);
    // The section itself loses its visibility and top. The field under it can only be moved, so it
    // loses its top, and the one beside it, which starts level and reaches lower, loses its
    // height.
    EXPECT_EQ(cleared(100), visible | top);
    EXPECT_EQ(cleared(101), top);
    EXPECT_EQ(cleared(102), height);
}

} // namespace
} // namespace TheTovrik
