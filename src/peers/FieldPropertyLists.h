#pragma once

namespace TheTovrik {

class StringMappingRegistry;

// The embedded interface "FieldPropertyLists": one element per choice list of the properties
// bar, keyed by list id, with its "List Data" text.
class FieldPropertyLists {
public:
    static constexpr const char* kResourceName = "FieldPropertyLists";

    // Puts the interface among the program's resources; once per process.
    static void RegisterResource();
    // Fills the registry from the program's resources; false when the interface is not there.
    static bool Load(StringMappingRegistry& lists);
};

} // namespace TheTovrik
