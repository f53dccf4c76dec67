/*
 * Keeps string mappings by integer key in a sorted vector whose entries point to counted cells, so
 * several keys can show one mapping. Loading turns each field's text into a table or a shared
 * cell, and saving turns shared cells back into references. The process-wide registry supplies the
 * cells that "#N" texts name, so it has to be loaded before the registries that refer to it.
 * Putting a mapping into a present cell reaches every holder, while giving a key another cell
 * leaves the old cell's other holders as they were.
 */
#include "lists/StringMappingRegistry.h"

#include "interface/InterfaceDefinition.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace TheTovrik {
namespace {

struct Reference {
    char kind = 0; // kGlobalReference, kFieldReference, or 0 for a table text
    int32_t number = 0;
};

// The leading decimal number of the text, as the C library's atoi reads it (saturated); 0 when
// there is none.
int32_t LeadingDecimal(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    // Stopping at one above INT32_MAX keeps a long run of digits from overflowing, yet lets
    // "-2147483648" come out exactly. "99999999999" gives 2147483647.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

// The text must not be null. "#12" gives kind '#' and number 12; a bare "@" gives number 0, the
// same as "@0"; an empty text counts as a table.
Reference ParseReference(const char* text) {
    if (text[0] == StringMappingRegistry::kGlobalReference ||
        text[0] == StringMappingRegistry::kFieldReference)
        return Reference{text[0], LeadingDecimal(text + 1)};
    return Reference{};
}

// Screens keep "List Data" under its fixed id; other kinds name it in their definition. Kinds that
// do not name it use the screens' id, so that what is saved is also what is loaded.
int32_t ListDataPropertyId(const KQInterface& iface) {
    const InterfaceDefinition* definition = iface.GetDefinition();
    if (!definition || definition->GetKind() == InterfaceKindScreen)
        return StringMappingRegistry::kListDataProperty;
    const int32_t id = definition->FindPropertyId(StringMappingRegistry::kListDataName);
    return id >= 0 ? id : StringMappingRegistry::kListDataProperty;
}

// The copy goes through the text form, so it holds what GetText writes and SetText reads back.
std::unique_ptr<StringMapping> CopyByText(StringMapping& source) {
    std::string text;
    source.GetText(text);
    auto copy = std::make_unique<StringMapping>();
    copy->SetText(text.c_str(), -1);
    return copy;
}

} // namespace

StringMappingRegistry& StringMappingRegistry::Global() {
    static StringMappingRegistry global;
    return global;
}

// The result points into the vector: adding or removing an entry can leave it dangling, so use it
// before any such change.
const StringMappingRef* StringMappingRegistry::FindRef(int32_t key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& entry, int32_t k) { return entry.first < k; });
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
}

StringMapping* StringMappingRegistry::Lookup(int32_t key) const {
    const StringMappingRef* ref = FindRef(key);
    return ref ? (*ref)->Get() : nullptr;
}

// Unlike Lookup, this also succeeds for a key whose cell is empty. A null out just tests for the
// key, and out is left alone on failure.
bool StringMappingRegistry::LookupRef(int32_t key, StringMappingRef* out) const {
    const StringMappingRef* ref = FindRef(key);
    if (!ref)
        return false;
    if (out)
        *out = *ref;
    return true;
}

// Compares cells by identity, not by content. The entries are in ascending order, so the first hit
// is the smallest key.
int32_t StringMappingRegistry::FindKeyOf(const StringMappingRef& ref) const {
    if (!ref)
        return -1;
    for (const Entry& entry : entries_) {
        if (entry.second.get() == ref.get())
            return entry.first;
    }
    return -1;
}

bool StringMappingRegistry::IsGlobalCell(const StringMappingRef& ref) const {
    return Global().FindKeyOf(ref) >= 0;
}

// Moves this key alone to the given cell. The reference is taken by value, so a caller may pass
// one of this registry's own entries even though the insertion can move them.
void StringMappingRegistry::SetAt(int32_t key, StringMappingRef ref) {
    // A null reference becomes an empty cell, because the lookups and the saving code dereference
    // the entries' references without a check.
    if (!ref)
        ref = MakeStringMappingCell();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& entry, int32_t k) { return entry.first < k; });
    if (it != entries_.end() && it->first == key)
        it->second = std::move(ref);
    else
        entries_.emplace(it, key, std::move(ref));
}

void StringMappingRegistry::SetAtNew(int32_t key, std::unique_ptr<StringMapping> mapping) {
    SetAt(key, MakeStringMappingCell(std::move(mapping)));
}

// Only this key's hold on the cell ends; the mapping lives on while another key or registry holds
// the cell.
bool StringMappingRegistry::Remove(int32_t key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& entry, int32_t k) { return entry.first < k; });
    if (it == entries_.end() || it->first != key)
        return false;
    entries_.erase(it);
    return true;
}

