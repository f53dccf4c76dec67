/*
 * Loads field texts into a StringMappingRegistry, checks which keys share a mapping, and saves
 * registries back. A text is a table such as "A|B=7", a reference "@n" to field n of the same
 * interface, or "#n" to key n of the global registry. Keys reach their mapping through a cell held
 * by StringMappingRef, and keys with the same cell see the same mapping; that is why the tests
 * compare the pointers from Lookup() and not just the texts.
 */
#include "lists/StringMappingRegistry.h"

#include "interface/InterfaceDefinition.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

constexpr int32_t kListData = StringMappingRegistry::kListDataProperty;

// A missing mapping gives an empty text, so tests that must tell the two apart check Lookup() for
// null.
std::string RegistryTextOf(StringMapping* mapping) {
    std::string text;
    if (mapping)
        mapping->GetText(text);
    return text;
}

// A screen interface whose fields carry the given "List Data" texts.
KQInterface ScreenWith(const std::vector<std::pair<int32_t, const char*>>& texts) {
    KQInterface iface(InterfaceKindScreen, 1);
    for (const auto& [field, text] : texts) {
        // The field has to exist before its text is set, as a write to a missing field fails.
        iface.AddField(field);
        iface.SetString(field, kListData, text);
    }
    return iface;
}

std::string ListDataOf(const KQInterface& iface, int32_t field) {
    const char* text = nullptr;
    // Marks a failed read, so that it can't be taken for a stored empty text.
    return iface.GetString(field, kListData, &text) ? text : "<none>";
}

// The global registry is process-wide: every test starts and ends with it empty.
class StringMappingRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { StringMappingRegistry::Global().Clear(); }
    void TearDown() override { StringMappingRegistry::Global().Clear(); }
};

TEST_F(StringMappingRegistryTest, FieldReferenceBeforeTheTableSharesOneMapping) {
    StringMappingRegistry registry;
    ASSERT_TRUE(registry.LoadFromInterface(ScreenWith({{5, "@7"}, {7, "A|B|C"}}), false));
    ASSERT_NE(registry.Lookup(5), nullptr);
    EXPECT_EQ(registry.Lookup(5), registry.Lookup(7));
    EXPECT_EQ(RegistryTextOf(registry.Lookup(7)), "A|B|C");
}

TEST_F(StringMappingRegistryTest, FieldReferenceAfterTheTableSharesOneMapping) {
    StringMappingRegistry registry;
    // Field 11 refers to 9, which itself refers to 2: the chain ends in one mapping for all three
    // keys.
    ASSERT_TRUE(registry.LoadFromInterface(ScreenWith({{2, "X=1|Y"}, {9, "@2"}, {11, "@9"}}), false));
    EXPECT_EQ(registry.Lookup(9), registry.Lookup(2));
    EXPECT_EQ(registry.Lookup(11), registry.Lookup(2));
    EXPECT_EQ(RegistryTextOf(registry.Lookup(2)), "X=1|Y");
}

// Both references are met while field 8 has no table yet. They have to wait on the same cell, so
// that neither is left behind when the table arrives.
TEST_F(StringMappingRegistryTest, TwoReferencesToOneMissingFieldJoinWhenItsTableComes) {
    StringMappingRegistry registry;
    registry.LoadFromInterface(ScreenWith({{1, "@8"}, {3, "@8"}, {8, "Q|R"}}), false);
    EXPECT_EQ(registry.Lookup(1), registry.Lookup(8));
    EXPECT_EQ(registry.Lookup(3), registry.Lookup(8));
    EXPECT_EQ(RegistryTextOf(registry.Lookup(3)), "Q|R");
}

TEST_F(StringMappingRegistryTest, GlobalReferenceSharesOrCopiesTheGlobalMapping) {
    StringMappingRegistry::Global().SetAtNew(2, std::make_unique<StringMapping>("Buy=1|Sell=2"));
    StringMapping* global = StringMappingRegistry::Global().Lookup(2);

    StringMappingRegistry shared;
    // With false as second argument the registry takes over the global mapping itself; with true,
    // as below, it gets a mapping of its own with equal rows.
    ASSERT_TRUE(shared.LoadFromInterface(ScreenWith({{3, "#2"}}), false));
    EXPECT_EQ(shared.Lookup(3), global);

    StringMappingRegistry copied;
    ASSERT_TRUE(copied.LoadFromInterface(ScreenWith({{3, "#2"}}), true));
    ASSERT_NE(copied.Lookup(3), nullptr);
    EXPECT_NE(copied.Lookup(3), global);
    ASSERT_EQ(copied.Lookup(3)->GetRowCount(), 2);
    EXPECT_EQ(*copied.Lookup(3)->GetShortName(1), "Sell");
    EXPECT_EQ(copied.Lookup(3)->GetValue(1), 2);
}

