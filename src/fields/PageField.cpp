/*
 * Keeps a grid of character rows, finds which words an update changed, and draws the grid cell by
 * cell together with its scroll buttons and fractions. Incoming lines go through ApplyLines into
 * rows_, where UpdateRowText compares old and new text, and the marks it sets live in the upper
 * bits of each cell until OnTimer counts them out. Painting works out the geometry first when
 * layoutNeeded_ is set, because the cell size comes from the font selected at that moment. Mouse
 * handling maps a point back to a cell and turns it into a hyperlink text or a scroll request,
 * which is stored and flagged before the container is notified.
 */
#include "fields/PageField.h"

#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "fields/PageBlock.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/FontManager.h"
#include "platform/gui/Pen.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

namespace {

// Full button size; LayoutPage shrinks it on small pages, and ButtonWidth falls back to it before
// the first layout.
constexpr int kButtonWidth = 32;
constexpr int kButtonHeight = 18;
constexpr int kButtonArrowColor = 21;

bool IsDelimiter(char c) {
    return c == ' ' || c == '|' || c == ':';
}

RECT Offset(RECT rect, int dy) {
    rect.top += dy;
    rect.bottom += dy;
    return rect;
}

// Ticks left on a mark: 0x85000000 is a marked cell with 5 ticks to go.
int MarkTime(uint32_t cell) {
    return static_cast<int>((cell & PageField::kMarkTimeMask) >> PageField::kMarkTimeShift);
}

// The shift binds tighter than the mask, so 5 ticks become 0x05000000. Only seven bits are kept,
// and 128 ticks would wrap to 0, which is why SetResetTime caps the time.
uint32_t WithMarkTime(uint32_t cell, int ticks) {
    return (cell & ~PageField::kMarkTimeMask) |
           (static_cast<uint32_t>(ticks) << PageField::kMarkTimeShift & PageField::kMarkTimeMask);
}

// Fraction cells carry letters in place of some digits: 'i' over 'o' is drawn as 1 over 8. A
// character not in the table passes through unchanged.
char MapFractionDigit(char c) {
    static constexpr std::array<std::pair<char, char>, 7> kDigits = {
        {{'i', '1'}, {'j', '3'}, {'k', '5'}, {'l', '7'}, {'m', '2'}, {'n', '4'}, {'o', '8'}}};
    for (const auto& [letter, digit] : kDigits)
        if (c == letter)
            return digit;
    return c;
}

// A font of the font manager, selected for as long as it is held.
class HeldFont {
public:
    explicit HeldFont(DC& dc) : dc_(dc) {}
    // A copy would hand the same font back to the manager twice.
    HeldFont(const HeldFont&) = delete;
    HeldFont& operator=(const HeldFont&) = delete;
    ~HeldFont() { Release(); }

    void Select(const std::string& face, int size, int style, int type) {
        // The earlier font goes back first, so previous_ holds what was selected before this
        // holder stepped in and not one of its own fonts.
        Release();
        acquired_ = FontManager::Instance().AcquireFont(face, size, style, type);
        if (acquired_)
            previous_ = dc_.SelectFont(*acquired_);
    }
    void Release() {
        if (!acquired_)
            return;
        // The font has to leave the DC before the manager gets it back.
        dc_.SelectFont(previous_);
        FontManager::Instance().ReleaseFont(acquired_);
        acquired_ = nullptr;
    }

private:
    DC& dc_;
    platform::Font previous_;
    platform::Font* acquired_ = nullptr;
};

} // namespace

PageField::PageField(int32_t id, FieldList* list) : BinaryField(id, list) {
    SetType(FT_PAGE);
    SetJustify(-1);
    SetAlign(-1);
    SetFontType(1);
    SetFontSize(12);
    // rows_ starts out empty; this gives it one null slot per row.
    ClearRows();
    // Comes last, so a new field starts without change flags whatever the calls above have set.
    GetChangeFlags().Clear();
}

// Copies settings and geometry but not content: the copy gets empty slots, no custom text, no
// scroll request and the normal update mode.
PageField::PageField(const PageField& other)
    : BinaryField(other), deletedRow_(other.deletedRow_) {
    SetMaximumRows(other.maximumRows_);
    SetMaximumColumns(other.maximumColumns_);
    SetBufferedRows(other.bufferedRows_);
    SetScrollButtonsEnabled(other.scrollButtonsEnabled_);
    SetWordWrapEnabled(other.wordWrapEnabled_);
    SetHideHyperlinks(other.hideHyperlinks_);
    // Has to follow the setters above, which set layoutNeeded_ to true.
    layoutNeeded_ = other.layoutNeeded_;
    charWidth_ = other.charWidth_;
    charHeight_ = other.charHeight_;
    pageUpRect_ = other.pageUpRect_;
    pageDownRect_ = other.pageDownRect_;
    lineUpRect_ = other.lineUpRect_;
    lineDownRect_ = other.lineDownRect_;
    ClearRows();
}

