/*
 * Turns a chart into bytes and back by way of a KQInterface, which ChartEditor fills from the
 * chart or reads to make one. Series values are stripped in between when only the definition is
 * wanted. A failed save gives no bytes, and Load turns no bytes into the chart of an empty
 * interface.
 */
#include "peers/ChartImage.h"

#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "interface/KQInterface.h"
#include "util/BufferStream.h"
#include "util/Logger.h"

#include <memory>
#include <string>

namespace TheTovrik {

namespace {

constexpr int32_t kAnyKind = 1;
constexpr int32_t kDefaultLayout = -1;

void StripSeriesData(KQInterface& iface) {
    for (int32_t id = ChartImage::kFirstSeriesElement; id <= ChartImage::kLastSeriesElement; ++id)
        if (iface.HasField(id))
            iface.RemoveProperty(id, ChartImage::kSeriesValuesProperty);
}

} // namespace

std::vector<uint8_t> ChartImage::Save(const Chart& chart, bool withData) {
    std::unique_ptr<KQInterface> iface = ChartEditor().SaveChart(chart);
    if (!iface)
        return {};
    // The values are removed from the interface, not from the chart, which stays whole for the
    // caller.
    if (!withData)
        StripSeriesData(*iface);
    BufferStream stream(0, true);
    if (!iface->SaveToStream(&stream, kDefaultLayout))
        return {};
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

Chart ChartImage::Load(const uint8_t* bytes, int length, bool withData) {
    auto iface = std::make_unique<KQInterface>(kAnyKind, 0);
    if (bytes && length > 0) {
        // The cast only satisfies the constructor's parameter type; this code does nothing but
        // load from the stream.
        BufferStream stream(const_cast<uint8_t*>(bytes), length, true, false);
        if (!iface->LoadFromStream(&stream)) {
            // What a broken image held up to its fault is no chart: the chart is the empty one.
            KQ_LOG(LogId::Error, "A chart image of " + std::to_string(length) +
                                     " bytes did not load; the chart is shown empty");
            iface = std::make_unique<KQInterface>(kAnyKind, 0);
        } else if (!withData) {
            StripSeriesData(*iface);
        }
    }
    return ChartEditor().LoadChart(iface.get());
}

} // namespace TheTovrik
