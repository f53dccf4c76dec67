/*
 * Draws the button pictures from line segments instead of loading image files. Register stores one
 * maker for each name; when it runs, Picture tests every pixel against the strokes and writes a
 * complete BMP file in memory, which the bitmap loader then reads. Stroke coordinates are in
 * pixels, with y growing downwards from the top.
 */
#include "dialogs/MessageBoxBitmaps.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kCheck = 0x008000;
constexpr uint32_t kCross = 0xC00000;
constexpr uint32_t kRubOut = 0x000080;
// Half the width of a stroke, in pixels.
constexpr double kStroke = 1.6;

struct Point {
    double x, y;
};

using Strokes = std::vector<std::pair<Point, Point>>;

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The position of the nearest point along the segment, held to 0..1 so that strokes end round.
    // From (11, 6) to (27, 6), the point (30.5, 6.5) gives 19.5 * 16 / 256 = 1.22, cut to 1, and
    // is measured from the end. For a segment of no length, fmin passes over the NaN of 0 / 0 and
    // yields 1.
    const double t =
        std::fmax(0.0, std::fmin(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy)));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Low byte first, as BMP wants on any machine: the file size 2358 (0x0936) becomes 36 09 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A 24-bit BMP file of the face with the strokes in the colour (0xRRGGBB).
std::vector<uint8_t> Picture(const Strokes& strokes, uint32_t color) {
    // BMP rows must fill a multiple of four bytes. 32 * 3 = 96 does, so no padding is written; a
    // width of 30 would need two bytes more per row.
    const int rowBytes = kWidth * 3;
    const int pixelBytes = rowBytes * kHeight;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(kFileHeader + kInfoHeader + pixelBytes));
    Put32(out, 0);
    Put32(out, kFileHeader + kInfoHeader);
    Put32(out, kInfoHeader);
    Put32(out, kWidth);
    Put32(out, kHeight);
    Put16(out, 1);
    Put16(out, 24);
    // No compression, then image size, resolution and palette counts, which may be zero here.
    // These 24 bytes complete the 40 of the info header.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    // Rows run from the bottom up; each pixel is blue, green, red.
    for (int row = kHeight - 1; row >= 0; --row) {
        for (int x = 0; x < kWidth; ++x) {
            // Measured from the pixel's middle, so whole stroke coordinates fall on pixel corners.
            const Point centre{x + 0.5, row + 0.5};
            bool inked = false;
            for (const auto& [a, b] : strokes)
                inked = inked || DistanceToSegment(centre, a, b) <= kStroke;
            const uint32_t pixel = inked ? color : kFace;
            out.push_back(static_cast<uint8_t>(pixel));
            out.push_back(static_cast<uint8_t>(pixel >> 8));
            out.push_back(static_cast<uint8_t>(pixel >> 16));
        }
    }
    return out;
}

// Drawn when first loaded: most starts show no message box before the first window is painted.
void RegisterPicture(const char* name, Strokes strokes, uint32_t color) {
    // The maker runs after this call has returned, so it owns its strokes.
    platform::BitmapResources::RegisterPictureMaker(name, [strokes = std::move(strokes), color] {
        return platform::Bitmap::LoadFromMemory(Picture(strokes, color));
    });
}

} // namespace

void MessageBoxBitmaps::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterPicture(kOk, {{{8, 12}, {13, 18}}, {{13, 18}, {24, 5}}}, kCheck);
        RegisterPicture(kCancel, {{{9, 5}, {23, 19}}, {{23, 5}, {9, 19}}}, kCross);
        RegisterPicture(kClear,
                        {{{5, 12}, {11, 6}},
                         {{11, 6}, {27, 6}},
                         {{27, 6}, {27, 18}},
                         {{27, 18}, {11, 18}},
                         {{11, 18}, {5, 12}},
                         {{15, 9}, {21, 15}},
                         {{21, 9}, {15, 15}}},
                        kRubOut);
    });
}

} // namespace TheTovrik
