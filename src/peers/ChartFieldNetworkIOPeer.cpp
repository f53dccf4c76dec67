/*
 * Carries a chart field in its record in three ways. A full image holds the whole chart under
 * either chart bit; an update holds a definition under the value bit, merged with the values the
 * field already has, and a block of edits under the data bit. LoadProperty and SaveProperty choose
 * among these by the same tests, so both ends have to agree on whether the record is a full image.
 * Bits that belong to neither group go to the binary peer.
 */
#include "peers/ChartFieldNetworkIOPeer.h"

#include "chart/ChangeElement.h"
#include "chart/Chart.h"
#include "fields/ChartField.h"
#include "peers/ChartImage.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/KQException.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <cstdint>
#include <vector>

namespace TheTovrik {

namespace {

bool IsChartBit(int bit) {
    return bit == FieldFlags::F_VALUE || bit == ChartField::F_CHARTDATA;
}

// A full image leaves the field's chart groups as they were before it.
class ChartGroupsKept {
public:
    explicit ChartGroupsKept(ChartField& field) : field_(field), kept_(field.GetChangeFlags()) {}
    // Runs at the end of the scope, on a throw too, so it has the last word over flags set while
    // the image was handled.
    ~ChartGroupsKept() {
        field_.GetChangeFlags() = kept_;
        field_.GetChangeFlags().Reset(FieldFlags::F_VALUE).Reset(ChartField::F_CHARTDATA);
    }
    ChartGroupsKept(const ChartGroupsKept&) = delete;
    ChartGroupsKept& operator=(const ChartGroupsKept&) = delete;

private:
    ChartField& field_;
    FieldFlags kept_;
};

Chart ChartOfValue(const ChartField& field, bool withData) {
    int length = 0;
    const uint8_t* bytes = field.GetBinaryValue(length);
    return ChartImage::Load(bytes, length, withData);
}

// The new definition with every value of the field's current chart.
void MergeChartDefinition(ChartField& field) {
    // The new definition is loaded without series values, so those of the current chart are copied
    // in before it is replaced.
    Chart merged = ChartOfValue(field, false);
    const Chart current = field.GetChart();
    for (int32_t series = 0; series < current.GetSeriesCount(); ++series)
        for (int32_t index = 0; index < current.GetValueCount(series); ++index) {
            double value = 0.0;
            if (current.GetValue(series, index, &value))
                merged.InsertValues(series, index, value, 1);
        }
    // The copied values are not edits; left recorded, they would go out with the next change
    // block.
    merged.ClearChanges();
    field.SetChart(merged);
}

int32_t ReadCount(MemberwiseUnpack& unpack) {
    const int32_t count = unpack.ReadInt();
    if (count < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    return count;
}

} // namespace

void ChartFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    auto* field = dynamic_cast<ChartField*>(GetField());
    if (!list || !field || !IsChartBit(bit)) {
        BinaryFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    if (list->IsFullImage()) {
        ChartGroupsKept kept(*field);
        // The binary peer reads a value only under F_VALUE, so that bit is passed even when the
        // image came under F_CHARTDATA.
        BinaryFieldNetworkIOPeer::LoadProperty(in, FieldFlags::F_VALUE, apply);
        if (apply) {
            Chart chart = ChartOfValue(*field, true);
            chart.ClearChanges();
            field->SetChart(chart);
        }
    } else if (bit == FieldFlags::F_VALUE) {
        BinaryFieldNetworkIOPeer::LoadProperty(in, FieldFlags::F_VALUE, apply);
        if (apply)
            MergeChartDefinition(*field);
    } else {
        // The server's data edits are taken whether they were asked for or not; a decode only
        // reads them.
        ReadChartChanges(in, *field, !list->IsDecoding());
    }
}

void ChartFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    auto* field = dynamic_cast<ChartField*>(GetField());
    if (!list || !list->GetCurrentPack() || !field || !IsChartBit(bit)) {
        BinaryFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    Chart chart = field->GetChart();
    if (list->IsFullImage()) {
        ChartGroupsKept kept(*field);
        WriteImage(chart, true);
        chart.ClearChanges();
    } else if (bit == FieldFlags::F_VALUE) {
        WriteImage(chart, false);
    } else {
        WriteChartChanges(*field);
    }
}

void ChartFieldNetworkIOPeer::WriteImage(const Chart& chart, bool withData) {
    // The pack is not tested here because SaveProperty has already done so. The layout is the one
    // BinaryFieldNetworkIOPeer reads, a length and then the bytes.
    MemberwisePack& pack = *GetNetworkList()->GetCurrentPack();
    const std::vector<uint8_t> image = ChartImage::Save(chart, withData);
    const auto length = static_cast<int32_t>(image.size());
    pack.WriteInt(length);
    if (length > 0)
        pack.WriteBytes(image.data(), 0, length);
}

void ChartFieldNetworkIOPeer::WriteChartChanges(ChartField& field) {
    MemberwisePack& pack = *GetNetworkList()->GetCurrentPack();
    Chart chart = field.GetChart();
    // Inserts and removals come before the runs because a run's indexes count positions in the
    // chart as it is after them.
    for (int32_t entry = 0; entry < chart.GetChangeCount(); ++entry) {
        ChangeElement change;
        if (!chart.GetChange(entry, &change))
            continue;
        const uint16_t type = change.kind == ChangeKind::Inserted ? kInsertItem : kRemoveItem;
        // An insert in series 3 gives header 0x4003, a removal there 0x8003.
        pack.WriteShort(static_cast<int16_t>(type | (change.series & kSeriesMask)));
        pack.WriteInt(change.index);
        pack.WriteInt(change.count);
    }
    for (int32_t series = 0; series < chart.GetSeriesCount(); ++series) {
        const int32_t count = chart.GetValueCount(series);
        for (int32_t first = 0; first < count;) {
            if (!chart.IsValueChanged(series, first)) {
                ++first;
                continue;
            }
            // With five values of which 1, 2 and 4 are changed, the runs are first 1 count 2, then
            // first 4 count 1.
            int32_t end = first;
            while (end < count && chart.IsValueChanged(series, end))
                ++end;
            pack.WriteShort(static_cast<int16_t>(kRunItem | (series & kSeriesMask)));
            pack.WriteInt(first);
            pack.WriteInt(end - first);
            for (int32_t index = first; index < end; ++index) {
                double value = 0.0;
                chart.GetValue(series, index, &value);
                pack.WriteDouble(value);
            }
            first = end;
        }
    }
    // Written even when nothing changed, since the reader loops until it meets this item.
    pack.WriteShort(static_cast<int16_t>(kEndItem));
    chart.ClearChanges();
}

void ChartFieldNetworkIOPeer::ReadChartChanges(MemberwiseUnpack& in, ChartField& field, bool apply) {
    Chart chart = field.GetChart();
    for (;;) {
        const auto header = static_cast<uint16_t>(in.ReadShort());
        const uint16_t type = header & kTypeMask;
        if (type == kEndItem)
            break;
        const int32_t series = header & kSeriesMask;
        const int32_t first = in.ReadInt();
        const int32_t count = ReadCount(in);
        if (type == kRunItem) {
            for (int32_t k = 0; k < count; ++k) {
                const double value = in.ReadDouble();
                // Added in 64 bits: first 2147483647 with k 1 gives 2147483648, whose value is
                // read but not set.
                const int64_t index = int64_t{first} + k;
                if (apply && index <= INT32_MAX)
                    chart.SetValue(series, static_cast<int32_t>(index), value);
            }
        } else if (type == kInsertItem) {
            // Subtracting avoids a sum that could overflow. A series of 16777000 values takes 216
            // more, and 217 throws, also in a decode.
            if (count > kMaxSeriesValues - chart.GetValueCount(series))
                KQ_THROW_STREAM(kStreamBadFormat);
            if (apply)
                chart.InsertValues(series, first, 0.0, count);
        } else if (apply) {
            chart.RemoveValues(series, first, count);
        }
    }
    if (!apply)
        return;
    // The received edits are taken off the change record, so they are not sent back as the field's
    // own.
    chart.ClearChanges();
    chart.Layout();
    field.Invalidate();
}

} // namespace TheTovrik