PageField::~PageField() = default;

std::unique_ptr<BaseField> PageField::Clone() const {
    return std::unique_ptr<BaseField>(new PageField(*this));
}

// The table keeps ownership; the pointer is good only until the row is deleted, pushed out or
// cleared.
RowData* PageField::GetRow(int index) const {
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return rows_[static_cast<size_t>(index)].get();
}

int PageField::ButtonWidth() const {
    return pageUpRect_.IsEmpty() ? kButtonWidth : pageUpRect_.Width();
}

// Goes through the overrides below so that the row and column counts follow the new size. The
// result is that of the base call alone.
bool PageField::SetRect(int left, int top, int width, int height) {
    SetHeight(height);
    SetWidth(width);
    return BaseField::SetRect(left, top, width, height);
}

bool PageField::SetWidth(int width) {
    const bool changed = BaseField::SetWidth(width);
    if (changed && charWidth_ > 0) {
        // The text gets what the button strip leaves over: a width of 956 with 32 for buttons and
        // 7 per character gives 924 / 7 = 132 columns.
        const int room = scrollButtonsEnabled_ ? GetWidth() - ButtonWidth() : GetWidth();
        maximumColumns_ = std::min(room / charWidth_, kMaxColumns);
        layoutNeeded_ = true;
    }
    return changed;
}

bool PageField::SetHeight(int height) {
    const bool changed = BaseField::SetHeight(height);
    if (changed && charHeight_ > 0) {
        // rows_ is not resized here, so maximumRows_ and GetRowCount() can differ and a loop over
        // the page needs both limits.
        maximumRows_ = GetHeight() / charHeight_;
        layoutNeeded_ = true;
    }
    return changed;
}

bool PageField::SetResetTime(int ticks) {
    return BaseField::SetResetTime(std::min(ticks, kMaxResetTime));
}

