/*
 * Does region arithmetic by converting rectangle lists to QRegion and storing the result as
 * rectangles again. An empty list stands for the empty region, and Kind derives the region's type
 * from the number of rectangles.
 */
#include "platform/gui/Region.h"
#include "platform/gui/QtBridge.h"

#include <QRegion>

namespace TheTovrik::platform {

namespace {

QRegion ToQRegion(const std::vector<RECT>& rects) {
    QRegion region;
    for (const RECT& r : rects)
        region += ToQRect(r);
    return region;
}

} // namespace

// An empty rectangle is not stored, so that IsEmpty and Kind can go by the list alone.
Region::Region(const RECT& rect) {
    if (!rect.IsEmpty())
        rects_.push_back(rect);
}

// Both operands are converted before rects_ is cleared, so this region may itself be a or b. An
// unknown mode returns RGN_ERROR and leaves the region as it was.
int Region::CombineRgn(const Region& a, const Region& b, int mode) {
    const QRegion qa = ToQRegion(a.rects_);
    const QRegion qb = ToQRegion(b.rects_);
    QRegion result;
    switch (mode) {
    case RGN_AND:
        result = qa & qb;
        break;
    case RGN_OR:
        result = qa | qb;
        break;
    case RGN_XOR:
        result = qa ^ qb;
        break;
    case RGN_DIFF:
        result = qa - qb;
        break;
    default:
        return RGN_ERROR;
    }
    rects_.clear();
    for (const QRect& r : result)
        rects_.push_back(FromQRect(r));
    return Kind();
}

int Region::Kind() const {
    if (rects_.empty())
        return NULLREGION;
    return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::GetRgnBox() const {
    if (rects_.empty())
        return {};
    RECT box = rects_.front();
    for (const RECT& r : rects_) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

bool Region::PtInRegion(int x, int y) const {
    for (const RECT& r : rects_) {
        // Right and bottom edges are exclusive: a rectangle from 0 to 10 contains x = 9 but not x
        // = 10.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    }
    return false;
}

} // namespace TheTovrik::platform
