/*
 * Exercises an ordered set of field pointers that also keeps a current field and a mark saying
 * that its entries stand in list order. The tests build selections with Add, then remove, combine,
 * walk and copy them, checking the entries, the current field and the mark after each change. The
 * last two tests destroy a field that is still selected: its entry reads null in place, so a
 * running walk keeps its footing, and it disappears with the next change or copy.
 */
#include "fields/FieldSelection.h"
#include "fields/BaseField.h"
#include "fields/FieldType.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

class FieldSelectionTest : public ::testing::Test {
protected:
    // Reads by index up to GetCount, so an entry whose field is gone would show up as a null in
    // the result instead of being left out.
    std::vector<BaseField*> Fields(const FieldSelection& selection) {
        std::vector<BaseField*> fields;
        for (int i = 0; i < selection.GetCount(); ++i)
            fields.push_back(selection.GetAt(i));
        return fields;
    }

    // These belong to no list and, being fixture members, outlive the selections, which are locals
    // of the tests.
    BaseField a{1, nullptr, FT_CAPTION};
    BaseField b{2, nullptr, FT_CAPTION};
    BaseField c{3, nullptr, FT_CAPTION};
    BaseField d{4, nullptr, FT_CAPTION};
};

TEST_F(FieldSelectionTest, AddingTwiceKeepsTheCurrentField) {
    FieldSelection selection;
    EXPECT_EQ(selection.GetCurrent(), nullptr);
    EXPECT_TRUE(selection.Add(&a));
    EXPECT_TRUE(selection.Add(&b));
    // A duplicate is refused outright: a neither moves to the end nor becomes current.
    EXPECT_FALSE(selection.Add(&a));
    EXPECT_EQ(selection.GetCurrent(), &b);
    EXPECT_EQ(selection.GetCount(), 2);
    EXPECT_EQ(selection.GetLast(), &b);
}

TEST_F(FieldSelectionTest, RemovingTheCurrentFieldMakesItsPredecessorCurrent) {
    FieldSelection selection;
    selection.Add(&a);
    selection.Add(&b);
    selection.Add(&c);
    EXPECT_TRUE(selection.Remove(&c));
    EXPECT_EQ(selection.GetCurrent(), &b);
    EXPECT_FALSE(selection.Remove(&c));
    // Removal keeps the remaining entries in their order, so the mark survives it. Taking out a,
    // which is not current, leaves b as the current field.
    selection.SetInListOrder(true);
    EXPECT_TRUE(selection.Remove(&a));
    EXPECT_TRUE(selection.IsInListOrder());
    EXPECT_EQ(selection.GetCurrent(), &b);
    // By now b stands at the front and has no predecessor, so no field is current afterwards.
    EXPECT_TRUE(selection.Remove(&b));
    EXPECT_EQ(selection.GetCurrent(), nullptr);
}

TEST_F(FieldSelectionTest, ToggleGivesTheSymmetricDifference) {
    FieldSelection selection;
    selection.Add(&a);
    selection.Add(&b);
    FieldSelection other;
    other.Add(&b);
    other.Add(&c);
    selection.SetInListOrder(true);
    // From a, b and b, c the shared b drops out and c is appended, giving a, c. The newly added c
    // becomes current and the mark is cleared.
    selection.Toggle(other);
    EXPECT_EQ(Fields(selection), (std::vector<BaseField*>{&a, &c}));
    EXPECT_EQ(selection.GetCurrent(), &c);
    EXPECT_FALSE(selection.IsInListOrder());
}

TEST_F(FieldSelectionTest, SubtractAndIntersect) {
    FieldSelection selection;
    for (BaseField* f : {&a, &b, &c, &d})
        selection.Add(f);
    FieldSelection other;
    other.Add(&b);
    other.Add(&d);
    // Copied before Subtract shrinks the selection, so Intersect starts from all four fields.
    FieldSelection kept = selection;
    selection.Subtract(other);
    EXPECT_EQ(Fields(selection), (std::vector<BaseField*>{&a, &c}));
    kept.SetInListOrder(true);
    kept.Intersect(other);
    EXPECT_EQ(Fields(kept), (std::vector<BaseField*>{&b, &d}));
    // The mark goes even though b and d still stand in their earlier relative order.
    EXPECT_FALSE(kept.IsInListOrder());
}

// Here the argument is the very object being changed. A loop that removed entries while walking
// them would skip some: with a, b, c, removing index 0 moves b there while the walk goes on to
// index 1. Several sizes are tried for that reason.
TEST_F(FieldSelectionTest, CombiningWithItself) {
    for (const int count : {1, 2, 3}) {
        FieldSelection selection;
        for (BaseField* f : {&a, &b, &c})
            if (selection.GetCount() < count)
                selection.Add(f);
        // Both copies must be taken before Subtract empties the selection.
        FieldSelection toggled = selection;
        FieldSelection intersected = selection;
        selection.Subtract(selection);
        EXPECT_EQ(selection.GetCount(), 0) << count;
        toggled.Toggle(toggled);
        EXPECT_EQ(toggled.GetCount(), 0) << count;
        intersected.Intersect(intersected);
        EXPECT_EQ(intersected.GetCount(), count);
    }
}