// Keeps the block as raw bytes. The rows are not decoded from it here; they are filled through
// ApplyLines.
bool PageField::SetBinaryValue(const uint8_t* bytes, int length) {
    // The rows show what the block brings and repaint themselves word by word.
    const bool changed = StoreBinaryValue(bytes, length);
    if (changed)
        FormatText();
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

// Joins the rows with line feeds up to the first empty slot: "A", "B", empty, "D" gives "A\nB".
// With slot 0 empty the display text stays as it was.
void PageField::FormatText() {
    if (rows_.empty() || !rows_[0])
        return;
    std::string text;
    for (size_t r = 0; r < rows_.size() && rows_[r]; ++r) {
        if (r > 0)
            text += '\n';
        text += rows_[r]->text;
    }
    SetDisplayText(std::move(text));
}

void PageField::Invalidate() {
    // A full repaint wipes the inverted area. If it were still remembered, the next OnMouseMove
    // would invert it once more and leave it reversed on the screen.
    pressRect_ = RECT{};
    BaseField::Invalidate();
}

void PageField::SetMaximumColumns(int columns) {
    maximumColumns_ = std::min(columns, kMaxColumns);
    layoutNeeded_ = true;
    Invalidate();
}

void PageField::SetScrollButtonsEnabled(bool enabled) {
    scrollButtonsEnabled_ = enabled;
    layoutNeeded_ = true;
    Invalidate();
}

void PageField::SetMaximumRows(int rows) {
    maximumRows_ = std::min(rows, kMaxRows);
    // Shrinking destroys the rows past the new end, growing adds null slots, and a negative count
    // gives an empty table.
    rows_.resize(static_cast<size_t>(std::max(maximumRows_, 0)));
    layoutNeeded_ = true;
    Invalidate();
}

// Only lets SetRowsFromText run or refuse; rows already there are not wrapped again, and the
// geometry stays the same.
void PageField::SetWordWrapEnabled(bool enabled) {
    wordWrapEnabled_ = enabled;
    Invalidate();
}

bool PageField::SetCustomText(const char* text) {
    if (!text)
        return false;
    customText_ = text;
    // An empty string still counts as a text and raises the flag.
    GetChangeFlags().Set(FieldFlags::F_CUSTOM3);
    return true;
}

void PageField::TakeHyperlink(const std::string& text) {
    // The text and its flag are in place before the container hears of it.
    if (SetCustomText(text.c_str()))
        if (FieldList* list = GetFieldList())
            list->NotifyContainer();
}

// A step of one line keeps the rows on show. Any other count drops them, since the page is about
// to be replaced as a whole.
void PageField::ScrollRows(int count) {
    scrollRequest_ = count;
    if (count != 1 && count != -1)
        ClearRows();
    // This is the flag a scroll request travels under here; the count itself is read with
    // GetScrollRequest.
    GetChangeFlags().Set(FieldFlags::F_FONTTYPE);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void PageField::SetUpdateMode(int32_t mode) {
    // Refresh is a one-time order and not a lasting mode: it empties the page and leaves the mode
    // normal, so a second refresh clears again.
    if (mode == kModeRefresh) {
        ClearRows();
        updateMode_ = kModeNormal;
    } else if (mode != updateMode_) {
        Invalidate();
        updateMode_ = mode;
    }
}

void PageField::ClearRows() {
    // Clearing before the resize is what empties the slots; a resize alone would keep the old
    // rows.
    rows_.clear();
    rows_.resize(static_cast<size_t>(std::max(maximumRows_, 0)));
    Invalidate();
}

// The rows below move up and an empty slot fills the end. An index outside the table changes
// nothing but still returns true.
bool PageField::DeleteRow(int index) {
    if (index >= 0 && index < GetRowCount()) {
        rows_.erase(rows_.begin() + index);
        if (GetRowCount() < maximumRows_)
            rows_.resize(static_cast<size_t>(maximumRows_));
        Invalidate();
    }
    return true;
}

// Takes over the row in either case; a refused one is destroyed on return.
bool PageField::InsertRow(std::unique_ptr<RowData> row, int index) {
    if (!row || index < 0 || index >= GetRowCount())
        return false;
    row->changed = true;
    rows_.insert(rows_.begin() + index, std::move(row));
    // The last slot falls off, so the table keeps its length: inserting at 39 of 40 rows replaces
    // the last one.
    rows_.pop_back();
    Invalidate();
    return true;
}

bool PageField::CreateRow(const std::string& text, const uint32_t* attributes, int index) {
    if (index < 0 || index >= GetRowCount())
        return false;
    auto row = std::make_unique<RowData>();
    row->text = text;
    // Reads text.size() attributes, so the caller must supply at least that many.
    row->cells.assign(attributes, attributes + text.size());
    return InsertRow(std::move(row), index);
}

// The right and bottom edges belong to the next cell: with the page at 100 and cells 7 wide,
// column 3 spans 121 to 128. Indexes are not checked against the table.
RECT PageField::GetCellRect(int column, int row) const {
    const int left = GetLeft() + column * charWidth_;
    const int top = GetTop() + row * charHeight_;
    return RECT{left, top, left + charWidth_, top + charHeight_};
}

// The last column is included, so a caller passing the end of a run repaints one cell more.
void PageField::RepaintCells(int row, int first, int last) {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    const RECT a = GetCellRect(first, row);
    const RECT b = GetCellRect(last, row);
    const RECT area = RECT{a.left, a.top, b.right, b.bottom}.Inflated(1);
    list->InvalidateRect(&area);
}

// Marks count from the last timer start, so they must be brought up to now before new marks with
// the full reset time join them and the timer starts afresh.
int PageField::RebaseMarks() {
    const int reset = GetResetTime();
    int nearest = reset;
    if (!IsRunning())
        return nearest;
    const int interval = GetInterval();
    // Stop gives the ticks that were still to run: an interval of 10 with 4 left means 6 have
    // passed, so a mark of 9 drops to 3 and one of 5 to 0.
    const int elapsed = interval - Stop();
    if (elapsed <= 0)
        return nearest;
    for (auto& row : rows_) {
        if (!row)
            continue;
        for (uint32_t& cell : row->cells) {
            if (!(cell & kChangeMark))
                continue;
            const int left = std::clamp(MarkTime(cell) - elapsed, 0, reset);
            cell = WithMarkTime(cell, left);
            // A mark at 0 does not set the next interval; it stays on the cell, and the next
            // OnTimer removes it.
            if (left > 0 && left < nearest)
                nearest = left;
        }
    }
    return nearest;
}

// Compares columns start to end and widens a difference to the whole word. Needs the old
// attributes still in row.cells, so UpdateRowText calls it before writing the new ones.
void PageField::MarkChangedWords(int rowIndex, const std::string& oldText, const std::string& newText,
                                 const uint32_t* attributes, int start, int end) {
    const int reset = GetResetTime();
    const int oldLength = static_cast<int>(oldText.size());
    const int newLength = static_cast<int>(newText.size());
    RowData& row = *rows_[static_cast<size_t>(rowIndex)];
    auto markRun = [&](int first, int past) {
        for (int c = first; c < past && c < static_cast<int>(row.cells.size()); ++c) {
            uint32_t& cell = row.cells[static_cast<size_t>(c)];
            // A word already flashing keeps its remaining time, so frequent updates do not hold it
            // reversed for ever.
            if (!(cell & kChangeMark))
                cell = WithMarkTime(cell | kChangeMark, reset);
        }
    };
    int c = start;
    while (c <= end) {
        // Nothing stood here before, so the rest of the new text is marked in one go.
        if (c >= oldLength) {
            markRun(c, end);
            RepaintCells(rowIndex, c, end);
            c = end + 1;
            continue;
        }
        const char now = c < newLength ? newText[static_cast<size_t>(c)] : '\0';
        // Only the server's bits count; the mark bits would make each flashing cell look changed.
        // At column end there is no new attribute to read.
        const bool attributeChanged = c < end && (row.cells[static_cast<size_t>(c)] & kServerBits) !=
                                                     (attributes[c - start] & kServerBits);
        if (oldText[static_cast<size_t>(c)] == now && !attributeChanged) {
            ++c;
            continue;
        }
        // Example: "P 12.50 X" becomes "P 12.75 X". The first difference is at column 5, the run
        // widens to columns 2 to 6, and the whole "12.75" flashes.
        int first = c;
        int past = c;
        if (!IsDelimiter(now)) {
            while (first > 0 && !IsDelimiter(newText[static_cast<size_t>(first - 1)]))
                --first;
            while (past < newLength && !IsDelimiter(newText[static_cast<size_t>(past)]))
                ++past;
            markRun(first, past);
        } else {
            // Blanks and separators are repainted without a mark, so a word that was wiped out
            // does not flash.
            while (past < newLength && IsDelimiter(newText[static_cast<size_t>(past)]))
                ++past;
        }
        RepaintCells(rowIndex, first, past);
        // Cell past was covered by the repaint above, whose last column is included.
        c = past + 1;
    }
}

// Writes the text over columns start to end and keeps what lies on both sides: "xy" at 1 over
// "ABCDEF" gives "AxyDEF". A shorter line therefore leaves the tail of the old one in place.
bool PageField::UpdateRowText(const std::string& text, const uint32_t* attributes, int start, int index) {
    if (index < 0 || index >= GetRowCount() || start < 0)
        return false;
    auto& slot = rows_[static_cast<size_t>(index)];
    const bool existed = slot != nullptr;
    if (!existed) {
        slot = std::make_unique<RowData>();
        // A row that did not exist is blank up to start.
        slot->text.assign(static_cast<size_t>(start), ' ');
    }
    RowData& row = *slot;
    const int n = static_cast<int>(text.size());
    const int end = start + n;
    // One cell beyond the text, so cells can be longer than the text; readers have to check both
    // lengths.
    if (static_cast<int>(row.cells.size()) <= end)
        row.cells.resize(static_cast<size_t>(end) + 1, 0);

    // A reference into the row, so row.text may be replaced only after the comparison is done.
    const std::string& oldText = row.text;
    std::string newText = oldText.substr(0, std::min(oldText.size(), static_cast<size_t>(start)));
    newText.resize(static_cast<size_t>(start), ' ');
    newText += text;
    if (static_cast<int>(oldText.size()) > end)
        newText += oldText.substr(static_cast<size_t>(end));

    // A new row has nothing to compare with and appears without a flash. For an existing one the
    // order matters: bring the marks up to date, add the new ones, then start the timer for the
    // nearest end.
    if (existed) {
        const int nearest = RebaseMarks();
        MarkChangedWords(index, oldText, newText, attributes, start, end);
        Start(nearest, false);
    }
    for (int i = 0; i < n; ++i) {
        uint32_t& cell = row.cells[static_cast<size_t>(start + i)];
        // Attributes arrive with their sign widened: 0x8007 comes as 0xFFFF8007, whose top bits
        // would read as a change mark with 127 ticks. They are cut off, and the cell's own mark is
        // kept.
        cell = (attributes[i] & ~kMarkBits) | (cell & kMarkBits);
    }
    row.text = std::move(newText);
    row.changed = true;
    // The change marks are the page's flash: the field's own would repaint the whole page.
    MarkChange(FieldFlags::F_VALUE, true);
    if (!existed)
        RepaintCells(index, 0, maximumColumns_);
    return true;
}

// Each run takes the interval just passed off the marks and restarts for the smallest rest. Marks
// of 5 and 12 after an interval of 5: the first is cleared and repainted, the second goes to 7,
// and the timer starts with 7.
void PageField::OnTimer() {
    const int interval = GetInterval();
    const int reset = GetResetTime();
    int nearest = INT_MAX;
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (!rows_[r])
            continue;
        auto& cells = rows_[r]->cells;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (!(cells[c] & kChangeMark))
                continue;
            const int left = MarkTime(cells[c]) - interval;
            if (left > 0) {
                cells[c] = WithMarkTime(cells[c], std::clamp(left, 0, reset));
                nearest = std::min(nearest, left);
            } else {
                cells[c] &= ~kMarkBits;
                RepaintCells(static_cast<int>(r), static_cast<int>(c), static_cast<int>(c));
            }
        }
    }
    // With no mark left the timer is not started again.
    if (nearest != INT_MAX)
        Start(nearest, false);
}

