/*
 * Keeps a chart field's chart and its binary value in step around the binary peer's work. Loading
 * and refreshing share LoadChart, which rebuilds the chart from the bytes; storing goes the other
 * way and makes the bytes from the chart first. A field that is not a ChartField passes straight
 * through.
 */
#include "peers/ChartFieldInterfaceIOPeer.h"

#include "chart/Chart.h"
#include "fields/ChartField.h"
#include "peers/ChartImage.h"

#include <vector>

namespace TheTovrik {

const BaseField& ChartFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ChartField prototype(0, nullptr);
    return prototype;
}

template <class Loader> bool ChartFieldInterfaceIOPeer::LoadChart(Loader load) {
    auto* field = dynamic_cast<ChartField*>(GetField());
    if (!field)
        return load();
    const FieldFlags kept = field->GetChangeFlags();
    // The flags start empty so that F_VALUE, tested below, tells of this load alone; the earlier
    // flags are merged back afterwards.
    field->GetChangeFlags().Clear();
    const bool loaded = load();
    int length = 0;
    const uint8_t* bytes = field->GetBinaryValue(length);
    if (field->GetChangeFlags().Test(FieldFlags::F_VALUE) && length > 0)
        field->SetChart(ChartImage::Load(bytes, length, true));
    field->GetChangeFlags() = FieldFlags(field->GetChangeFlags().GetMask() | kept.GetMask());
    field->GetChangeFlags().Set(ChartField::F_CHARTDATA);
    return loaded;
}

bool ChartFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    return LoadChart([&] { return BinaryFieldInterfaceIOPeer::LoadFlags(groups); });
}

bool ChartFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    return LoadChart([&] { return BinaryFieldInterfaceIOPeer::RefreshFlags(groups); });
}

bool ChartFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    if (auto* field = dynamic_cast<ChartField*>(GetField())) {
        // The base StoreFlags reads the field's binary value, so the image has to be there before
        // that call.
        const std::vector<uint8_t> image = ChartImage::Save(field->GetChart(), true);
        field->SetBinaryValue(image.data(), static_cast<int>(image.size()));
    }
    return BinaryFieldInterfaceIOPeer::StoreFlags(groups);
}

} // namespace TheTovrik
