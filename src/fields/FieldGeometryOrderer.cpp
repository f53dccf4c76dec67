/*
 * Picks the field to move to from a given one. FindNeighbour looks up the start item,
 * ScoreCandidates marks and scores the items ahead of it, and PickBest reads those marks, so it
 * must run after scoring with the same start and direction. A backward search runs the same code
 * over negated primaries.
 */
#include "fields/FieldGeometryOrderer.h"

#include <cstdlib>

namespace TheTovrik {

namespace {

// Above any score that 32-bit coordinates can produce, so the first candidate always replaces it.
constexpr double kNoScore = 1e12;
constexpr int kCrossWeight = 3;

} // namespace

// The returned index also breaks ties later, so the order of adding matters.
int FieldGeometryOrderer::AddItem(int32_t fieldId, int32_t primary, int32_t secondary, int32_t extent) {
    items_.push_back(ItemInfo{fieldId, primary, secondary, extent, false, 0});
    return static_cast<int>(items_.size()) - 1;
}

// With duplicate ids the first one added is found.
int FieldGeometryOrderer::IndexOfId(int32_t fieldId) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].fieldId == fieldId)
            return static_cast<int>(i);
    return -1;
}

void FieldGeometryOrderer::ScoreCandidates(int start, bool backward) {
    const ItemInfo& s = items_[start];
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        ItemInfo& q = items_[i];
        q.candidate = false;
        if (i == start || q.primary < s.primary)
            continue;
        // Items level with the start are ordered by secondary, then by index, so forward and
        // backward split them without overlap.
        if (q.primary == s.primary) {
            if (backward ? q.secondary > s.secondary : q.secondary < s.secondary)
                continue;
            if (q.secondary == s.secondary && (backward ? i > start : i < start))
                continue;
        }
        q.candidate = true;
        // From (10, 0), an item at (30, 5) scores 20 + 3 * 5 = 35 and loses to one at (40, 0) with
        // 30.
        q.score = static_cast<double>(q.primary - s.primary) +
                  kCrossWeight * static_cast<double>(std::abs(q.secondary - s.secondary));
    }
}

int FieldGeometryOrderer::PickBest(int start, bool backward) const {
    std::vector<int> winners;
    double best = kNoScore;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const ItemInfo& q = items_[i];
        if (!q.candidate)
            continue;
        if (q.score < best) {
            best = q.score;
            winners.assign(1, i);
        } else if (q.score == best) {
            winners.push_back(i);
        }
    }
    if (winners.size() <= 1)
        return winners.empty() ? -1 : winners.front();

    // Equal scores go to the smaller distance across; if that ties too, the first added wins
    // forward, the last backward.
    const int32_t startSecondary = items_[start].secondary;
    std::vector<int> nearest;
    double bestCross = kNoScore;
    for (int i : winners) {
        const double cross = std::abs(items_[i].secondary - startSecondary);
        if (cross < bestCross) {
            bestCross = cross;
            nearest.assign(1, i);
        } else if (cross == bestCross) {
            nearest.push_back(i);
        }
    }
    return backward ? nearest.back() : nearest.front();
}

void FieldGeometryOrderer::NegatePrimaries() {
    for (ItemInfo& item : items_)
        item.primary = -item.primary;
}

bool FieldGeometryOrderer::FindNeighbour(int32_t& fieldId, bool backward) {
    const int start = IndexOfId(fieldId);
    if (start < 0)
        return false;
    // A field without extent across the direction has no row or column to move along.
    if (items_[start].secondary >= items_[start].extent)
        return false;
    if (backward)
        NegatePrimaries();
    ScoreCandidates(start, backward);
    const int best = PickBest(start, backward);
    // Undoes the first negation before any return, leaving the items as added.
    if (backward)
        NegatePrimaries();
    if (best < 0)
        return false;
    fieldId = items_[best].fieldId;
    return true;
}

} // namespace TheTovrik
