/*
 * Draws on small character grids and compares the exported rows with literal pictures. A cell has
 * a character and an attribute, and two switches steer the drawing: protectWritten marks the cells
 * being written, overwriteProtected decides whether marked cells may be replaced. The rendering
 * test shows how these combine: texts first, then lines and borders with overwriteProtected off,
 * and last RemoveBlankRows, which goes by the marks.
 */
#include "dialogs/TextCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

std::string Row(const TextCanvas& canvas, int y) {
    std::string row;
    for (int x = 0; x < canvas.GetWidth(); ++x)
        row += canvas.GetChar(x, y);
    return row;
}

std::string Export(const TextCanvas& canvas) {
    std::string text;
    canvas.ToString(text);
    return text;
}

TEST(TextCanvasTest, BlankCanvasExportsRowsOfSpaces) {
    TextCanvas canvas(10, 3);
    // Three rows of ten characters and a line break, then the terminator: 3 * (10 + 1) + 1 = 34.
    EXPECT_EQ(canvas.GetTextLength(), 34);
    // The filler 'x' would give away a byte that GetText did not write, the closing zero included.
    std::vector<char> buffer(canvas.GetTextLength(), 'x');
    canvas.GetText(buffer.data());
    const std::string line(10, ' ');
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), line + "\n" + line + "\n" + line + "\n" + '\0');
    EXPECT_EQ(Export(canvas), line + "\n" + line + "\n" + line + "\n");
    EXPECT_EQ(canvas.GetAttr(9, 2), 0);
}

TEST(TextCanvasTest, NewCanvasProtectsAndOverwrites) {
    TextCanvas canvas(1, 1);
    EXPECT_TRUE(canvas.overwriteProtected);
    EXPECT_TRUE(canvas.protectWritten);
}

struct FitCase {
    const char* text;
    int width;
    int alignment;
    const char* row;
};

// The sign of the alignment picks the end that is kept: negative the left, positive the right,
// zero the middle. Odd cells split unevenly when centred: AB in 5 columns has 3 to spare, 2 of
// them on the left, while ABCDEFG in 4 columns loses 3, 1 of them on the left.
TEST(TextCanvasTest, TextFitsItsRectangleByAlignment) {
    const FitCase cases[] = {
        {"ABCDEFG", 4, 0, "BCDE...."}, {"ABCDEFG", 4, 1, "DEFG...."}, {"ABCDEFG", 4, -1, "ABCD...."},
        {"AB", 5, 0, "..AB...."},      {"AB", 5, 7, "...AB..."},      {"AB", 5, -3, "AB......"},
        {"ABCD", 4, 0, "ABCD...."},    {"ABCDEF", 4, 0, "BCDE...."},  {"ABC", 4, 0, ".ABC...."},
    };
    for (const FitCase& c : cases) {
        TextCanvas canvas(8, 1);
        canvas.FillRect(0, 0, 8, 1, '.', 0);
        // The dots were written as protected cells, so with this switch off the text could not
        // replace them.
        canvas.overwriteProtected = true;
        canvas.DrawText(0, 0, c.width, 1, c.text, c.alignment, 0);
        EXPECT_EQ(Row(canvas, 0), c.row) << c.text << " width " << c.width << " alignment " << c.alignment;
    }
}

// The row is y + h / 2 in whole numbers: 4 + 3 / 2 = 5 and 0 + 9 / 2 = 4. A height of 0 still
// draws, in row y.
TEST(TextCanvasTest, TextLandsInTheMiddleRow) {
    const struct {
        int y;
        int h;
        int row;
    } cases[] = {{4, 3, 5}, {4, 2, 5}, {4, 1, 4}, {4, 0, 4}, {0, 9, 4}};
    for (const auto& c : cases) {
        TextCanvas canvas(4, 10);
        canvas.DrawText(0, c.y, 4, c.h, "X", -1, 0);
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(canvas.GetChar(0, y), y == c.row ? 'X' : ' ') << "y " << c.y << " h " << c.h;
    }
}

TEST(TextCanvasTest, TextIsClippedAtTheEdges) {
    TextCanvas canvas(6, 1);
    canvas.DrawText(-2, 0, 5, 1, "ABCDE", -1, 0);
    EXPECT_EQ(Row(canvas, 0), "CDE   ");

    TextCanvas right(6, 1);
    right.DrawText(4, 0, 5, 1, "ABCDE", -1, 0);
    EXPECT_EQ(Row(right, 0), "    AB");

    for (int x : {6, 7, 100}) {
        TextCanvas beyond(6, 1);
        beyond.DrawText(x, 0, 5, 1, "ABCDE", -1, 0);
        EXPECT_EQ(Row(beyond, 0), "      ");
    }
    TextCanvas below(6, 2);
    below.DrawText(0, 2, 5, 1, "ABCDE", -1, 0);
    below.DrawText(0, -1, 5, 1, "ABCDE", -1, 0);
    EXPECT_EQ(Export(below), "      \n      \n");
}

