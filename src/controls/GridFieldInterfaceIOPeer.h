#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

class GridField;
class KQInterface;

// A grid field's element in a screen definition: the base properties, the row and column counts,
// and binary properties holding the record lists of cells, headings, columns, rows, sizes and
// grid options. The grid groups reach only a grid whose window exists; a window created later
// takes them from the definition through ApplyToNewControl.
class GridFieldInterfaceIOPeer : public BaseFieldInterfaceIOPeer {
public:
    static constexpr int32_t FP_GRIDROWCOUNT = 54;
    static constexpr int32_t FP_GRIDCOLCOUNT = 55;
    static constexpr int32_t FP_GRIDROWPROPS = 10002;
    static constexpr int32_t FP_GRIDCOLPROPS = 10003;
    static constexpr int32_t FP_GRIDROWHEADINGS = 10004;
    static constexpr int32_t FP_GRIDCOLHEADINGS = 10005;
    static constexpr int32_t FP_GRIDCELLS = 10006;
    static constexpr int32_t FP_GRIDROWHEIGHTS = 10007;
    static constexpr int32_t FP_GRIDCOLWIDTHS = 10008;
    static constexpr int32_t FP_GRIDOPTIONS = 10009;

    explicit GridFieldInterfaceIOPeer(BaseField* field) : BaseFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    const BaseField& GetPrototypeField() const override;

    // Every grid group the element holds, applied to the field's new window.
    static void ApplyToNewControl(const KQInterface& iface, GridField& grid);
    // The same for a grid that holds its table without a window, as a server's model does.
    static void ApplyDefinition(const KQInterface& iface, GridField& grid);

private:
    // absentMarks: an absent binary group is marked in the field's change mask.
    static void LoadGroups(const KQInterface& iface, GridField& grid, const FieldFlags& groups, bool countsIfAbsent,
                           bool absentMarks);
};

} // namespace TheTovrik
