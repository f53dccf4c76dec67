/*
 * Checks the page field, a grid of text rows whose changed words are marked for a time, and the
 * byte format in which page blocks arrive. The fixture writes rows through UpdateRowText, which
 * compares them with the old row, sets marks in the cells and asks the container for repaints.
 * Tests therefore write a row twice: the first write lays down the old text, the second causes the
 * marks. Marks are counted down by ticks, which the tests run by hand, with a reset time of 5. The
 * block tests need no page; they write bytes and read them back.
 */
#include "fields/PageField.h"
#include "FieldTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/PageBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::FakeContainer;

// UpdateRowText takes a bare pointer to the attributes, so there must be one for each letter; this
// keeps both lengths equal.
std::vector<uint32_t> Attributes(const std::string& text, uint32_t attribute = 0x0100) {
    return std::vector<uint32_t>(text.size(), attribute);
}

class PageFieldTest : public ::testing::Test {
protected:
    PageFieldTest() {
        list.SetContainer(&container);
        page = static_cast<PageField*>(BaseField::Create(FT_PAGE, 1, &list));
        // Marks last five ticks in these tests; the tick counts below are derived from this
        // number.
        page->SetResetTime(5);
        page->GetChangeFlags().Clear();
    }
    ~PageFieldTest() override { list.SetContainer(nullptr); }

    // The ASSERT needs a void function and leaves only this helper, so a test goes on after a
    // refused write.
    void Write(const std::string& text, int row = 0, uint32_t attribute = 0x0100) {
        const auto attributes = Attributes(text, attribute);
        ASSERT_TRUE(page->UpdateRowText(text, attributes.data(), 0, row));
    }
    // The row must have been written before, as GetRow gives null for an empty row.
    bool Marked(int row, int column) const {
        return (page->GetRow(row)->cells[static_cast<size_t>(column)] & PageField::kChangeMark) != 0;
    }
    // Draws a row's marks as text, so "..x" means that only the third letter is marked. It runs
    // over the letters and not the cells, because a row has one cell more than it has letters.
    std::string Marks(int row) const {
        std::string marks;
        for (size_t c = 0; c < page->GetRow(row)->text.size(); ++c)
            marks += Marked(row, static_cast<int>(c)) ? 'x' : '.';
        return marks;
    }
    // Whether some repaint request covers the cell.
    bool Repainted(int row, int column) const {
        // One rectangle has to hold the whole cell; two requests that each cover a part do not
        // count.
        const RECT cell = page->GetCellRect(column, row);
        for (const RECT& r : container.invalidated)
            if (r.left <= cell.left && r.right >= cell.right && r.top <= cell.top && r.bottom >= cell.bottom)
                return true;
        return false;
    }

    FakeContainer container;
    FieldList list{1};
    PageField* page = nullptr;
};

TEST_F(PageFieldTest, ANewPageHasFortyEmptyRowsOfAHundredAndThirtyTwoColumns) {
    EXPECT_EQ(page->GetType(), FT_PAGE);
    EXPECT_EQ(page->GetRowCount(), 40);
    EXPECT_EQ(page->GetMaximumColumns(), 132);
    EXPECT_EQ(page->GetBufferedRows(), 200);
    EXPECT_TRUE(page->GetScrollButtonsEnabled());
    EXPECT_EQ(page->GetDeletedRow(), -1);
    // Values above the limits are cut down rather than refused: 50 rows become 40, 200 columns
    // become 132 and a reset time of 300 becomes 127.
    page->SetMaximumRows(50);
    EXPECT_EQ(page->GetMaximumRows(), 40);
    page->SetMaximumColumns(200);
    EXPECT_EQ(page->GetMaximumColumns(), 132);
    page->SetResetTime(300);
    EXPECT_EQ(page->GetResetTime(), 127);
    // Fewer rows also shrink the page at once. Rows 0 to 9 remain, so a write to row 10 is
    // refused.
    page->SetMaximumRows(10);
    EXPECT_EQ(page->GetRowCount(), 10);
    EXPECT_FALSE(page->UpdateRowText("x", Attributes("x").data(), 0, 10));
}

