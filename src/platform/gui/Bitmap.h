#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace TheTovrik::platform {

struct BitmapData;

// One colour-table entry of an indexed bitmap; the reserved byte is kept (the colour manager
// marks converted tables with it).
struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
    bool operator==(const RGBQUAD&) const = default;
};

// A bitmap: 32-bit like the screen (compatible bitmaps, what memory device contexts paint on),
// or indexed with 1, 4 or 8 bits per pixel and a colour table that can be rewritten in place
// (the platform's DIB sections).
class Bitmap {
public:
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Black, like a new compatible bitmap.
    static std::unique_ptr<Bitmap> CreateCompatible(int width, int height);
    // Pixels undefined until drawn: for a surface read only where it was drawn on, whose
    // untouched pages then cost no memory and no time.
    static std::unique_ptr<Bitmap> CreateUnfilled(int width, int height);
    // All pixels index 0. bitsPerPixel is 1, 4 or 8; the table is cut or padded to 2^bits.
    static std::unique_ptr<Bitmap> CreateIndexed(int width, int height, int bitsPerPixel,
                                                 std::vector<RGBQUAD> colorTable);
    // A BMP or PNG image; null when the bytes are not one. Indexed images stay indexed.
    static std::unique_ptr<Bitmap> LoadFromMemory(std::span<const uint8_t> bytes);
    static std::unique_ptr<Bitmap> LoadFromFile(const std::string& path);
    // A copy of its own: drawing on either leaves the other as it is.
    std::unique_ptr<Bitmap> Clone() const;

    int GetWidth() const;
    int GetHeight() const;
    int GetBitsPerPixel() const { return bitsPerPixel_; }
    bool IsDibSection() const { return bitsPerPixel_ <= 8; }

    std::vector<RGBQUAD> GetDIBColorTable() const { return colorTable_; }
    // Writes entries from start on; returns how many were set.
    int SetDIBColorTable(int start, std::span<const RGBQUAD> entries);

    // The picture stretched (or shrunk) to the size as a compatible bitmap, pixels repeated or
    // dropped rather than blended, so an indexed picture keeps its exact colours; null for a size
    // below 1.
    std::unique_ptr<Bitmap> Stretch(int width, int height) const;
    // The rectangle of the source at (sourceX, sourceY) copied to (x, y), clipped to both.
    void CopyRect(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY);
    // The colours of the rectangle inverted (clipped to the bitmap).
    void InvertRect(int x, int y, int width, int height);

    int GetPixelIndex(int x, int y) const;
    void SetPixelIndex(int x, int y, int index);
    // The colour of a pixel; 0 outside the bitmap.
    COLORREF GetPixel(int x, int y) const;

    bool SaveAsPng(const std::string& path) const;
    // The picture as the bytes of a PNG file; empty when it cannot be encoded.
    std::vector<uint8_t> EncodePng() const;
    bool SaveAsJpeg(const std::string& path) const;
    // True when both have the same size and every pixel has the same colour.
    bool SamePixels(const Bitmap& other) const;

    using Data = BitmapData;
    Data& GetData() { return *data_; }
    const Data& GetData() const { return *data_; }

private:
    Bitmap(std::unique_ptr<Data> data, int bitsPerPixel, std::vector<RGBQUAD> colorTable);
    void SyncColorTable();

    std::unique_ptr<Data> data_;
    int bitsPerPixel_;
    std::vector<RGBQUAD> colorTable_;
};

} // namespace TheTovrik::platform
