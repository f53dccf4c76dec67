/*
 * Draws text, lines and filled rectangles into a grid of characters with a parallel array of
 * attributes, both stored row after row. The drawing calls clip to the grid first, then write cell
 * by cell through WriteCell, which applies the protection rules. Protected text can make the
 * canvas grow, as a line that meets it pushes rows down, and RemoveBlankRows shrinks it again.
 * GetText and ToString export the characters without the attributes.
 */
#include "dialogs/TextCanvas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace TheTovrik {

namespace {

// Gives null instead of throwing, so Resize can fail while the old arrays are still in place.
std::unique_ptr<uint8_t[]> Allocate(size_t size) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

} // namespace

// Members are initialised in declaration order, so width and height must stay declared before the
// arrays sized from them. The new arrays hold indeterminate bytes until Clear() runs.
TextCanvas::TextCanvas(int width, int height)
    : width(std::max(width, 0)), height(std::max(height, 0)), chars(new uint8_t[CellCount()]),
      attrs(new uint8_t[CellCount()]) {
    Clear();
}

TextCanvas::~TextCanvas() = default;

void TextCanvas::Clear() {
    ClearCells(0, CellCount());
}

void TextCanvas::ClearCells(size_t first, size_t count) {
    std::memset(chars.get() + first, kBlank, count);
    std::memset(attrs.get() + first, 0, count);
}

// The old bytes are copied as one flat run, so rows stay aligned only if the width is unchanged:
// going from 4 by 2 to 8 by 1 joins both rows into one. On failure the canvas is left as it was.
bool TextCanvas::Resize(int newWidth, int newHeight) {
    if (newWidth < 0 || newHeight < 0)
        return false;
    const size_t newSize = static_cast<size_t>(newWidth) * newHeight;
    auto newChars = Allocate(newSize);
    auto newAttrs = Allocate(newSize);
    if (!newChars || !newAttrs)
        return false;
    const size_t kept = std::min(newSize, CellCount());
    std::memcpy(newChars.get(), chars.get(), kept);
    std::memcpy(newAttrs.get(), attrs.get(), kept);
    // The bytes beyond the old arrays have no meaning until the caller writes them; blank keeps
    // them defined.
    std::memset(newChars.get() + kept, kBlank, newSize - kept);
    std::memset(newAttrs.get() + kept, 0, newSize - kept);
    chars = std::move(newChars);
    attrs = std::move(newAttrs);
    width = newWidth;
    height = newHeight;
    return true;
}

bool TextCanvas::InsertRows(int row, int count) {
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    row = std::clamp(row, 0, height);
    const int oldHeight = height;
    if (!Resize(width, height + count))
        return false;
    const size_t from = Index(0, row);
    const size_t to = Index(0, row + count);
    // Resize has already changed height, hence oldHeight. With 5 rows, row 2 and count 1, rows 2
    // to 4 move to 3 to 5 and row 2 is cleared. The ranges can overlap, so this needs memmove.
    const size_t moved = static_cast<size_t>(oldHeight - row) * width;
    std::memmove(chars.get() + to, chars.get() + from, moved);
    std::memmove(attrs.get() + to, attrs.get() + from, moved);
    ClearCells(from, static_cast<size_t>(count) * width);
    return true;
}

// Returns the number of columns cut off at the left, or -1 when nothing remains; the arguments may
// have changed even then. With width 80, x -3 and w 10 become 0 and 7, and the result is 3.
int TextCanvas::ClipRect(int& x, int& y, int& w, int& h) const {
    int leftCut = 0;
    if (x < 0) {
        w += x;
        leftCut = -x;
        x = 0;
    } else if (x >= width) {
        return -1;
    }
    if (x + w > width)
        w = width - x;
    if (y < 0) {
        h += y;
        y = 0;
    } else if (y >= height) {
        return -1;
    }
    if (y + h > height)
        h = height - y;
    if (w < 1 || h < 1)
        return -1;
    return leftCut;
}

bool TextCanvas::SpanInside(int x, int y, int count) const {
    // Comparing count with width - x avoids the overflow that x + count could cause.
    return y >= 0 && y < height && x >= 0 && count >= 0 && count <= width - x;
}

bool TextCanvas::IsSpanFree(int x, int y, int count) const {
    if (!SpanInside(x, y, count))
        return true;
    const size_t first = Index(x, y);
    for (size_t i = first; i < first + count; ++i) {
        // A cell blocks only when it is both protected and not blank, so unprotected text counts
        // as free.
        if ((attrs[i] & kProtected) && chars[i] != kBlank)
            return false;
    }
    return true;
}