bool PageField::SetRowsFromText(const std::string& text, const uint32_t* attributes) {
    if (!wordWrapEnabled_)
        return false;
    // Also asks for the repaint that will show the new rows.
    ClearRows();
    std::string work = text;
    std::vector<uint32_t> attrs(attributes, attributes + text.size());
    size_t row = 0;
    int col = 0;
    for (size_t i = 0; i < work.size(); ++i) {
        const char c = work[i];
        // A line feed right after a full row moves down once, not twice. Two line feeds in a row
        // leave an empty slot between the lines.
        if (col >= maximumColumns_ || c == '\n') {
            ++row;
            col = 0;
            if (c == '\n')
                continue;
        }
        // Long text can grow the table past maximumRows_; PaintRows stops at that limit.
        if (row >= rows_.size())
            rows_.resize(row + 1);
        if (!rows_[row]) {
            rows_[row] = std::make_unique<RowData>();
            rows_[row]->changed = true;
        }
        RowData& line = *rows_[row];
        // A word cut at the last column carries on in the next row after a hyphen; a single column
        // cannot hyphenate, so there the character just moves on.
        const bool hyphenate = static_cast<int>(work.size()) >= maximumColumns_ && col == maximumColumns_ - 1 &&
                               maximumColumns_ > 1 && c != ' ' && c != '-';
        // With 5 columns, "abcdefg" becomes "abcd-" and "efg": the hyphen goes into the working
        // text too, so 'e' is met again on the next turn, now at column 5, and starts a new row.
        if (hyphenate) {
            const uint32_t previous = i > 0 ? attrs[i - 1] : 0;
            line.text += '-';
            line.cells.push_back(previous);
            work.insert(work.begin() + static_cast<std::ptrdiff_t>(i), '-');
            // The attributes take the same insertion, or they would run one behind the text from
            // here on.
            attrs.insert(attrs.begin() + static_cast<std::ptrdiff_t>(i), previous);
        } else {
            line.text += c;
            line.cells.push_back(attrs[i]);
        }
        ++col;
    }
    return true;
}

