#include "app/ScaleSizing.h"

#include "fields/FieldList.h"

namespace TheTovrik::ScaleSizing {

namespace {

int Round(float value) {
    return static_cast<int>(value + 0.5f);
}

} // namespace

platform::SIZE MaxTrackSize(platform::SIZE window) {
    platform::SIZE max = kMaxTrack;
    if (window.cx > kMaxTrack.cx - 1)
        max.cy = window.cy;
    else if (window.cy > kMaxTrack.cy - 1)
        max.cx = window.cx;
    return max;
}

Result Apply(int edge, const platform::RECT& proposed, platform::SIZE frameExtra, platform::SIZE maxTrack,
             platform::SIZE image, double zoom) {
    Result out{proposed, zoom};
    if (image.cx <= 0 || image.cy <= 0)
        return out;
    platform::RECT& r = out.rect;
    const float cw = static_cast<float>(proposed.Width() - frameExtra.cx);
    const float ch = static_cast<float>(proposed.Height() - frameExtra.cy);
    const float iw = static_cast<float>(image.cx);
    const float ih = static_cast<float>(image.cy);
    const auto widthFor = [&](float z) { return Round(iw * z + static_cast<float>(frameExtra.cx)); };
    // The view zooms its image to its width: the height is the image's at that zoom, reckoned as
    // the view reckons it, so that the image fills the window and a frame fitted to the image at
    // that zoom (as a workspace brings it back) is this size again.
    const auto heightToWidth = [&](bool topMoves) {
        out.zoom = static_cast<double>(r.Width() - frameExtra.cx) / image.cx;
        const int height = FieldList::RoundToInt(image.cy * out.zoom) + frameExtra.cy;
        if (topMoves)
            r.top = r.bottom - height;
        else
            r.bottom = r.top + height;
    };

    switch (edge) {
    case kLeft:
    case kRight:
        if (proposed.Width() > maxTrack.cx) {
            if (edge == kLeft)
                r.left = r.right - maxTrack.cx;
            else
                r.right = r.left + maxTrack.cx;
        } else {
            heightToWidth(false);
        }
        break;
    case kTop:
    case kBottom:
        if (proposed.Height() > maxTrack.cy) {
            if (edge == kTop)
                r.top = r.bottom - maxTrack.cy;
            else
                r.bottom = r.top + maxTrack.cy;
        } else {
            r.right = r.left + widthFor(ch / ih);
            heightToWidth(edge == kTop);
        }
        break;
    case kTopLeft:
    case kTopRight:
    case kBottomLeft:
    case kBottomRight: {
        // The smaller of the two ratios, so the image never leaves the window.
        const float z = iw * ch >= cw * ih ? cw / iw : ch / ih;
        if (edge == kTopLeft || edge == kBottomLeft)
            r.left = r.right - widthFor(z);
        else
            r.right = r.left + widthFor(z);
        heightToWidth(edge == kTopLeft || edge == kTopRight);
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace TheTovrik::ScaleSizing
