#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A screen rendered as character cells, so that it can travel as plain text. Texts are drawn
// first and protected; lines drawn later never overwrite them, a horizontal line that meets text
// gets a row of its own, and rows that end up without text are dropped before the export.
class TextCanvas {
public:
    static constexpr uint8_t kProtected = 0x80;
    static constexpr uint8_t kStyleMask = 0x7F;
    static constexpr char kBlank = ' ';
    static constexpr char kLineEnd = '\n';

    TextCanvas(int width, int height);
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;
    ~TextCanvas();

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // The cell (x, y) must lie inside the canvas.
    char GetChar(int x, int y) const { return static_cast<char>(chars[Index(x, y)]); }
    uint8_t GetAttr(int x, int y) const { return attrs[Index(x, y)]; }

    void Clear();
    // Keeps the bytes that fit, row-major, without re-flowing rows; false (sizes unchanged) when
    // the arrays cannot be allocated.
    bool Resize(int newWidth, int newHeight);
    // Inserts count blank rows before row (clamped into 0 .. height).
    bool InsertRows(int row, int count);
    // Returns the number of columns cut off on the left, or -1 when nothing is left.
    int ClipRect(int& x, int& y, int& w, int& h) const;
    // True when no cell of the span is both protected and not blank.
    bool IsSpanFree(int x, int y, int count) const;
    void FillSpan(int x, int y, int count, char character, uint8_t attribute);
    void WriteSpan(int x, int y, int count, const char* text, uint8_t attribute);
    void DrawLine(int x, int y, int w, char character, uint8_t attribute);
    void FillRect(int x, int y, int w, int h, char character, uint8_t attribute);
    // Writes a NUL-terminated text into the middle row of the rectangle. Alignment 0 centres,
    // above 0 aligns right, below 0 aligns left; a text wider than the rectangle keeps its middle,
    // its tail or its head accordingly.
    void DrawText(int x, int y, int w, int h, const char* text, int alignment, uint8_t attribute);
    // Drops every row that holds no protected non-blank cell.
    void RemoveBlankRows();
    int GetTextLength() const;
    // Writes GetTextLength bytes: every row followed by a line feed, then a NUL.
    void GetText(char* buffer) const;
    void ToString(std::string& text) const;

    // Between drawing passes the caller switches these: when overwriteProtected is false,
    // protected cells are left alone; when protectWritten is true, written cells become protected.
    bool overwriteProtected = true;
    bool protectWritten = true;

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width + x; }
    size_t CellCount() const { return static_cast<size_t>(width) * height; }
    bool SpanInside(int x, int y, int count) const;
    void WriteCell(size_t index, char character, uint8_t attribute);
    void ClearCells(size_t first, size_t count);

    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t[]> chars;
    std::unique_ptr<uint8_t[]> attrs;
};

} // namespace TheTovrik
