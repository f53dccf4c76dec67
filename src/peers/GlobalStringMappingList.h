#pragma once

namespace TheTovrik {

// The embedded interface "GlobalStringMappingList": the global lists the program provides itself,
// keyed by global list number, each with its name and "List Data" text. Start-up loads it into
// the process-wide string mappings.
class GlobalStringMappingList {
public:
    static constexpr const char* kResourceName = "GlobalStringMappingList";
    static constexpr int kTermUnitsAbbreviated = 2;
    static constexpr int kTermUnitsLong = 3;
    static constexpr int kDayCountsAbbreviated = 4;
    static constexpr int kDayCountsLong = 5;
    static constexpr int kCurveFieldDefaults = 6;

    // Puts the interface among the program's resources; once per process.
    static void RegisterResource();
    // Loads the global lists of the interface file of that name, or else of the resource, into
    // the process-wide string mappings, as start-up does; false when neither can be read.
    static bool LoadIntoRegistry();
};

} // namespace TheTovrik
