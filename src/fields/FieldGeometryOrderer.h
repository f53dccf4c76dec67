#pragma once

#include <cstdint>
#include <vector>

namespace TheTovrik {

// Finds the neighbour of a field in one direction for keyboard navigation: items lie ahead
// when their primary coordinate is larger, and the nearest wins, distances across the
// direction counting three times. Built for one search.
class FieldGeometryOrderer {
public:
    struct ItemInfo {
        int32_t fieldId = 0;
        // Along the direction of movement.
        int32_t primary = 0;
        // Start and end of the field's span across it.
        int32_t secondary = 0;
        int32_t extent = 0;
        bool candidate = false;
        double score = 0;
    };

    int AddItem(int32_t fieldId, int32_t primary, int32_t secondary, int32_t extent);
    int IndexOfId(int32_t fieldId) const;
    void ScoreCandidates(int start, bool backward);
    // -1 when no item is a candidate.
    int PickBest(int start, bool backward) const;
    // fieldId becomes the neighbour's id; false when there is none.
    bool FindNeighbour(int32_t& fieldId, bool backward);

    const std::vector<ItemInfo>& GetItems() const { return items_; }

private:
    void NegatePrimaries();

    std::vector<ItemInfo> items_;
};

} // namespace TheTovrik