// Each line needs an attribute for every character. Inserts shift the rows below at once, so a
// line's row number counts in the table as the lines before it left it.
void PageField::ApplyLines(const std::vector<PageLine>& lines, bool insert) {
    for (const PageLine& line : lines) {
        if (insert)
            CreateRow(line.text, line.attributes.data(), line.row);
        else
            UpdateRowText(line.text, line.attributes.data(), 0, line.row);
    }
    FormatText();
}

// Sizes the field to whole cells, using the metrics of the font now selected in the DC, and stacks
// the buttons along the right edge.
void PageField::LayoutPage(DC& dc) {
    const platform::TEXTMETRIC metrics = dc.GetTextMetrics();
    if (metrics.tmAveCharWidth > 0)
        charWidth_ = metrics.tmAveCharWidth;
    if (metrics.tmHeight > 0)
        charHeight_ = metrics.tmHeight;
    const int height = charHeight_ * maximumRows_;
    const int width = charWidth_ * maximumColumns_;
    if (!scrollButtonsEnabled_) {
        SetHeight(height);
        SetWidth(width);
    } else {
        int buttonWidth = kButtonWidth;
        int buttonHeight = kButtonHeight;
        if (width < 4 * kButtonWidth)
            buttonWidth = width / 9;
        // Below 72 units four full buttons would overlap: a height of 60 gives 8 each, 32 in all.
        if (height < 4 * kButtonHeight)
            buttonHeight = height / 7;
        SetHeight(height);
        SetWidth(width + buttonWidth);
        const RECT& field = GetRect();
        // For a field 480 high from 0, page up takes 0 to 18, line up 18 to 36, line down 444 to
        // 462 and page down 462 to 480.
        pageUpRect_ = RECT{field.right - buttonWidth, field.top, field.right, field.top + buttonHeight};
        pageDownRect_ = RECT{field.right - buttonWidth, field.bottom - buttonHeight, field.right, field.bottom};
        lineUpRect_ = Offset(pageUpRect_, pageUpRect_.Height());
        lineDownRect_ = Offset(pageDownRect_, -pageDownRect_.Height());
    }
    // Has to come last: SetHeight and SetWidth above may set it again, and every paint would then
    // repeat the layout.
    layoutNeeded_ = false;
}