bool StringMappingRegistry::Clear() {
    entries_.clear();
    return true;
}

// With three entries the cursor runs 1, 2, 3, 0. It is a position and not a key, so adding or
// removing entries during the walk can repeat or skip some.
void StringMappingRegistry::GetNext(int32_t* cursor, int32_t* key, StringMappingRef* out) const {
    if (!cursor)
        return;
    // An out-of-range cursor ends the walk and leaves key and out untouched.
    if (*cursor < 1 || *cursor > GetCount()) {
        *cursor = 0;
        return;
    }
    const Entry& entry = entries_[static_cast<size_t>(*cursor - 1)];
    if (key)
        *key = entry.first;
    if (out)
        *out = entry.second;
    *cursor = *cursor < GetCount() ? *cursor + 1 : 0;
}

void StringMappingRegistry::ReplaceShared(const StringMappingRef& old, const StringMappingRef& replacement) {
    // Either argument may be one of our own entries, which the loop reassigns.
    const StringMappingCell* oldCell = old.get();
    const StringMappingRef kept = replacement;
    // The old cell may be freed once its last holder is reassigned; from then on its address is
    // only compared.
    for (Entry& entry : entries_) {
        if (entry.second.get() == oldCell)
            entry.second = kept;
    }
}

void StringMappingRegistry::Assign(const StringMappingRegistry& other) {
    // Clearing first would empty the source if it were this registry.
    if (&other == this)
        return;
    Clear();
    // Collected once, so that each entry needs a hash lookup instead of a scan of the global
    // registry.
    std::unordered_set<const StringMappingCell*> globalCells;
    for (const Entry& entry : Global().entries_)
        globalCells.insert(entry.second.get());
    // Maps each source cell to its copy. If keys 3 and 7 share a cell, key 3 makes the copy and
    // key 7 finds it here.
    std::unordered_map<const StringMappingCell*, StringMappingRef> copies;
    for (const Entry& entry : other.entries_) {
        const StringMappingCell* source = entry.second.get();
        if (globalCells.count(source)) {
            SetAt(entry.first, entry.second);
            continue;
        }
        auto copied = copies.find(source);
        if (copied == copies.end()) {
            std::unique_ptr<StringMapping> mapping;
            // An empty cell is copied as an empty cell, so keys waiting on the same table still
            // share one.
            if (!source->IsEmpty())
                mapping = std::make_unique<StringMapping>(*source->Get());
            copied = copies.emplace(source, MakeStringMappingCell(std::move(mapping))).first;
        }
        SetAt(entry.first, copied->second);
    }
}

void StringMappingRegistry::SetText(int32_t key, const char* text) {
    std::unique_ptr<StringMapping> mapping;
    if (text)
        mapping = std::make_unique<StringMapping>(text);
    PutMapping(key, std::move(mapping));
}

bool StringMappingRegistry::SetFromText(int32_t key, const char* text) {
    if (!text) {
        SetText(key, nullptr);
        return true;
    }
    const Reference reference = ParseReference(text);
    const StringMappingRef* own = FindRef(key);
    if (reference.kind == kGlobalReference) {
        StringMappingRef global;
        if (!Global().LookupRef(reference.number, &global))
            return false;
        // The whole group moves: if keys 3 and 7 share a cell, "#5" on key 3 makes both share
        // global mapping 5.
        if (own)
            ReplaceShared(*own, global);
        return true;
    }
    // A key that names itself leaves its group. If 3 and 7 share a cell, "@7" on key 7 gives it a
    // copy in a new cell, and 3 keeps the old one.
    if (reference.kind == kFieldReference && reference.number == key) {
        if (!own)
            return false;
        const StringMapping* current = (*own)->Get();
        SetAtNew(key,
                 current ? std::make_unique<StringMapping>(*current) : std::make_unique<StringMapping>());
        return true;
    }
    if (reference.kind == kFieldReference) {
        StringMappingRef other;
        if (!LookupRef(reference.number, &other))
            return false;
        // Only this key moves; those that shared its former cell stay there, unlike with a global
        // reference.
        SetAt(key, other);
        return true;
    }
    if (own && IsGlobalCell(*own)) {
        // The global mapping itself stays as it is; this registry's holders get their own.
        ReplaceShared(*own, MakeStringMappingCell(std::make_unique<StringMapping>(text)));
        return true;
    }
    // The new table goes into the present cell, so every key sharing it sees the edit.
    SetText(key, text);
    return true;
}

void StringMappingRegistry::ShareCell(int32_t field, const StringMappingRef& cell) {
    if (const StringMappingRef* own = FindRef(field))
        ReplaceShared(*own, cell);
    else
        SetAt(field, cell);
}

