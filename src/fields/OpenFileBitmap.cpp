/*
 * Builds a 32 by 32 bitmap file in memory and registers it as a named resource. PixelAt decides
 * each colour from its coordinates alone, Picture puts the headers and pixels together through
 * Put, and Register runs this once.
 */
#include "fields/OpenFileBitmap.h"

#include "platform/gui/BitmapResources.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int kSize = 32;
constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kOutline = 0x404040;
constexpr uint32_t kBack = 0xC8A040;
constexpr uint32_t kFront = 0xF0D070;

// Writes the lowest byte first, as the bitmap format wants. A colour such as 0xC8A040 goes out as
// 40, A0, C8, which is blue, green, red.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The colour of a pixel, rows counted from the top: the folder's back with its tab, and its front
// leaning open over it, both outlined.
uint32_t PixelAt(int x, int y) {
    const bool tab = y >= 7 && y < 10 && x >= 4 && x < 14;
    const bool back = y >= 9 && y < 26 && x >= 4 && x < 26;
    // The front shifts right by one pixel for every two rows upwards: row 25 covers x 6 to 21, row
    // 15 covers 11 to 26.
    const int slant = (25 - y) / 2;
    const bool front = y >= 14 && y < 26 && x >= 6 + slant && x < 28 + slant - 6;
    const bool frontEdge = front && (y == 14 || y == 25 || x == 6 + slant || x == 28 + slant - 7);
    const bool backEdge = (tab || back) && (y == 7 || y == 25 || x == 4 || x == 25 || (x == 13 && y < 10));
    if (frontEdge)
        return kOutline;
    if (front)
        return kFront;
    if (backEdge)
        return kOutline;
    if (tab || back)
        return kBack;
    return kFace;
}

std::vector<uint8_t> Picture() {
    // A row takes 96 bytes, already a multiple of four, so no padding is needed.
    const int pixelBytes = kSize * kSize * 3;
    std::vector<uint8_t> out{'B', 'M'};
    Put(out, static_cast<uint32_t>(kFileHeader + kInfoHeader + pixelBytes), 4);
    Put(out, 0, 4);
    Put(out, kFileHeader + kInfoHeader, 4);
    Put(out, kInfoHeader, 4);
    Put(out, kSize, 4);
    Put(out, kSize, 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    // Compression, image size, resolutions and colour counts.
    for (int i = 0; i < 6; ++i)
        Put(out, 0, 4);
    // A positive height means the bottom row is stored first.
    for (int row = kSize - 1; row >= 0; --row)
        for (int x = 0; x < kSize; ++x)
            Put(out, PixelAt(x, row), 3);
    return out;
}

} // namespace

void OpenFileBitmap::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Being static, the bytes outlive this call.
        static const std::vector<uint8_t> bytes = Picture();
        platform::BitmapResources::Register(kName, bytes);
    });
}

} // namespace TheTovrik
