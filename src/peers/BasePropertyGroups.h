#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TheTovrik {

class BaseField;

// The common property groups of every field: for each base bit, the field's accessors, the
// interface property that holds it in a screen definition and its encoding in a network record.
// Bits 0, 5, 6, 29 and 34 upward belong to the field classes and are not listed.
class BasePropertyGroups {
public:
    enum class Encoding {
        Int,    // the serialiser's integer; an integer property
        Bool,   // one byte, 0 or 1; an integer property where any non-zero counts as true
        String, // the serialiser's long string; a string property
    };

    struct Group {
        int bit;
        int32_t property;
        Encoding encoding;
    };

    // Interface property ids of the base groups.
    static constexpr int32_t kFieldTypeProperty = 0;
    static constexpr int32_t kFieldOrderProperty = 24;

    // Null for a bit that is not a base group.
    static const Group* Find(int bit);

    // The orders in which the interface peer loads (and stores) and refreshes the groups.
    static std::span<const int> LoadOrder();
    static std::span<const int> RefreshOrder();

    // Integer and bool groups; bools read as 0 or 1 and any non-zero value sets them.
    static int32_t GetInt(const BaseField& field, int bit);
    static void SetInt(BaseField& field, int bit, int32_t value);
    static std::string GetString(const BaseField& field, int bit);
    static void SetString(BaseField& field, int bit, const char* text);
    // Copies one group from another field.
    static void Copy(BaseField& field, const BaseField& source, int bit);
};

} // namespace TheTovrik
