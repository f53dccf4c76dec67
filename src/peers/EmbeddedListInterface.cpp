/*
 * Builds a data definition in memory from the given lists, one element per list with its name and
 * list data, and returns its serialized bytes. An empty span gives the stored form of a definition
 * without elements.
 */
#include "peers/EmbeddedListInterface.h"

#include "interface/KQInterface.h"
#include "lists/StringMappingRegistry.h"
#include "util/BufferStream.h"

namespace TheTovrik {

namespace {

// A data definition names both element properties, "Name" and "List Data".
constexpr int32_t kDataCalcKind = 3;
constexpr int32_t kNameProperty = 8000;

} // namespace

std::vector<uint8_t> BuildEmbeddedListInterface(std::span<const EmbeddedList> lists) {
    KQInterface iface(kDataCalcKind, 0);
    for (const EmbeddedList& list : lists) {
        iface.AddField(list.id);
        iface.SetString(list.id, kNameProperty, list.name);
        iface.SetString(list.id, StringMappingRegistry::kListDataProperty, list.text);
    }
    BufferStream stream(0, true);
    iface.SaveToStream(&stream, -1);
    const uint8_t* data = stream.GetBuffer();
    // The bytes are copied out because the stream is local and ends with this call.
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

} // namespace TheTovrik