void TextCanvas::WriteCell(size_t index, char character, uint8_t attribute) {
    // The old cell's protection decides whether it may be written; protectWritten decides whether
    // the new content is protected in turn.
    if (!overwriteProtected && (attrs[index] & kProtected))
        return;
    chars[index] = static_cast<uint8_t>(character);
    attrs[index] = static_cast<uint8_t>((protectWritten ? kProtected : 0) | (attribute & kStyleMask));
}

// Callers clip; a span that still leaves the canvas is ignored rather than written out of bounds.
void TextCanvas::FillSpan(int x, int y, int count, char character, uint8_t attribute) {
    if (!SpanInside(x, y, count))
        return;
    const size_t first = Index(x, y);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        WriteCell(first + i, character, attribute);
}

// The text must hold at least count characters, as no terminator is looked for.
void TextCanvas::WriteSpan(int x, int y, int count, const char* text, uint8_t attribute) {
    if (!text || !SpanInside(x, y, count))
        return;
    const size_t first = Index(x, y);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        WriteCell(first + i, text[i], attribute);
}

void TextCanvas::DrawLine(int x, int y, int w, char character, uint8_t attribute) {
    int h = 1;
    if (ClipRect(x, y, w, h) < 0)
        return;
    // A line that meets text moves that text down rather than crossing it; when the canvas
    // cannot grow, the line is drawn where protection lets it.
    if (!IsSpanFree(x, y, w))
        InsertRows(y, 1);
    // After a successful insertion, row y is the new blank row, so the line is drawn whole. The
    // entire old row moved down, not just the part under the line.
    FillSpan(x, y, w, character, attribute);
}

void TextCanvas::FillRect(int x, int y, int w, int h, char character, uint8_t attribute) {
    if (ClipRect(x, y, w, h) < 0)
        return;
    for (int row = y; row < y + h; ++row)
        FillSpan(x, row, w, character, attribute);
}

void TextCanvas::DrawText(int x, int y, int w, int h, const char* text, int alignment, uint8_t attribute) {
    if (!text)
        return;
    const int n = static_cast<int>(std::strlen(text));
    if (n == 0 || w <= 0)
        return;
    int skipped = 0;
    if (n > w) {
        // Text that is too long loses its start, its end or both. For 10 characters in 4 columns,
        // centring shows characters 3 to 6, right alignment 6 to 9 and left alignment 0 to 3.
        if (alignment == 0)
            skipped = (n - w) / 2;
        else if (alignment > 0)
            skipped = n - w;
    } else if (n < w) {
        // An odd spare column goes to the left: 3 characters in 8 columns start 3 columns in.
        if (alignment == 0)
            x += (w - n + 1) / 2;
        else if (alignment > 0)
            x += w - n;
        w = n;
    }
    y += h / 2;
    h = 1;
    const int leftCut = ClipRect(x, y, w, h);
    if (leftCut < 0)
        return;
    // Clipping shortened w by leftCut as well, so the read stays within the text.
    WriteSpan(x, y, w, text + skipped + leftCut, attribute);
}

void TextCanvas::RemoveBlankRows() {
    const int oldHeight = height;
    // Going from the bottom up, each removal moves only rows already examined, so the indexes
    // still to come stay valid.
    for (int row = height - 1; row >= 0; --row) {
        if (!IsSpanFree(0, row, width))
            continue;
        const size_t from = Index(0, row + 1);
        const size_t moved = static_cast<size_t>(height - row - 1) * width;
        std::memmove(chars.get() + Index(0, row), chars.get() + from, moved);
        std::memmove(attrs.get() + Index(0, row), attrs.get() + from, moved);
        --height;
    }
    if (height == oldHeight)
        return;
    // Shrinking cannot be allowed to fail: when the smaller arrays cannot be had, the larger
    // ones stay, holding the kept rows at their front.
    const int keptHeight = height;
    // Resize runs with the height that matches the arrays. If it fails it leaves that height in
    // place, so the kept count is set by hand.
    height = oldHeight;
    if (!Resize(width, keptHeight))
        height = keptHeight;
}

int TextCanvas::GetTextLength() const {
    // Each row takes its width plus a line end, and the terminator adds one: 3 by 2 needs 9 bytes.
    return (width + 1) * height + 1;
}

// The buffer must have room for GetTextLength() bytes. Trailing blanks of a row are kept.
void TextCanvas::GetText(char* buffer) const {
    char* out = buffer;
    for (int row = 0; row < height; ++row) {
        std::memcpy(out, chars.get() + Index(0, row), width);
        out += width;
        *out++ = kLineEnd;
    }
    *out = '\0';
}

void TextCanvas::ToString(std::string& text) const {
    text.assign(static_cast<size_t>(GetTextLength()), '\0');
    GetText(text.data());
    // Drops the terminator that GetText wrote inside the string; a zero character in a cell would
    // end the text there.
    text.resize(std::strlen(text.c_str()));
}

} // namespace TheTovrik