void PageField::Paint(DC& dc) {
    // The font must be in the DC before PaintValue, which may measure it for the layout.
    const FontSelection font = SelectFont(dc);
    PaintValue(dc);
    RestoreFont(dc, font);
}

void PageField::PaintScrollButtons(DC& dc) {
    ColorManager& colors = ColorManager::Instance();
    auto button = [&](const RECT& rect) {
        colors.SetTextColor(dc, kColorScrollBar);
        colors.SetBkColor(dc, kColorScrollBar);
        FillWithBackground(dc, rect);
        colors.SetBkColor(dc, kColorFrameDark);
        PaintTopLeft(dc, rect, 1);
        colors.SetBkColor(dc, kColorFrameLight);
        PaintBottomRight(dc, rect, 1);
    };
    button(pageDownRect_);
    button(pageUpRect_);
    button(lineDownRect_);
    button(lineUpRect_);

    const platform::COLORREF arrow = colors.GetColor(kButtonArrowColor);
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush(arrow));
    const platform::Pen oldPen = dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, arrow));
    // In a button of 32 by 18 the triangle runs from 8 to 24 across and from 6 to 12 down.
    auto lineArrow = [&](const RECT& r, bool down) {
        const int dx = r.Width() / 4;
        const int inset = r.Height() / 3;
        const int mid = (r.left + r.right) / 2;
        const int top = r.top + inset;
        const int bottom = r.bottom - inset;
        const std::array<POINT, 3> points = down ? std::array<POINT, 3>{POINT{r.left + dx, top}, POINT{r.right - dx, top},
                                                                         POINT{mid, bottom}}
                                                 : std::array<POINT, 3>{POINT{r.left + dx, bottom},
                                                                         POINT{r.right - dx, bottom}, POINT{mid, top}};
        dc.Polygon(points);
    };
    auto pageArrow = [&](const RECT& r, bool down) {
        const int dx = r.Width() / 4;
        const int inset = r.Height() / 4;
        const int mid = (r.left + r.right) / 2;
        const int top = r.top + inset;
        const int middle = (r.top + r.bottom) / 2;
        const int bottom = r.bottom - inset;
        // One outline for two stacked triangles that meet at the centre; it passes through that
        // point twice. In a button 18 high they span 4 to 9 and 9 to 14.
        const std::array<POINT, 7> points =
            down ? std::array<POINT, 7>{POINT{r.left + dx, top},      POINT{r.right - dx, top}, POINT{mid, middle},
                                        POINT{r.right - dx, middle}, POINT{mid, bottom},       POINT{r.left + dx, middle},
                                        POINT{mid, middle}}
                 : std::array<POINT, 7>{POINT{r.left + dx, bottom},   POINT{r.right - dx, bottom}, POINT{mid, middle},
                                        POINT{r.right - dx, middle}, POINT{mid, top},             POINT{r.left + dx, middle},
                                        POINT{mid, middle}};
        dc.Polygon(points);
    };
    lineArrow(lineDownRect_, true);
    lineArrow(lineUpRect_, false);
    pageArrow(pageDownRect_, true);
    pageArrow(pageUpRect_, false);
    // The DC gets its own pen and brush back.
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

void PageField::PaintValue(DC& dc) {
    // Must precede any use of the field or button rectangles, which the layout moves.
    if (layoutNeeded_)
        LayoutPage(dc);
    ColorManager& colors = ColorManager::Instance();
    FieldList* list = GetFieldList();
    const bool stale = updateMode_ == kModeStale;
    // A stale page ignores the list's colours; without a list the page defaults apply.
    const int fore = stale ? kColorStaleFore : (list ? list->GetForeColor() : kColorPageDefaultFore);
    const int back = stale ? kColorStaleBack : (list ? list->GetBackColor() : kColorPageDefaultBack);
    colors.SetTextColor(dc, fore);
    colors.SetBkColor(dc, back);
    const RECT& field = GetRect();
    if (!scrollButtonsEnabled_) {
        FillWithBackground(dc, field);
    } else {
        // Stops where the button strip begins, as the buttons fill their own ground.
        FillWithBackground(dc, RECT{field.left, field.top, pageUpRect_.left, field.bottom});
        PaintScrollButtons(dc);
    }
    PaintRows(dc);
}

