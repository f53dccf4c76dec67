/*
 * Works out the shift that brings a dragged rectangle against nearby edges. SetBounds and
 * AddObstacle gather the geometry, and Snap lets Candidate keep the smallest shift per axis. The
 * snap distance must be set before obstacles are added, since it decides how far they are shrunk.
 */
#include "app/SnapPolicy.h"

#include <algorithm>
#include <cstdlib>

namespace TheTovrik {

using platform::RECT;

namespace {

constexpr int32_t kNoCandidate = 0x7FFFFFFF;

bool Intersect(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Candidate(const RECT& q, const RECT& src, int32_t& dx, int32_t& dy) {
    if (src.left < q.right && q.left < src.right) {
        // With q spanning 0 to 100 and src 108 to 158 vertically, toBottom is -8 and toTop -158,
        // so src moves up 8 to touch q.
        const int32_t toBottom = q.bottom - src.top;
        const int32_t toTop = q.top - src.bottom;
        const int32_t c = std::abs(toBottom) < std::abs(toTop) ? toBottom : toTop;
        if (std::abs(c) < std::abs(dy))
            dy = c;
    }
    if (src.top < q.bottom && q.top < src.bottom) {
        const int32_t toLeft = q.left - src.right;
        const int32_t toRight = q.right - src.left;
        const int32_t c = std::abs(toLeft) < std::abs(toRight) ? toLeft : toRight;
        if (std::abs(c) < std::abs(dx))
            dx = c;
    }
}

RECT Moved(const RECT& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

void SnapPolicy::Reset() {
    obstacles_.clear();
    edges_.clear();
    occupied_.clear();
}

void SnapPolicy::SetBounds(const RECT& r) {
    // Borders are rectangles without thickness, so either side of src can be aligned with the
    // line.
    edges_.push_back({r.right, r.top, r.right, r.bottom});
    edges_.push_back({r.left, r.top, r.left, r.bottom});
    edges_.push_back({r.left, r.top, r.right, r.top});
    edges_.push_back({r.left, r.bottom, r.right, r.bottom});
    bounds_ = r;
}

void SnapPolicy::AddObstacle(const RECT& r) {
    obstacles_.push_back(r);
    // At distance 40, a 300 by 200 obstacle shrinks to 260 by 160.
    const int32_t half = snapDistance_ / 2;
    const RECT shrunk{r.left + half, r.top + half, r.right - half, r.bottom - half};
    if (!shrunk.IsEmpty())
        occupied_.push_back(shrunk);
}

RECT SnapPolicy::Snap(const RECT& src, bool useEdges) const {
    int32_t dx = kNoCandidate;
    int32_t dy = kNoCandidate;
    const bool inside =
        std::any_of(occupied_.begin(), occupied_.end(), [&](const RECT& o) { return Intersect(o, src); });
    if (useEdges)
        for (const RECT& q : edges_)
            Candidate(q, src, dx, dy);
    if (!inside)
        for (const RECT& q : obstacles_)
            Candidate(q, src, dx, dy);
    // A shift equal to the distance still counts; an untouched kNoCandidate normally exceeds it
    // and becomes 0.
    if (std::abs(dx) > snapDistance_)
        dx = 0;
    if (std::abs(dy) > snapDistance_)
        dy = 0;
    const RECT moved = Moved(src, dx, dy);
    // A shift that would leave the rectangle wholly outside the bounds is dropped on both axes.
    if (moved.left >= bounds_.right || bounds_.left >= moved.right || moved.top >= bounds_.bottom ||
        bounds_.top >= moved.bottom)
        dx = dy = 0;
    return Moved(src, dx, dy);
}

} // namespace TheTovrik