TEST_F(StringMappingRegistryTest, ReferencesToMissingKeysAndEmptyTextsAreDropped) {
    StringMappingRegistry registry;
    EXPECT_FALSE(registry.LoadFromInterface(ScreenWith({{1, ""}}), false));
    // The result is true although nothing is kept: key 40 doesn't exist globally and field 2 has
    // no text. GetCount() is what shows that both were dropped.
    EXPECT_TRUE(registry.LoadFromInterface(ScreenWith({{1, "#40"}, {2, ""}}), false));
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST_F(StringMappingRegistryTest, NumbersAreReadAsLeadingDecimals) {
    StringMappingRegistry::Global().SetAtNew(12, std::make_unique<StringMapping>("G"));
    StringMappingRegistry registry;
    // Reading stops at the first character that isn't a digit, so "#12abc" means key 12 and "@1
    // trailing" field 1.
    registry.LoadFromInterface(ScreenWith({{1, "#12abc"}, {4, "@1 trailing"}}), false);
    EXPECT_EQ(registry.Lookup(1), StringMappingRegistry::Global().Lookup(12));
    EXPECT_EQ(registry.Lookup(4), registry.Lookup(1));
}

TEST_F(StringMappingRegistryTest, SavingWritesEachSharedTableOnceAndReferencesAfterIt) {
    StringMappingRegistry registry;
    registry.LoadFromInterface(ScreenWith({{4, "A|B"}, {9, "@4"}}), false);
    // Gives row 1, "B", the value 7, so the saved text must come from the current mapping and not
    // from the loaded string. Row 0 has no value and is written without "=".
    registry.Lookup(4)->SetRowValue(1, 7);

    KQInterface out(InterfaceKindScreen, 1);
    out.AddField(4);
    out.AddField(9);
    ASSERT_TRUE(registry.SaveToInterface(out));
    EXPECT_EQ(ListDataOf(out, 4), "A|B=7");
    EXPECT_EQ(ListDataOf(out, 9), "@4");
}

TEST_F(StringMappingRegistryTest, SavingWritesGlobalMappingsAsReferences) {
    StringMappingRegistry::Global().SetAtNew(6, std::make_unique<StringMapping>("G"));
    StringMappingRegistry registry;
    registry.LoadFromInterface(ScreenWith({{1, "#6"}, {2, "@1"}}), false);
    KQInterface out(InterfaceKindScreen, 1);
    out.AddField(1);
    out.AddField(2);
    ASSERT_TRUE(registry.SaveToInterface(out));
    EXPECT_EQ(ListDataOf(out, 1), "#6");
    // Field 2 was loaded as "@1" but is saved as "#6": for a mapping of the global registry the
    // global reference takes precedence over one to another field.
    EXPECT_EQ(ListDataOf(out, 2), "#6");
}

TEST_F(StringMappingRegistryTest, SaveAndReloadKeepTheSharing) {
    StringMappingRegistry::Global().SetAtNew(1, std::make_unique<StringMapping>("On|Off"));
    KQInterface source = ScreenWith({{3, "@10"}, {5, "#1"}, {10, "x|y|z"}, {12, "@3"}, {20, "solo"}});
    StringMappingRegistry first;
    first.LoadFromInterface(source, false);

    // The fields exist with empty texts, so that each write finds its target.
    KQInterface saved = ScreenWith({{3, ""}, {5, ""}, {10, ""}, {12, ""}, {20, ""}});
    ASSERT_TRUE(first.SaveToInterface(saved));
    // The table goes to the lowest key that holds the cell. In the source it stood at 10 and 3
    // referred to it; after saving it stands at 3, and 10 and 12 refer to 3. Reloading must give
    // the same sharing all the same.
    EXPECT_EQ(ListDataOf(saved, 3), "x|y|z");
    EXPECT_EQ(ListDataOf(saved, 10), "@3");
    EXPECT_EQ(ListDataOf(saved, 12), "@3");

    StringMappingRegistry second;
    second.LoadFromInterface(saved, false);
    EXPECT_EQ(second.Lookup(3), second.Lookup(10));
    EXPECT_EQ(second.Lookup(3), second.Lookup(12));
    EXPECT_EQ(RegistryTextOf(second.Lookup(10)), "x|y|z");
    EXPECT_EQ(second.Lookup(5), StringMappingRegistry::Global().Lookup(1));
    EXPECT_EQ(RegistryTextOf(second.Lookup(20)), "solo");
    EXPECT_NE(second.Lookup(20), second.Lookup(3));
}

TEST_F(StringMappingRegistryTest, AFailedWriteIsReported) {
    StringMappingRegistry registry;
    registry.SetText(1, "A");
    registry.SetText(2, "B");
    KQInterface out(InterfaceKindScreen, 1);
    out.AddField(1); // field 2 is missing, so its write fails
    EXPECT_FALSE(registry.SaveToInterface(out));
    // The failure at field 2 doesn't undo what was written to field 1.
    EXPECT_EQ(ListDataOf(out, 1), "A");

    StringMappingRegistry empty;
    // A registry without entries has nothing to write and reports false as well.
    EXPECT_FALSE(empty.SaveToInterface(out));
}

TEST_F(StringMappingRegistryTest, OtherKindsUseTheirDefinitionsListDataId) {
    constexpr int32_t kDataCalcKind = 3;
    KQInterface dataCalc(kDataCalcKind, 1);
    // This kind doesn't use the constant id of screens; the id is found through the definition by
    // the property's name.
    const int32_t id = dataCalc.GetDefinition()->FindPropertyId("List Data");
    ASSERT_GE(id, 0);
    dataCalc.AddField(1);
    StringMappingRegistry registry;
    registry.SetText(1, "P|Q");
    ASSERT_TRUE(registry.SaveToInterface(dataCalc));
    StringMappingRegistry reloaded;
    ASSERT_TRUE(reloaded.LoadFromInterface(dataCalc, false));
    EXPECT_EQ(RegistryTextOf(reloaded.Lookup(1)), "P|Q");
}

TEST_F(StringMappingRegistryTest, AssignCopiesCellsAndKeepsTheirSharing) {
    StringMappingRegistry::Global().SetAtNew(3, std::make_unique<StringMapping>("G"));
    StringMappingRegistry source;
    source.SetText(1, "A|B");
    StringMappingRef cell;
    ASSERT_TRUE(source.LookupRef(1, &cell));
    // Key 2 gets the cell of key 1, key 5 a global cell and key 6 an empty one, so that Assign()
    // meets each kind.
    source.SetAt(2, cell);
    StringMappingRef global;
    StringMappingRegistry::Global().LookupRef(3, &global);
    source.SetAt(5, global);
    source.SetAt(6, MakeStringMappingCell());

    StringMappingRegistry copy;
    copy.Assign(source);
    ASSERT_EQ(copy.GetCount(), 4);
    // Keys 1 and 2 share again, but a new cell: the mapping is copied once, not once per key.
    EXPECT_EQ(copy.Lookup(1), copy.Lookup(2));
    EXPECT_NE(copy.Lookup(1), source.Lookup(1));
    // A global mapping isn't copied; the new registry points to the same one.
    EXPECT_EQ(copy.Lookup(5), StringMappingRegistry::Global().Lookup(3));
    EXPECT_EQ(copy.Lookup(6), nullptr);

    // Writing through key 1 of the copy shows at its key 2, and the source keeps its 0.
    copy.Lookup(1)->SetRowValue(0, 40);
    EXPECT_EQ(source.Lookup(1)->GetValue(0), 0);
    EXPECT_EQ(copy.Lookup(2)->GetValue(0), 40);

    // Assigning a registry to itself must not empty it before it is read.
    copy.Assign(copy);
    EXPECT_EQ(copy.GetCount(), 4);
}

// In contrast to Assign(), the copy constructor takes over the cells themselves, so a change
// through one registry shows in the other.
TEST_F(StringMappingRegistryTest, CopyConstructionSharesTheCells) {
    StringMappingRegistry source;
    source.SetText(1, "A");
    StringMappingRegistry copy(source);
    EXPECT_EQ(copy.Lookup(1), source.Lookup(1));
}

TEST_F(StringMappingRegistryTest, SetFromTextHandlesEveryForm) {
    StringMappingRegistry::Global().SetAtNew(2, std::make_unique<StringMapping>("G"));
    StringMappingRegistry registry;
    registry.SetText(6, "A|B");
    // Puts the cell of key 6 under key 7 too, so the steps below can tell a change to the cell
    // from a change to one key.
    registry.SetAt(7, [&] {
        StringMappingRef ref;
        registry.LookupRef(6, &ref);
        return ref;
    }());

    // Private again: field 6 gets its own copy, 7 keeps the old cell.
    StringMapping* before = registry.Lookup(6);
    EXPECT_TRUE(registry.SetFromText(6, "@6"));
    EXPECT_NE(registry.Lookup(6), before);
    EXPECT_EQ(registry.Lookup(7), before);
    EXPECT_EQ(RegistryTextOf(registry.Lookup(6)), "A|B");
    // A reference to itself needs an existing mapping to copy, and key 30 has none.
    EXPECT_FALSE(registry.SetFromText(30, "@30"));

    EXPECT_TRUE(registry.SetFromText(8, "@7"));
    EXPECT_EQ(registry.Lookup(8), registry.Lookup(7));
    // The failed call leaves key 8 with the cell it shares with 7, which the checks after "#2"
    // rely on.
    EXPECT_FALSE(registry.SetFromText(8, "@99"));

    // Both holders of the cell follow the global mapping.
    EXPECT_TRUE(registry.SetFromText(7, "#2"));
    EXPECT_EQ(registry.Lookup(7), StringMappingRegistry::Global().Lookup(2));
    EXPECT_EQ(registry.Lookup(8), StringMappingRegistry::Global().Lookup(2));
    EXPECT_FALSE(registry.SetFromText(7, "#5"));

    // A table text over a global cell replaces it here only.
    EXPECT_TRUE(registry.SetFromText(7, "New|Text"));
    EXPECT_EQ(RegistryTextOf(registry.Lookup(7)), "New|Text");
    // Key 8 still holds the same cell and so gets the new table, while the global mapping keeps
    // its text "G".
    EXPECT_EQ(registry.Lookup(8), registry.Lookup(7));
    EXPECT_EQ(RegistryTextOf(StringMappingRegistry::Global().Lookup(2)), "G");

    EXPECT_TRUE(registry.SetFromText(9, "Z"));
    EXPECT_EQ(RegistryTextOf(registry.Lookup(9)), "Z");
    // A null text takes the mapping away but not the key: Lookup() gives null, while LookupRef()
    // still finds the cell. Its null second argument makes it a plain test for presence.
    EXPECT_TRUE(registry.SetFromText(9, nullptr));
    EXPECT_EQ(registry.Lookup(9), nullptr);
    EXPECT_TRUE(registry.LookupRef(9, nullptr));
}

TEST_F(StringMappingRegistryTest, IterationVisitsKeysInOrder) {
    StringMappingRegistry registry;
    for (int32_t key : {30, 4, 17})
        registry.SetText(key, "x");
    std::vector<int32_t> keys;
    // The cursor is 0 at the end, and GetStartPosition() is 0 for an empty registry, so the loop
    // then doesn't run at all. GetNext() moves the cursor on and fills in key and cell.
    for (int32_t cursor = registry.GetStartPosition(); cursor != 0;) {
        int32_t key = -1;
        StringMappingRef ref;
        registry.GetNext(&cursor, &key, &ref);
        keys.push_back(key);
        EXPECT_TRUE(ref);
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{4, 17, 30}));
    EXPECT_TRUE(registry.Remove(17));
    EXPECT_FALSE(registry.Remove(17));
    StringMappingRef ref;
    registry.LookupRef(30, &ref);
    EXPECT_EQ(registry.FindKeyOf(ref), 30);
    // The search goes by the cell itself, so a newly made one isn't found and the answer is -1.
    EXPECT_EQ(registry.FindKeyOf(MakeStringMappingCell()), -1);
    EXPECT_TRUE(registry.Clear());
    EXPECT_EQ(registry.GetStartPosition(), 0);
}

TEST_F(StringMappingRegistryTest, GlobalLoadsFromItsInterface) {
    // The reference "@1" is resolved inside the global registry, so keys 1 and 2 share one mapping
    // there.
    ASSERT_TRUE(StringMappingRegistry::LoadGlobalFromInterface(ScreenWith({{1, "Yes|No"}, {2, "@1"}})));
    EXPECT_EQ(RegistryTextOf(StringMappingRegistry::Global().Lookup(1)), "Yes|No");
    EXPECT_EQ(StringMappingRegistry::Global().Lookup(2), StringMappingRegistry::Global().Lookup(1));

    // Saving the global registry itself writes tables, not references to itself.
    KQInterface out = ScreenWith({{1, ""}, {2, ""}});
    ASSERT_TRUE(StringMappingRegistry::Global().SaveToInterface(out));
    EXPECT_EQ(ListDataOf(out, 1), "Yes|No");
    EXPECT_EQ(ListDataOf(out, 2), "@1");
}

} // namespace
} // namespace TheTovrik