void PageField::PaintRows(DC& dc) {
    int firstColumn = 0;
    int endColumn = maximumColumns_;
    int firstRow = 0;
    int endRow = maximumRows_;
    // On screen only the cells near the clip box are drawn; a printout takes the whole page.
    if (!dc.IsPrinting()) {
        const RECT area = dc.GetClipBox();
        if (!area.IsEmpty() && charWidth_ > 0 && charHeight_ > 0) {
            const RECT& field = GetRect();
            // One cell of margin on each side: with cells 7 wide and a clip from 70 to 84, columns
            // 9 to 12 are drawn although it touches only 10 and 11.
            firstColumn = std::max((area.left - field.left - charWidth_) / charWidth_, 0);
            const int columnEnd = (area.right - field.left + charWidth_) / charWidth_;
            endColumn = columnEnd > 0 ? columnEnd : maximumColumns_;
            firstRow = std::max((area.top - field.top - charHeight_) / charHeight_, 0);
            const int rowEnd = (area.bottom - field.top + charHeight_) / charHeight_;
            endRow = rowEnd > 0 ? rowEnd : maximumRows_;
        }
    }
    ColorManager& colors = ColorManager::Instance();
    const bool stale = updateMode_ == kModeStale;
    const bool monochrome = IsMonochromePrint(dc);
    HeldFont cellFont(dc);
    for (int r = firstRow; r < maximumRows_ && r < endRow && r < GetRowCount(); ++r) {
        const RowData* row = rows_[static_cast<size_t>(r)].get();
        if (!row)
            continue;
        const int length = static_cast<int>(row->text.size());
        const int last = std::min(endColumn, length);
        uint32_t previousStyle = 0;
        bool numeratorOpen = false;
        for (int c = firstColumn; c < maximumColumns_ && c < last; ++c) {
            const uint32_t cell = c < static_cast<int>(row->cells.size()) ? row->cells[static_cast<size_t>(c)] : 0;
            // A hidden link is not drawn at all, so the page background filled earlier shows in
            // its place.
            if (hideHyperlinks_ && (cell & kHyperlinkBit)) {
                numeratorOpen = false;
                continue;
            }
            int fore = kColorStaleFore;
            int back = kColorStaleBack;
            if (!stale) {
                // Foreground in bits 8 to 11, background in 12 to 15: 0x2100 is colour 1 on 2.
                // Equal values, as in a cell of 0, would be unreadable and take the defaults.
                fore = static_cast<int>((cell >> 8) & 0xF);
                back = static_cast<int>((cell >> 12) & 0xF);
                if (fore == back) {
                    fore = kColorPageDefaultFore;
                    back = kColorPageDefaultBack;
                }
            }
            if (monochrome) {
                fore = kColorMonochromePrintBlack;
                back = kColorMonochromePrintWhite;
            }
            // The two flags cancel out, so a change in a cell that is already reversed still
            // stands out, by showing it the normal way round.
            if (!dc.IsPrinting() && ((cell & kReverseBit) != 0) != ((cell & kChangeMark) != 0))
                std::swap(fore, back);
            colors.SetTextColor(dc, fore);
            colors.SetBkColor(dc, back);

            const uint32_t style = cell & kStyleMask;
            if (style != previousStyle) {
                cellFont.Select(GetFontName(), GetFontSize(), static_cast<int>(style), GetFontType());
                previousStyle = style;
            }
            const platform::TEXTMETRIC metrics = dc.GetTextMetrics();
            const RECT cellRect = GetCellRect(c, r);
            int x = cellRect.left;
            int y = cellRect.top;
            char ch = row->text[static_cast<size_t>(c)];
            const uint32_t next = c + 1 < static_cast<int>(row->cells.size()) ? row->cells[static_cast<size_t>(c) + 1] : 0;
            bool denominator = false;
            bool fraction = false;
            // A fraction takes two neighbouring cells: the first opens it, the second is set lower
            // and closes it. With characters 8 wide and 16 high the numerator moves 1 right, the
            // denominator 2 right and 5 down.
            if (numeratorOpen) {
                denominator = true;
                fraction = true;
                x += static_cast<int>(0.3 * metrics.tmAveCharWidth);
                y += static_cast<int>(0.35 * metrics.tmHeight);
            } else if (c + 1 < last && (cell & kFractionBit) && (next & kFractionBit)) {
                numeratorOpen = true;
                fraction = true;
                x += static_cast<int>(0.15 * metrics.tmAveCharWidth);
            }
            if (fraction)
                ch = MapFractionDigit(ch);
            const std::string one(1, ch);
            if (fraction) {
                // Held only for this one character; the cell's font is back before the next cell
                // is measured.
                HeldFont small(dc);
                small.Select(GetFontName(), static_cast<int>(0.75 * metrics.tmHeight), GetFontStyle(), GetFontType());
                // The opaque rectangle fills the whole cell even under a small, shifted digit, and
                // the clipping keeps the digit out of its neighbours.
                dc.ExtTextOut(x, y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &cellRect, one);
            } else {
                dc.ExtTextOut(x, y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &cellRect, one);
            }
            if (denominator) {
                // The stroke follows the denominator because that cell's opaque fill would wipe it
                // out. For cells 8 wide and the denominator in column 5 it runs from 38 up to 43,
                // across the border at 40.
                const platform::Pen old = dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, dc.GetTextColor()));
                const int top = GetTop() + r * charHeight_;
                dc.MoveTo((c - 1) * charWidth_ + GetLeft() + static_cast<int>(0.75 * metrics.tmAveCharWidth),
                          top + metrics.tmAscent);
                dc.LineTo((c + 1) * charWidth_ + GetLeft() - static_cast<int>(0.7 * metrics.tmAveCharWidth),
                          top - metrics.tmInternalLeading);
                dc.SelectPen(old);
                numeratorOpen = false;
            }
        }
    }
}

