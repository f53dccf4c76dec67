#pragma once

#include "peers/BinaryFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A chart field keeps its whole chart, definition and values, as its binary value.
class ChartFieldInterfaceIOPeer : public BinaryFieldInterfaceIOPeer {
public:
    explicit ChartFieldInterfaceIOPeer(BaseField* field) : BinaryFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    const BaseField& GetPrototypeField() const override;

private:
    // Loads through the binary peer, then makes the chart of a changed value; the chart's data
    // group counts as changed afterwards.
    template <class Loader> bool LoadChart(Loader load);
};

} // namespace TheTovrik