// Filling the cell instead of replacing it completes references read earlier: fields already
// holding the empty cell see the table at once.
void StringMappingRegistry::PutMapping(int32_t field, std::unique_ptr<StringMapping> mapping) {
    if (const StringMappingRef* own = FindRef(field))
        (*own)->Set(std::move(mapping));
    else
        SetAtNew(field, std::move(mapping));
}

// Joins the two fields whichever is read first. With 4 as "@9", 9 as "@2" and 2 a table, reading 4
// makes one empty cell for 9 and 4, reading 9 gives that cell to 2 as well, and the table of 2
// then fills it for all three.
void StringMappingRegistry::LoadFieldReference(int32_t field, int32_t other) {
    const StringMappingRef* own = FindRef(field);
    const StringMappingRef* referred = FindRef(other);
    if (own && referred) {
        if (own->get() == referred->get())
            return;
        // The side without a mapping gives way. When both have one, this field's mapping wins and
        // the other field's holders move to it.
        if ((*own)->IsEmpty())
            ReplaceShared(StringMappingRef(*own), *referred);
        else
            ReplaceShared(StringMappingRef(*referred), *own);
    } else if (referred) {
        SetAt(field, *referred);
    } else if (own) {
        SetAt(other, *own);
    } else {
        // Filled when the other field's own table comes.
        StringMappingRef cell = MakeStringMappingCell();
        SetAt(other, cell);
        SetAt(field, cell);
    }
}

void StringMappingRegistry::LoadText(int32_t field, const char* text, bool copyGlobal) {
    const Reference reference = ParseReference(text);
    if (reference.kind == kGlobalReference) {
        StringMappingRef global;
        // A reference to an unknown global number is passed over and leaves the field as it was.
        if (!Global().LookupRef(reference.number, &global))
            return;
        // A copied global mapping belongs to this registry, so later edits to it do not reach the
        // global one.
        if (copyGlobal && !global->IsEmpty())
            PutMapping(field, CopyByText(*global->Get()));
        else if (copyGlobal)
            PutMapping(field, nullptr);
        else
            ShareCell(field, global);
        return;
    }
    if (reference.kind == kFieldReference) {
        LoadFieldReference(field, reference.number);
        return;
    }
    const StringMappingRef* own = FindRef(field);
    // A mapping already there is refilled in place, so pointers to it stay valid.
    if (own && !(*own)->IsEmpty())
        (*own)->Get()->SetText(text, -1);
    else
        PutMapping(field, std::make_unique<StringMapping>(text));
}

// Returns true when at least one element had a non-empty text, even if its global reference was
// passed over.
bool StringMappingRegistry::LoadFromInterface(const KQInterface& iface, bool copyGlobal) {
    Clear();
    const int32_t property = ListDataPropertyId(iface);
    bool loaded = false;
    for (int32_t index = 0; index < iface.GetElementCount(); ++index) {
        const int32_t field = iface.GetElementIdAt(index);
        const char* text = nullptr;
        if (!iface.GetString(field, property, &text) || !text || !*text)
            continue;
        LoadText(field, text, copyGlobal);
        loaded = true;
    }
    return loaded;
}

// Registries that still hold cells from an earlier global load keep them, but those cells no
// longer count as global.
bool StringMappingRegistry::LoadGlobalFromInterface(const KQInterface& iface) {
    return Global().LoadFromInterface(iface, false);
}

bool StringMappingRegistry::SaveToInterface(KQInterface& iface) const {
    const int32_t property = ListDataPropertyId(iface);
    // Saving the global registry itself writes its tables, not references to itself.
    const bool referGlobal = this != &Global();
    std::unordered_map<const StringMappingCell*, int32_t> written;
    bool any = false;
    bool allWritten = true;
    for (const Entry& entry : entries_) {
        StringMapping* mapping = entry.second->Get();
        // A mapping without its registry flag is left out of the interface, while an empty cell is
        // still written, as an empty text.
        if (mapping && !mapping->GetRegistryFlag())
            continue;
        std::string text;
        const int32_t globalKey = referGlobal ? Global().FindKeyOf(entry.second) : -1;
        // The first key of a group writes the table and later ones refer to it: with 3 and 7
        // sharing a cell, 3 gets the table and 7 gets "@3".
        auto first = written.find(entry.second.get());
        if (globalKey >= 0) {
            text = kGlobalReference + std::to_string(globalKey);
        } else if (first != written.end()) {
            text = kFieldReference + std::to_string(first->second);
        } else {
            if (mapping)
                mapping->GetText(text);
            written.emplace(entry.second.get(), entry.first);
        }
        // The write stands before the &&, so one failure does not keep the remaining entries from
        // being written.
        allWritten = iface.SetString(entry.first, property, text.c_str()) && allWritten;
        any = true;
    }
    return any && allWritten;
}

} // namespace TheTovrik
