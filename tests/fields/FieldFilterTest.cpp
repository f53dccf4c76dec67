/*
 * Tests the filters that decide through Accept whether a field passes: by its type, by comparison
 * with a prototype field, or by asking several filters in turn. The general filter compares only
 * properties that were set on its prototype, so the tests apply a setting to GetPrototype and then
 * offer fields with and without it.
 */
#include "fields/BaseField.h"
#include "fields/FieldFilterGeneral.h"
#include "fields/FieldFilterUnion.h"
#include "fields/FieldType.h"
#include "fields/FieldTypeFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

TEST(FieldTypeFilterTest, RejectsTheListedTypesOnly) {
    FieldTypeFilter filter;
    // With no types added, nothing is rejected.
    EXPECT_TRUE(filter.Accept(BaseField(1, nullptr, FT_CAPTION)));
    for (int32_t type : {FT_FRAME, FT_RAISEDFRAME, FT_DROPPEDFRAME, FT_CAPTION, FT_BITMAP})
        filter.AddType(type);
    // Adding a type twice must leave it rejected, not switch it back.
    filter.AddType(FT_FRAME);
    for (int32_t type : {FT_FRAME, FT_RAISEDFRAME, FT_DROPPEDFRAME, FT_CAPTION, FT_BITMAP})
        EXPECT_FALSE(filter.Accept(BaseField(1, nullptr, type))) << type;
    for (int32_t type : {FT_LISTROOT, FT_INTEGER, FT_HORZLINE, FT_GRIDCONTROL})
        EXPECT_TRUE(filter.Accept(BaseField(1, nullptr, type))) << type;
}

TEST(FieldFilterGeneralTest, AnEmptyPrototypeAcceptsEverything) {
    FieldFilterGeneral filter;
    BaseField field(1, nullptr, FT_STRING);
    field.SetVisible(false);
    field.SetTitle("x");
    EXPECT_TRUE(filter.Accept(field));
}

TEST(FieldFilterGeneralTest, SettingTheDefaultStillAddsTheCriterion) {
    FieldFilterGeneral filter;
    // A new field is already visible, so the value does not change here; the call alone makes
    // visibility a criterion, and the hidden field then fails it.
    filter.GetPrototype().SetVisible(true);
    BaseField shown(1, nullptr, FT_CAPTION);
    BaseField hidden(2, nullptr, FT_CAPTION);
    hidden.SetVisible(false);
    EXPECT_TRUE(filter.Accept(shown));
    // A new field starts disabled, which is why the "enabled" row of the table below sets true.
    EXPECT_FALSE(shown.IsEnabled());
    EXPECT_FALSE(filter.Accept(hidden));
}

TEST(FieldFilterGeneralTest, TitlesCompareCaseSensitively) {
    FieldFilterGeneral filter;
    filter.GetPrototype().SetTitle("Total");
    BaseField lower(1, nullptr, FT_CAPTION);
    lower.SetTitle("total");
    BaseField same(2, nullptr, FT_CAPTION);
    same.SetTitle("Total");
    EXPECT_FALSE(filter.Accept(lower));
    EXPECT_TRUE(filter.Accept(same));
}

// The same setter is applied to the prototype and to the field that should match; the name only
// labels a failure.
struct Criterion {
    const char* name;
    std::function<void(BaseField&)> set;
};

