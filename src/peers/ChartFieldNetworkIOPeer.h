#pragma once

#include "peers/BinaryFieldNetworkIOPeer.h"

#include <cstdint>

namespace TheTovrik {

class Chart;
class ChartField;

// A chart field in its record. A full image carries the whole chart, definition and values, under
// both its groups. An update carries the definition alone under the value group, which keeps the
// field's values, and the edits of the values under the data group as a change block: 16-bit
// headers (series in the low 14 bits, 0x4000 inserted, 0x8000 removed, neither a run of changed
// values), each with its first index and count, ended by 0xC000.
class ChartFieldNetworkIOPeer : public BinaryFieldNetworkIOPeer {
public:
    static constexpr uint16_t kSeriesMask = 0x3FFF;
    static constexpr uint16_t kTypeMask = 0xC000;
    static constexpr uint16_t kRunItem = 0x0000;
    static constexpr uint16_t kInsertItem = 0x4000;
    static constexpr uint16_t kRemoveItem = 0x8000;
    static constexpr uint16_t kEndItem = 0xC000;
    // Inserted values beyond this many in one series are taken for a malformed block.
    static constexpr int32_t kMaxSeriesValues = 1 << 24;

    explicit ChartFieldNetworkIOPeer(BaseField* field) : BinaryFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

private:
    void ReadChartChanges(MemberwiseUnpack& in, ChartField& field, bool apply);
    void WriteChartChanges(ChartField& field);
    void WriteImage(const Chart& chart, bool withData);
};

} // namespace TheTovrik
