/*
 * Turns a compiled-in table of numbered lists into an embedded interface and loads it into the
 * process-wide string mappings. Each row holds a list number, a name and a text in which bars
 * separate the entries and a tilde, where there is one, splits an entry into its short and long
 * forms. Loading registers the resource first and then looks the interface up by name.
 */
#include "peers/GlobalStringMappingList.h"

#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "lists/StringMappingRegistry.h"
#include "peers/EmbeddedListInterface.h"
#include "platform/EmbeddedResources.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace TheTovrik {

namespace {

// Term units and day counts are numbered by row; the curve methods from 1.
const EmbeddedList kGlobalLists[] = {
    {GlobalStringMappingList::kTermUnitsAbbreviated, "Term Units (abbreviated)", "D|B|W|M|Y|MO"},
    {GlobalStringMappingList::kTermUnitsLong, "Term Units (long names)",
     "D~Days|B~Business Days|W~Weeks|M~Months|Y~Years|MO~Month Only"},
    {GlobalStringMappingList::kDayCountsAbbreviated, "Day Counts (abbreviated)",
     "A60|A65|AJP|AA|I65|BIS|BPS|BSI|B60|B65"},
    {GlobalStringMappingList::kDayCountsLong, "Day Counts (long names)",
     "A60~Act360|A65~Act365|AJP~Act365Japan|AA~ActAct|I65~Act365ISDA|BIS~30360ISDA|BPS~303060PSA|"
     "BSI~30360SIA|B60~30360E|B65~30365E"},
    {GlobalStringMappingList::kCurveFieldDefaults, "Curve Field Default List",
     "Random~Code generated with noise=1|Strip~Stub+Futures (Trade)|"
     "SwapB~Stub+6 futures ask+Swaps bid 2-30 yrs|SwapA~Stub+6 futures bid+Swaps ask 2-30 yrs|"
     "SwapM~Stub+6 futures mid+Swaps mid 2-30 yrs"},
};

} // namespace

void GlobalStringMappingList::RegisterResource() {
    static std::once_flag once;
    // Concurrent first callers wait here until the resource has been added, so none goes on to
    // look it up too early.
    std::call_once(once, [] {
        static const std::vector<uint8_t> bytes = BuildEmbeddedListInterface(kGlobalLists);
        platform::EmbeddedResources::Program().AddNamed(InterfaceLoader::InterfaceResourceType, kResourceName,
                                                        bytes);
    });
}

bool GlobalStringMappingList::LoadIntoRegistry() {
    RegisterResource();
    InterfaceLoader loader(InterfaceSource::FilesThenResources, 0);
    const std::unique_ptr<KQInterface> mappings = loader.LoadByName(kResourceName);
    // A failed load stops at the null test, leaving the registry untouched.
    return mappings && StringMappingRegistry::LoadGlobalFromInterface(*mappings);
}

} // namespace TheTovrik
