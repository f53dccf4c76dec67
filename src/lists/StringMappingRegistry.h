#pragma once

#include "lists/StringMappingCell.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace TheTovrik {

class KQInterface;

// The string mappings of one field list, or of the whole process (Global), by key: a field id or a
// global mapping number. Keys that hold the same cell share one mapping. In an interface, a field's
// "List Data" text is either its own table, "@K" (share field K's mapping) or "#N" (share global
// mapping N). Used on the GUI thread only.
class StringMappingRegistry {
public:
    static constexpr int32_t kListDataProperty = 8003;
    static constexpr const char* kListDataName = "List Data";
    static constexpr char kGlobalReference = '#';
    static constexpr char kFieldReference = '@';

    StringMappingRegistry() = default;
    // The same keys sharing the same cells.
    StringMappingRegistry(const StringMappingRegistry& other) = default;
    StringMappingRegistry& operator=(const StringMappingRegistry&) = delete;

    // Deep copy: cells of the global registry stay shared, every other cell is copied once, so keys
    // that shared a cell in the source share one copied cell here.
    void Assign(const StringMappingRegistry& other);

    static StringMappingRegistry& Global();

    // Null when the key is absent or its cell is empty.
    StringMapping* Lookup(int32_t key) const;
    bool LookupRef(int32_t key, StringMappingRef* out) const;
    // The smallest key holding the same cell, -1 if none.
    int32_t FindKeyOf(const StringMappingRef& ref) const;
    void SetAt(int32_t key, StringMappingRef ref);
    void SetAtNew(int32_t key, std::unique_ptr<StringMapping> mapping);
    bool Remove(int32_t key);
    bool Clear();
    int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }

    // Iteration in ascending key order with a 1-based cursor; the cursor becomes 0 after the last entry.
    int32_t GetStartPosition() const { return entries_.empty() ? 0 : 1; }
    void GetNext(int32_t* cursor, int32_t* key, StringMappingRef* out) const;

    // A mapping made from the text (none for null) goes into the key's cell, seen by every holder,
    // or into a new cell when the key is absent.
    void SetText(int32_t key, const char* text);
    // Applies a "List Data" text as a user edit: false when a reference names nothing.
    bool SetFromText(int32_t key, const char* text);
    // Every key holding old's cell takes the replacement's.
    void ReplaceShared(const StringMappingRef& old, const StringMappingRef& replacement);

    bool LoadFromInterface(const KQInterface& iface, bool copyGlobal);
    static bool LoadGlobalFromInterface(const KQInterface& iface);
    // False when nothing was written or any write failed.
    bool SaveToInterface(KQInterface& iface) const;

private:
    using Entry = std::pair<int32_t, StringMappingRef>;

    const StringMappingRef* FindRef(int32_t key) const;
    void LoadText(int32_t field, const char* text, bool copyGlobal);
    void LoadFieldReference(int32_t field, int32_t other);
    // The field shares the cell; holders of the field's present cell follow it.
    void ShareCell(int32_t field, const StringMappingRef& cell);
    // The mapping goes into the field's cell, or into a new one.
    void PutMapping(int32_t field, std::unique_ptr<StringMapping> mapping);
    bool IsGlobalCell(const StringMappingRef& ref) const;

    // Sorted by key.
    std::vector<Entry> entries_;
};

} // namespace TheTovrik