TEST(FieldFilterGeneralTest, EveryComparedPropertyRejectsADifference) {
    // Each row must set a value that differs from a new field's default, or the untouched field
    // would match and the rejection check would fail. That is why blankable is set to false and
    // justify to 0. A newly compared property needs a row here.
    const std::vector<Criterion> criteria{
        {"state", [](BaseField& f) { f.SetState(2); }},
        {"manual", [](BaseField& f) { f.SetManual(1); }},
        {"enabled", [](BaseField& f) { f.SetEnabled(true); }},
        {"blankable", [](BaseField& f) { f.SetBlankable(false); }},
        {"round", [](BaseField& f) { f.SetRoundToFormat(true); }},
        {"paint frame", [](BaseField& f) { f.SetPaintFrame(3); }},
        {"format", [](BaseField& f) { f.SetFormat(7); }},
        {"left", [](BaseField& f) { f.SetLeft(5); }},
        {"top", [](BaseField& f) { f.SetTop(5); }},
        {"width", [](BaseField& f) { f.SetWidth(5); }},
        {"height", [](BaseField& f) { f.SetHeight(5); }},
        {"title width", [](BaseField& f) { f.SetTitleWidth(5); }},
        {"title justify", [](BaseField& f) { f.SetTitleJustify(1); }},
        {"justify", [](BaseField& f) { f.SetJustify(0); }},
        {"align", [](BaseField& f) { f.SetAlign(1); }},
        {"reset time", [](BaseField& f) { f.SetResetTime(3); }},
        {"fore", [](BaseField& f) { f.SetForeColor(2); }},
        {"back", [](BaseField& f) { f.SetBackColor(2); }},
        {"title fore", [](BaseField& f) { f.SetTitleForeColor(2); }},
        {"title back", [](BaseField& f) { f.SetTitleBackColor(2); }},
        {"font type", [](BaseField& f) { f.SetFontType(1); }},
        {"font size", [](BaseField& f) { f.SetFontSize(9); }},
        {"font name", [](BaseField& f) { f.SetFontName("Arial"); }},
        {"font style", [](BaseField& f) { f.SetFontStyle(8); }},
        {"mask", [](BaseField& f) { f.SetManualSupportMask(7); }},
    };
    for (const Criterion& c : criteria) {
        SCOPED_TRACE(c.name);
        // A fresh filter for each row keeps criteria from piling up, so a rejection can only come
        // from the property under test.
        FieldFilterGeneral filter;
        c.set(filter.GetPrototype());
        BaseField plain(1, nullptr, FT_CAPTION);
        // Has another type and id than the plain field and must still pass, since neither is
        // compared.
        BaseField matching(2, nullptr, FT_INTEGER);
        c.set(matching);
        EXPECT_FALSE(filter.Accept(plain));
        EXPECT_TRUE(filter.Accept(matching));
    }
}

TEST(FieldFilterGeneralTest, UncomparedGroupsAcceptEveryField) {
    FieldFilterGeneral filter;
    BaseField& prototype = filter.GetPrototype();
    // These properties are set on the prototype but take no part in the comparison, so an
    // untouched field still passes.
    prototype.SetImageType(4);
    prototype.SetToolTip("tip");
    prototype.SetBlinkInterval(0);
    // Marks flags directly, without a property setter; these flags add no criterion either.
    prototype.GetChangeFlags().Set(FieldFlags::F_VALUE).Set(FieldFlags::F_CUSTOM1).Set(40);
    EXPECT_TRUE(filter.Accept(BaseField(1, nullptr, FT_CAPTION)));
}

// Counts how often it was asked.
class CountingFilter : public FieldFilter {
public:
    // The counters are references to the test's locals, so the count of deletions can be read
    // after the filters are gone.
    CountingFilter(bool answer, int& asked, int& deleted)
        : answer_(answer), asked_(asked), deleted_(deleted) {}
    ~CountingFilter() override { ++deleted_; }
    bool Accept(const BaseField&) const override {
        ++asked_;
        return answer_;
    }

private:
    bool answer_;
    int& asked_;
    int& deleted_;
};

TEST(FieldFilterUnionTest, AcceptsWhatAllMembersAcceptAndStopsAtTheFirstNo) {
    const BaseField field(1, nullptr, FT_CAPTION);
    // Without members there is no filter to say no, so the field passes.
    EXPECT_TRUE(FieldFilterUnion().Accept(field));
    int asked = 0;
    int deleted = 0;
    {
        // The inner block ends the union's life before the final check, so deletions can be
        // compared before and after it.
        FieldFilterUnion filter;
        filter.AddFilter(std::make_unique<CountingFilter>(true, asked, deleted));
        filter.AddFilter(std::make_unique<CountingFilter>(false, asked, deleted));
        filter.AddFilter(std::make_unique<CountingFilter>(true, asked, deleted));
        // The answers are yes, no, yes: the second settles the result and the third is not asked,
        // which leaves asked at 2.
        EXPECT_FALSE(filter.Accept(field));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(deleted, 0);
    }
    // The union owns its members and destroys all three, including the one it did not ask.
    EXPECT_EQ(deleted, 3);
}

} // namespace
} // namespace TheTovrik