TEST_F(PageFieldTest, ANewRowIsWrittenWithoutMarksAndRepaintedWhole) {
    Write("abc");
    EXPECT_EQ(page->GetRow(0)->text, "abc");
    // Three letters give four cells, the last one standing past the end of the text.
    EXPECT_EQ(page->GetRow(0)->cells.size(), 4u);
    EXPECT_EQ(Marks(0), "...");
    EXPECT_TRUE(page->GetRow(0)->changed);
    EXPECT_TRUE(page->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_TRUE(Repainted(0, 0));
    // The text ends at column 2, but a new row is repainted across the full width.
    EXPECT_TRUE(Repainted(0, 131));
}

TEST_F(PageFieldTest, OneChangedLetterMarksItsWholeWord) {
    Write("abc def ghi");
    // Forgets the full repaint of the first write, so that the checks see only what the second one
    // asks for.
    container.ClearRecords();
    Write("abc dxf ghi");
    EXPECT_EQ(Marks(0), "....xxx....");
    const uint32_t cell = page->GetRow(0)->cells[4];
    // The remaining time is kept inside the cell, above the attribute in the low 16 bits, and
    // begins at the reset time.
    EXPECT_EQ((cell & PageField::kMarkTimeMask) >> PageField::kMarkTimeShift, 5u);
    EXPECT_EQ(cell & 0xFFFF, 0x0100u);
    // The word fills columns 4 to 6, and the repaint reaches one column further.
    for (int c = 4; c <= 7; ++c)
        EXPECT_TRUE(Repainted(0, c)) << c;
    EXPECT_FALSE(Repainted(0, 0));
    EXPECT_TRUE(page->IsRunning());
}

TEST_F(PageFieldTest, ADelimiterChangeRepaintsButMarksNothing) {
    Write("abc def");
    container.ClearRecords();
    // The space and the bar both separate words, so no word has changed; the new character must
    // still be drawn.
    Write("abc|def");
    EXPECT_EQ(Marks(0), ".......");
    EXPECT_TRUE(Repainted(0, 3));
    EXPECT_EQ(page->GetRow(0)->text, "abc|def");
}

TEST_F(PageFieldTest, AChangedAttributeMarksTheWordOfTheLetter) {
    Write("abc def");
    std::vector<uint32_t> attributes = Attributes("abc def");
    // The letters stay equal and a single attribute differs, which is enough to mark all of "abc".
    attributes[1] = 0x0200;
    ASSERT_TRUE(page->UpdateRowText("abc def", attributes.data(), 0, 0));
    EXPECT_EQ(Marks(0), "xxx....");
}

TEST_F(PageFieldTest, TextBeyondTheOldEndIsMarked) {
    Write("ab");
    Write("ab cd");
    // Past the old end even the space is marked, unlike a delimiter that changes inside the old
    // text. The word "ab" stays unmarked.
    EXPECT_EQ(Marks(0), "..xxx");
}

TEST_F(PageFieldTest, MarksExpireOnTheClockAndRepaint) {
    Write("abc def");
    Write("abc dxf");
    // Four of the five ticks leave the marks in place. The records are cleared before the fifth,
    // so the repaint found below comes from the expiry.
    testing::RunTicks(4);
    EXPECT_EQ(Marks(0), "....xxx");
    container.ClearRecords();
    testing::RunTicks(1);
    EXPECT_EQ(Marks(0), ".......");
    EXPECT_TRUE(Repainted(0, 5));
}

TEST_F(PageFieldTest, ALaterChangeKeepsTheEarlierMarksCountingDown) {
    Write("aa bb");
    Write("ax bb");
    testing::RunTicks(3);
    // The first word has two ticks left here, and the second starts with five. The new write does
    // not restart the first, so it expires after two more ticks and the other after three beyond
    // that.
    Write("ax by");
    EXPECT_EQ(Marks(0), "xx.xx");
    testing::RunTicks(2);
    EXPECT_EQ(Marks(0), "...xx");
    testing::RunTicks(3);
    EXPECT_EQ(Marks(0), ".....");
}

TEST_F(PageFieldTest, MarkBitsSurviveANewAttribute) {
    Write("abc");
    Write("abd");
    // This attribute also sets bits of the top byte, where it could collide with the mark. The
    // lower 24 bits arrive as 0x00FFFF00 and the word is still marked afterwards.
    std::vector<uint32_t> attributes = Attributes("abd", 0xFFFFFF00);
    ASSERT_TRUE(page->UpdateRowText("abd", attributes.data(), 0, 0));
    const uint32_t cell = page->GetRow(0)->cells[0];
    EXPECT_TRUE(cell & PageField::kChangeMark);
    EXPECT_EQ(cell & 0x00FFFFFF, 0x00FFFF00u);
}

TEST_F(PageFieldTest, RowsAreInsertedDeletedAndFormatted) {
    Write("a", 0);
    Write("b", 1);
    page->FormatText();
    // Empty rows after the last written one add no newlines, though the page has 40 rows.
    EXPECT_EQ(page->GetText(), "a\nb");
    // Inserting pushes the rows below down by one and deleting pulls them up again. The count
    // stays at 40 both times.
    ASSERT_TRUE(page->CreateRow("new", Attributes("new").data(), 0));
    EXPECT_EQ(page->GetRow(0)->text, "new");
    EXPECT_EQ(page->GetRow(1)->text, "a");
    EXPECT_EQ(page->GetRowCount(), 40);
    EXPECT_TRUE(page->DeleteRow(0));
    EXPECT_EQ(page->GetRow(0)->text, "a");
    EXPECT_EQ(page->GetRowCount(), 40);
    // Deleting a row that is not there counts as done, whereas creating one at row 40, just past
    // the end, is refused.
    EXPECT_TRUE(page->DeleteRow(99));
    EXPECT_FALSE(page->CreateRow("x", Attributes("x").data(), 40));
    // Refresh acts as a command: it empties the page and the mode falls back to normal at once.
    page->SetUpdateMode(PageField::kModeRefresh);
    EXPECT_EQ(page->GetRow(0), nullptr);
    EXPECT_EQ(page->GetUpdateMode(), PageField::kModeNormal);
}

TEST_F(PageFieldTest, PageScrollsEmptyThePageLineScrollsDoNot) {
    Write("a");
    // A move by one line keeps the rows and records the request. The later move by 40, a whole
    // page, empties them. Each move sends one event.
    page->ScrollRows(1);
    EXPECT_NE(page->GetRow(0), nullptr);
    EXPECT_EQ(page->GetScrollRequest(), 1);
    EXPECT_TRUE(page->GetChangeFlags().Test(FieldFlags::F_FONTTYPE));
    page->ScrollRows(-40);
    EXPECT_EQ(page->GetRow(0), nullptr);
    EXPECT_EQ(container.events.size(), 2u);
}

TEST_F(PageFieldTest, WordWrapHyphenatesAtTheLastColumn) {
    const std::string text = "abcdefgh ij\nk";
    // Without word wrap the text is refused, so the option has to be set first.
    EXPECT_FALSE(page->SetRowsFromText(text, Attributes(text).data()));
    page->SetWordWrapEnabled(true);
    // With five columns "abcdefgh" does not fit, so four letters and a hyphen fill the first row.
    // The rest and its space make exactly five for the second, "ij" goes to the third, and the
    // newline starts the fourth for "k".
    page->SetMaximumColumns(5);
    ASSERT_TRUE(page->SetRowsFromText(text, Attributes(text).data()));
    EXPECT_EQ(page->GetRow(0)->text, "abcd-");
    EXPECT_EQ(page->GetRow(1)->text, "efgh ");
    EXPECT_EQ(page->GetRow(2)->text, "ij");
    EXPECT_EQ(page->GetRow(3)->text, "k");
}

TEST_F(PageFieldTest, AReleasedPressOnAHyperlinkTakesItsRun) {
    std::vector<uint32_t> attributes = Attributes("go LINK now");
    // Columns 3 to 6 are the letters of LINK. The bit is added to their attribute with an OR, and
    // the words on both sides stay without it.
    for (int c = 3; c < 7; ++c)
        attributes[static_cast<size_t>(c)] |= PageField::kHyperlinkBit;
    ASSERT_TRUE(page->UpdateRowText("go LINK now", attributes.data(), 0, 2));
    page->SetRect(0, 0, 132 * 7 + 32, 40 * 12);
    EXPECT_EQ(page->GetMaximumColumns(), 132);
    EXPECT_EQ(page->GetMaximumRows(), 40);
    page->GetChangeFlags().Clear();
    auto dc = container.CreateClientDC();
    const RECT cell = page->GetCellRect(9, 2);
    page->OnMouseMove(*dc, platform::POINT{cell.left + 1, cell.top + 1});
    container.ReleaseClientDC(std::move(dc));
    EXPECT_EQ(page->GetCustomText(), "LINK");
    EXPECT_TRUE(page->GetChangeFlags().Test(FieldFlags::F_CUSTOM3));
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(PageFieldTest, ACopyHasTheOptionsButNoRows) {
    Write("a");
    page->SetMaximumColumns(80);
    page->SetHideHyperlinks(true);
    const auto copy = page->Clone();
    const auto& other = static_cast<const PageField&>(*copy);
    EXPECT_EQ(other.GetMaximumColumns(), 80);
    EXPECT_TRUE(other.GetHideHyperlinks());
    // The copy still counts 40 rows, but they are empty: options are carried over and content is
    // not.
    EXPECT_EQ(other.GetRow(0), nullptr);
    EXPECT_EQ(other.GetRowCount(), 40);
}

// Golden bytes of a page block and the refusals of malformed ones.
TEST(PageBlockTest, ReadsWhatItWrites) {
    std::vector<uint8_t> bytes;
    PageBlock::AppendInt(bytes, 2);
    // The writer keeps the low 16 bits of each attribute, so 0xFFFF8001 takes the two bytes 01 80.
    // Integers take four bytes, lowest first, and each text and attribute run follows its own
    // count.
    PageBlock::AppendLine(bytes, 5, "abc", {0x0100, 0x0100, 0xFFFF8001});
    PageBlock::AppendInt(bytes, PageBlock::kEndMark);
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 3, 0, 0, 0,
                                           0x00, 0x01, 0x00, 0x01, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
    const auto block = PageBlock::Read(bytes, true);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->updateMode, 2);
    ASSERT_EQ(block->lines.size(), 1u);
    EXPECT_EQ(block->lines[0].row, 5);
    EXPECT_EQ(block->lines[0].text, "abc");
    // Bit 15 widens with its sign.
    EXPECT_EQ(block->lines[0].attributes, (std::vector<uint32_t>{0x0100, 0x0100, 0xFFFF8001}));
}

TEST(PageBlockTest, MalformedBlocksAreRefused) {
    // Builds a block from integers followed by raw bytes, so each entry below can stop at the
    // exact place where it is broken.
    auto block = [](std::initializer_list<int32_t> ints, const std::string& tail = {}) {
        std::vector<uint8_t> bytes;
        for (const int32_t v : ints)
            PageBlock::AppendInt(bytes, v);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // Each entry breaks one rule, named beside it. The string with "ab" needs its length of 8
    // spelled out, since it contains zero bytes: two letters, a four-byte count of 1 and one
    // attribute of two bytes. A count of 0x7FFFFFFF would need more bytes than a signed 32-bit
    // size can express.
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                        // no mode
        block({0}),                                // no end mark
        block({0, 1, -3}),                         // negative length
        block({0, 1, 100000}, "ab"),               // length beyond the bytes
        block({0, 1, 2}, "ab"),                    // no attribute count
        block({0, 1, 2}, std::string("ab\1\0\0\0\0\0", 8)), // fewer attributes than letters
        block({0, 1, 0, 0x7FFFFFFF}),              // attributes beyond the bytes
        block({0, 1, 0, -1, -1}),                  // negative attribute count
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(PageBlock::Read(bad[i], true).has_value()) << i;
    // With false the block has no leading mode, so an end mark alone is complete. With true the
    // same four bytes would be taken as the mode and the end mark would be absent.
    EXPECT_TRUE(PageBlock::Read(block({-1}), false).has_value());
    // A row outside any page is read; the page skips it.
    EXPECT_TRUE(PageBlock::Read(block({0, 1000000, 0, 0, -1}), true).has_value());
}

} // namespace
} // namespace TheTovrik