TEST(TextCanvasTest, EmptyTextsAndWidthsDrawNothing) {
    TextCanvas canvas(4, 1);
    canvas.DrawText(0, 0, 4, 1, "", 0, 0);
    canvas.DrawText(0, 0, 0, 1, "AB", 0, 0);
    canvas.DrawText(0, 0, -3, 1, "ABCDEFG", 0, 0);
    canvas.DrawText(0, 0, 4, 1, nullptr, 0, 0);
    EXPECT_EQ(Row(canvas, 0), "    ");
    // A written cell would carry the protection mark, so 0 shows that not even a blank was
    // written.
    EXPECT_EQ(canvas.GetAttr(0, 0), 0);
}

TEST(TextCanvasTest, WrittenCellsCarryProtectionAndStyle) {
    TextCanvas canvas(4, 1);
    canvas.DrawText(0, 0, 2, 1, "AB", -1, 0xFF);
    EXPECT_EQ(canvas.GetAttr(0, 0), 0xFF);
    canvas.protectWritten = false;
    canvas.DrawText(2, 0, 2, 1, "CD", -1, 0x85);
    // With protectWritten off, bit 0x80 is cleared from the style: 0x85 is stored as 0x05, so a
    // style cannot protect a cell by itself.
    EXPECT_EQ(canvas.GetAttr(2, 0), 0x05);
    EXPECT_EQ(canvas.GetAttr(3, 0), 0x05);
}

TEST(TextCanvasTest, ProtectedTextSurvivesLaterTexts) {
    TextCanvas canvas(6, 1);
    canvas.DrawText(0, 0, 3, 1, "ABC", -1, 0);
    canvas.overwriteProtected = false;
    canvas.DrawText(0, 0, 6, 1, "uvwxyz", -1, 0);
    EXPECT_EQ(Row(canvas, 0), "ABCxyz");
    canvas.overwriteProtected = true;
    canvas.DrawText(0, 0, 1, 1, "Q", -1, 0);
    EXPECT_EQ(Row(canvas, 0), "QBCxyz");
}

TEST(TextCanvasTest, LineAcrossTextGetsARowOfItsOwn) {
    TextCanvas canvas(5, 3);
    canvas.DrawText(0, 1, 5, 1, "ab", -1, 0);
    canvas.overwriteProtected = false;
    canvas.DrawLine(0, 1, 5, '-', 0);
    // Text in the line's way makes DrawLine insert a row at y 1. The text moves down to row 2 and
    // takes its protection along.
    ASSERT_EQ(canvas.GetHeight(), 4);
    EXPECT_EQ(Export(canvas), "     \n-----\nab   \n     \n");
    EXPECT_EQ(canvas.GetAttr(0, 1), TextCanvas::kProtected);
    EXPECT_EQ(canvas.GetAttr(0, 2), TextCanvas::kProtected);
}

TEST(TextCanvasTest, LineInAFreeRowStaysInPlace) {
    TextCanvas canvas(5, 3);
    canvas.DrawText(0, 0, 5, 1, "ab", -1, 0);
    canvas.overwriteProtected = false;
    canvas.DrawLine(-2, 1, 20, '-', 0);
    canvas.DrawLine(0, 7, 5, '-', 0);
    EXPECT_EQ(canvas.GetHeight(), 3);
    EXPECT_EQ(Export(canvas), "ab   \n-----\n     \n");
}

// Blanks inside a text do not count as text in the line's way, so no row is inserted. They are
// protected all the same, which turns the line's characters away.
TEST(TextCanvasTest, LineOverBlankProtectedCellsNeedsNoNewRow) {
    TextCanvas canvas(4, 1);
    canvas.DrawText(0, 0, 4, 1, "a  b", -1, 0);
    canvas.overwriteProtected = false;
    canvas.DrawLine(1, 0, 2, '-', 0);
    EXPECT_EQ(canvas.GetHeight(), 1);
    EXPECT_EQ(Row(canvas, 0), "a  b");
}

TEST(TextCanvasTest, RenderingPassesDropRowsWithoutText) {
    TextCanvas canvas(7, 6);
    canvas.DrawText(0, 0, 7, 1, "Title", 1, 0);
    canvas.DrawText(1, 2, 5, 1, "12.5", -1, 0);
    canvas.overwriteProtected = false;
    canvas.protectWritten = true;
    canvas.DrawLine(0, 1, 7, '-', 0);
    canvas.protectWritten = false;
    canvas.FillRect(0, 0, 1, 6, '|', 0);
    canvas.FillRect(6, 0, 1, 6, '|', 0);
    // Rows 3 to 5 hold nothing but unprotected borders, which do not count as content, so 6 rows
    // shrink to 3. The separator in row 1 stays because it was drawn with protectWritten on.
    canvas.RemoveBlankRows();
    EXPECT_EQ(canvas.GetHeight(), 3);
    EXPECT_EQ(Export(canvas), "| Title\n-------\n|12.5 |\n");
}

