#include "peers/GlobalStringMappingList.h"

#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "lists/StringMappingRegistry.h"
#include "platform/EmbeddedResources.h"
#include "util/BufferStream.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace TheTovrik {

namespace {

struct GlobalList {
    int32_t id;
    const char* name;
    const char* text;
};

// Term units and day counts are numbered by row; the curve methods from 1.
const GlobalList kGlobalLists[] = {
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

// The same data definition as the properties bar's lists: "Name" and "List Data".
constexpr int32_t kDataCalcKind = 3;
constexpr int32_t kNameProperty = 8000;

std::vector<uint8_t> BuildResourceBytes() {
    KQInterface iface(kDataCalcKind, 0);
    for (const GlobalList& list : kGlobalLists) {
        iface.AddField(list.id);
        iface.SetString(list.id, kNameProperty, list.name);
        iface.SetString(list.id, StringMappingRegistry::kListDataProperty, list.text);
    }
    BufferStream stream(0, true);
    iface.SaveToStream(&stream, -1);
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

} // namespace

void GlobalStringMappingList::RegisterResource() {
    static std::once_flag once;
    std::call_once(once, [] {
        static const std::vector<uint8_t> bytes = BuildResourceBytes();
        platform::EmbeddedResources::Program().AddNamed(InterfaceLoader::InterfaceResourceType, kResourceName,
                                                        bytes);
    });
}

} // namespace TheTovrik