TEST_F(FieldSelectionTest, IterationRunsBothWaysAndEndsAtZero) {
    FieldSelection selection;
    // Position 0 stands for no entry, so an empty selection yields it at both ends and the walking
    // loops need no other test.
    EXPECT_EQ(selection.GetHeadPosition(), 0);
    EXPECT_EQ(selection.GetTailPosition(), 0);
    for (BaseField* f : {&a, &b, &c})
        selection.Add(f);
    std::vector<BaseField*> forward;
    int position = selection.GetHeadPosition();
    // GetNext returns the entry at the position and moves the position on; reading the last entry
    // turns it to 0.
    while (position != 0)
        forward.push_back(selection.GetNext(position));
    EXPECT_EQ(forward, (std::vector<BaseField*>{&a, &b, &c}));
    EXPECT_EQ(position, 0);
    std::vector<BaseField*> backward;
    position = selection.GetTailPosition();
    while (position != 0)
        backward.push_back(selection.GetPrev(position));
    EXPECT_EQ(backward, (std::vector<BaseField*>{&c, &b, &a}));
}

TEST_F(FieldSelectionTest, AddingClearsTheListOrderMark) {
    FieldSelection selection;
    selection.Add(&a);
    selection.SetInListOrder(true);
    // A field appended at the end need not follow the others in list order, so the mark cannot be
    // kept.
    selection.Add(&b);
    EXPECT_FALSE(selection.IsInListOrder());
}

TEST_F(FieldSelectionTest, AssignmentCopiesAndPicksTheLastAsCurrent) {
    FieldSelection selection;
    selection.Add(&a);
    selection.Add(&b);
    selection.SetInListOrder(true);
    FieldSelection copy;
    copy = selection;
    EXPECT_EQ(Fields(copy), (std::vector<BaseField*>{&a, &b}));
    EXPECT_EQ(copy.GetCurrent(), &b);
    EXPECT_TRUE(copy.IsInListOrder());

    // The current field removed from the front leaves none; a copy then takes the last field.
    selection.Add(&c);
    // Turns a, b, c into c, b, a while c stays current, which brings the current field to the
    // front. Removing it leaves b, a, so the copy below picks a.
    selection.Swap(0, 2);
    ASSERT_TRUE(selection.Remove(&c));
    ASSERT_EQ(selection.GetCurrent(), nullptr);
    copy = selection;
    EXPECT_EQ(copy.GetCurrent(), &a);

    const FieldSelection& self = copy;
    // Self-assignment must keep the entries; an assignment that cleared its target first would
    // have nothing left to copy.
    copy = self;
    EXPECT_EQ(Fields(copy), (std::vector<BaseField*>{&b, &a}));
    EXPECT_EQ(copy.GetAt(5), nullptr);
    EXPECT_EQ(copy.IndexOf(&d), -1);
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetCurrent(), nullptr);
}

TEST_F(FieldSelectionTest, AFieldThatGoesIsSkippedWhereItStoodAndDroppedAtTheNextChange) {
    FieldSelection selection;
    auto gone = std::make_unique<BaseField>(9, nullptr, FT_CAPTION);
    // Kept only for comparison, since the pointer must not be dereferenced once the field is
    // destroyed.
    BaseField* goneAddress = gone.get();
    selection.Add(&a);
    selection.Add(gone.get());
    selection.Add(&b);
    int position = selection.GetHeadPosition();
    // The position now stands on the entry whose field is about to be destroyed, which is the hard
    // case for a walk in progress.
    EXPECT_EQ(selection.GetNext(position), &a);
    gone.reset();
    // Indexes stay put while the selection is walked; the gone entry reads null.
    EXPECT_EQ(selection.GetCount(), 3);
    EXPECT_EQ(selection.GetAt(1), nullptr);
    EXPECT_EQ(selection.IndexOf(goneAddress), -1);
    // The dead entry at index 1 is passed over and b at index 2 is returned.
    EXPECT_EQ(selection.GetNext(position), &b);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(selection.GetCurrent(), &b);
    EXPECT_TRUE(selection.HasLiveField());
    // Adding drops the dead entry first or last, but in either case three fields remain, not four
    // entries.
    selection.Add(&c);
    EXPECT_EQ(Fields(selection), (std::vector<BaseField*>{&a, &b, &c}));
}

TEST_F(FieldSelectionTest, AGoneCurrentFieldLeavesNoCurrentAndCopiesPickTheLastLiveOne) {
    FieldSelection selection;
    auto gone = std::make_unique<BaseField>(9, nullptr, FT_CAPTION);
    selection.Add(&a);
    selection.Add(gone.get());
    gone.reset();
    // Unlike Remove, destruction does not hand the current place to the predecessor, although a is
    // still there and GetLast finds it.
    EXPECT_EQ(selection.GetCurrent(), nullptr);
    EXPECT_EQ(selection.GetLast(), &a);
    const FieldSelection copy(selection);
    EXPECT_EQ(Fields(copy), std::vector<BaseField*>{&a});
    EXPECT_EQ(copy.GetCurrent(), &a);
    // The original still holds its dead entry at the tail, yet the first step back already gives
    // a.
    int position = selection.GetTailPosition();
    EXPECT_EQ(selection.GetPrev(position), &a);
    EXPECT_EQ(position, 0);
}

} // namespace
} // namespace TheTovrik