TEST(TextCanvasTest, CanvasWithoutProtectedTextExportsNothing) {
    TextCanvas canvas(5, 4);
    canvas.protectWritten = false;
    canvas.DrawText(0, 1, 5, 1, "text", -1, 0);
    canvas.FillRect(2, 0, 1, 4, '|', 0);
    canvas.RemoveBlankRows();
    EXPECT_EQ(canvas.GetHeight(), 0);
    EXPECT_EQ(canvas.GetTextLength(), 1);
    EXPECT_EQ(Export(canvas), "");
}

TEST(TextCanvasTest, InsertRowsMovesRowsDown) {
    TextCanvas canvas(2, 3);
    canvas.DrawText(0, 0, 2, 1, "aa", -1, 0);
    canvas.DrawText(0, 1, 2, 1, "bb", -1, 0);
    canvas.DrawText(0, 2, 2, 1, "cc", -1, 0);
    EXPECT_TRUE(canvas.InsertRows(1, 2));
    EXPECT_EQ(Export(canvas), "aa\n  \n  \nbb\ncc\n");
    EXPECT_EQ(canvas.GetAttr(0, 1), 0);
    // A position past the end appends and a negative one inserts at the top, whereas a negative
    // count is refused.
    EXPECT_TRUE(canvas.InsertRows(99, 1));
    EXPECT_EQ(Export(canvas), "aa\n  \n  \nbb\ncc\n  \n");
    EXPECT_TRUE(canvas.InsertRows(-5, 1));
    EXPECT_EQ(Export(canvas), "  \naa\n  \n  \nbb\ncc\n  \n");
    EXPECT_TRUE(canvas.InsertRows(0, 0));
    EXPECT_FALSE(canvas.InsertRows(0, -1));
    EXPECT_EQ(canvas.GetHeight(), 7);
}

// Bytes are kept in storage order, not by column: 3 by 2 holds abcdef in one run, 2 by 2 keeps its
// first four, and c becomes the start of row 1.
TEST(TextCanvasTest, ResizeKeepsTheBytesThatFit) {
    TextCanvas canvas(3, 2);
    canvas.DrawText(0, 0, 3, 1, "abc", -1, 0);
    canvas.DrawText(0, 1, 3, 1, "def", -1, 0);
    EXPECT_TRUE(canvas.Resize(2, 2));
    EXPECT_EQ(Export(canvas), "ab\ncd\n");
    EXPECT_FALSE(canvas.Resize(-1, 2));
    EXPECT_EQ(canvas.GetWidth(), 2);
    EXPECT_TRUE(canvas.Resize(4, 2));
    EXPECT_EQ(Export(canvas), "abcd\n    \n");
}

// The result is the number of columns cut on the left, or -1 when nothing is left: x -3 with width
// 5 returns 3 and leaves x 0, width 2. A cut at the top changes y and h but is not reported.
TEST(TextCanvasTest, ClipRectReportsTheLeftCut) {
    const struct {
        int x, y, w, h;
        int result, cx, cy, cw, ch;
    } cases[] = {
        {0, 0, 10, 5, 0, 0, 0, 10, 5}, {-3, 0, 5, 1, 3, 0, 0, 2, 1},   {8, 3, 5, 5, 0, 8, 3, 2, 2},
        {0, -2, 3, 3, 0, 0, 0, 3, 1},  {10, 0, 1, 1, -1, 10, 0, 1, 1}, {0, 5, 1, 1, -1, 0, 5, 1, 1},
        {-5, 0, 5, 1, -1, 0, 0, 0, 1}, {0, -1, 1, 1, -1, 0, 0, 1, 0},  {2, 2, 0, 1, -1, 2, 2, 0, 1},
    };
    TextCanvas canvas(10, 5);
    for (const auto& c : cases) {
        int x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(canvas.ClipRect(x, y, w, h), c.result) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(x, c.cx);
        EXPECT_EQ(y, c.cy);
        EXPECT_EQ(w, c.cw);
        EXPECT_EQ(h, c.ch);
    }
}

// Spans are checked here, not clipped: 5 cells from column 2 do not fit in 3, so even cell 2 stays
// blank. Callers have to clip first.
TEST(TextCanvasTest, UnclippedSpansOutsideTheCanvasAreIgnored) {
    TextCanvas canvas(3, 1);
    canvas.FillSpan(2, 0, 5, '#', 0);
    canvas.FillSpan(0, 1, 1, '#', 0);
    canvas.WriteSpan(-1, 0, 2, "ab", 0);
    EXPECT_EQ(Row(canvas, 0), "   ");
    EXPECT_TRUE(canvas.IsSpanFree(0, 4, 3));
}

TEST(TextCanvasTest, NegativeSizesMakeAnEmptyCanvas) {
    TextCanvas canvas(-4, 3);
    EXPECT_EQ(canvas.GetWidth(), 0);
    canvas.DrawText(0, 0, 3, 1, "abc", 0, 0);
    EXPECT_EQ(Export(canvas), "\n\n\n");
}

} // namespace
} // namespace TheTovrik