// Takes the link under the column, else the next one to the right, else the nearest to the left.
// With links at 10 to 14 and 30 to 33, column 20 gives the second. The run's end is exclusive.
bool PageField::FindHyperlink(int column, int row, Run& run) const {
    const RowData* line = GetRow(row);
    if (!line)
        return false;
    const auto& cells = line->cells;
    const int size = static_cast<int>(cells.size());
    auto linked = [&](int c) { return c >= 0 && c < size && (cells[static_cast<size_t>(c)] & kHyperlinkBit); };
    int at = -1;
    if (linked(column)) {
        at = column;
    } else {
        for (int c = std::max(column, 0); c < size && at < 0; ++c)
            if (linked(c))
                at = c;
        for (int c = std::min(column, size - 1); c >= 0 && at < 0; --c)
            if (linked(c))
                at = c;
    }
    if (at < 0)
        return false;
    run.start = at;
    while (linked(run.start - 1))
        --run.start;
    run.end = at;
    while (linked(run.end))
        ++run.end;
    // Cells can outnumber characters, so the start is held within the text; substr cuts the length
    // itself.
    const size_t from = std::min(static_cast<size_t>(run.start), line->text.size());
    run.text = line->text.substr(from, static_cast<size_t>(run.end - run.start));
    return true;
}

void PageField::OnMouseMove(DC& dc, POINT point) {
    // Points left of or above the page count as column or row 0, so a hit here does not prove that
    // the point is inside.
    const int col = charWidth_ > 0 ? std::max((point.x - GetLeft()) / charWidth_, 0) : 0;
    const int row = charHeight_ > 0 ? std::max((point.y - GetTop()) / charHeight_, 0) : 0;
    RECT hot;
    Run run;
    // While the field is highlighted the area under the pointer is only shown inverted; a call
    // without the highlight carries out the action.
    const bool pressEnded = !IsHighlighted();
    // The column test leaves the button strip to the branch below, since FindHyperlink would
    // accept a link anywhere in the row.
    if (col < maximumColumns_ && GetRow(row) && FindHyperlink(col, row, run)) {
        // When links are hidden or the run passes the last column, the whole row serves as the hot
        // area.
        const bool wholeRow = hideHyperlinks_ || run.end > maximumColumns_;
        const RECT first = GetCellRect(wholeRow ? 0 : run.start, row);
        const RECT last = GetCellRect((wholeRow ? maximumColumns_ : run.end) - 1, row);
        hot = RECT{first.left, first.top, last.right, last.bottom};
        if (pressEnded && !run.text.empty() && GetRect().Contains(point))
            TakeHyperlink(run.text);
    } else if (scrollButtonsEnabled_) {
        const std::array<std::pair<const RECT*, int>, 4> buttons = {
            {{&pageDownRect_, maximumRows_}, {&pageUpRect_, -maximumRows_}, {&lineDownRect_, 1}, {&lineUpRect_, -1}}};
        for (const auto& [rect, count] : buttons) {
            if (rect->Contains(point)) {
                hot = *rect;
                if (pressEnded)
                    ScrollRows(count);
                break;
            }
        }
    }
    if (!pressEnded) {
        // Inverting twice restores the pixels, so the old area is undone before the new one is
        // shown, and an unchanged area is left alone.
        if (hot != pressRect_) {
            if (!pressRect_.IsEmpty())
                dc.InvertRect(pressRect_);
            pressRect_ = hot;
            if (!pressRect_.IsEmpty())
                dc.InvertRect(pressRect_);
        }
    } else {
        // After a page scroll ClearRows has already emptied pressRect_ through Invalidate, so
        // nothing is inverted on a page that will be repainted.
        if (!pressRect_.IsEmpty())
            dc.InvertRect(pressRect_);
        pressRect_ = RECT{};
    }
}

// Uses the same path as a mouse move, with the cursor's present position, so the inverted area
// follows the highlight state even when the mouse rests.
void PageField::PaintHighlight(DC& dc) {
    OnMouseMove(dc, CursorLogicalPoint());
}

} // namespace TheTovrik
