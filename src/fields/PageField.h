#pragma once

#include "fields/BinaryField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

struct PageLine;

// One line of a page: its characters and one attribute word per column.
struct RowData {
    std::string text;
    std::vector<uint32_t> cells;
    // Set when the line is created or written; cleared once the line was sent.
    bool changed = false;
};

// A page of text kept live by the server (31): Maximum Rows lines of Maximum Columns character
// cells, each with its own style, colours and flags. A changed word shows reversed for the Reset
// Time; a pressed hyperlink run goes back to the server as the custom text, and four scroll
// buttons at the right edge ask for other lines. The page block from the server is the binary
// value. GUI thread only.
class PageField : public BinaryField {
public:
    static constexpr int kMaxRows = 40;
    static constexpr int kMaxColumns = 132;
    static constexpr int kDefaultBufferedRows = 200;
    // The change-mark time must fit bits 24-30 of a cell.
    static constexpr int kMaxResetTime = 127;

    // Cell attribute word.
    static constexpr uint32_t kStyleMask = 0xFF;
    static constexpr uint32_t kFractionBit = 0x10;
    static constexpr uint32_t kHyperlinkBit = 0x20;
    static constexpr uint32_t kReverseBit = 0x40;
    static constexpr uint32_t kServerBits = 0xFFFF;
    static constexpr uint32_t kMarkTimeMask = 0x7F000000;
    static constexpr int kMarkTimeShift = 24;
    static constexpr uint32_t kChangeMark = 0x80000000;
    static constexpr uint32_t kMarkBits = kChangeMark | kMarkTimeMask;

    // Update modes.
    static constexpr int32_t kModeNormal = 0;
    static constexpr int32_t kModeRefresh = 1;
    static constexpr int32_t kModeStale = 2;

    // Colour-table entries.
    static constexpr int kColorPageDefaultFore = 0;
    static constexpr int kColorPageDefaultBack = 1;
    static constexpr int kColorStaleFore = 23;
    static constexpr int kColorStaleBack = 24;
    static constexpr int kColorScrollBar = 25;

    PageField(int32_t id, FieldList* list);
    ~PageField() override;

    void OnTimer() override;
    std::unique_ptr<BaseField> Clone() const override;
    bool SetRect(int left, int top, int width, int height) override;
    bool SetWidth(int width) override;
    bool SetHeight(int height) override;
    bool SetResetTime(int ticks) override;
    bool SetBinaryValue(const uint8_t* bytes, int length) override;
    void FormatText() override;
    void Invalidate() override;
    void OnMouseMove(platform::DC& dc, platform::POINT point) override;
    void Click() override {}
    void AcceptWidgetValue(platform::Window*) override {}
    void Paint(platform::DC& dc) override;
    void PaintValue(platform::DC& dc) override;
    void PaintHighlight(platform::DC& dc) override;

    virtual void SetMaximumColumns(int columns);
    virtual void SetScrollButtonsEnabled(bool enabled);
    void SetMaximumRows(int rows);
    void SetBufferedRows(int rows) { bufferedRows_ = rows; }
    void SetWordWrapEnabled(bool enabled);
    void SetHideHyperlinks(bool hide) { hideHyperlinks_ = hide; }
    int GetMaximumRows() const { return maximumRows_; }
    int GetMaximumColumns() const { return maximumColumns_; }
    int GetBufferedRows() const { return bufferedRows_; }
    bool GetScrollButtonsEnabled() const { return scrollButtonsEnabled_; }
    bool GetWordWrapEnabled() const { return wordWrapEnabled_; }
    bool GetHideHyperlinks() const { return hideHyperlinks_; }
    int32_t GetUpdateMode() const { return updateMode_; }
    int32_t GetScrollRequest() const { return scrollRequest_; }
    int32_t GetDeletedRow() const { return deletedRow_; }
    const std::string& GetCustomText() const { return customText_; }
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    // Null for an empty slot or an index outside the table.
    RowData* GetRow(int index) const;

    // Null counts as no text and changes nothing.
    bool SetCustomText(const char* text);
    void TakeHyperlink(const std::string& text);
    void ScrollRows(int count);
    void SetUpdateMode(int32_t mode);
    void ClearRows();
    bool DeleteRow(int index);
    bool InsertRow(std::unique_ptr<RowData> row, int index);
    // One attribute per character of the text.
    bool CreateRow(const std::string& text, const uint32_t* attributes, int index);
    bool UpdateRowText(const std::string& text, const uint32_t* attributes, int start, int index);
    bool SetRowsFromText(const std::string& text, const uint32_t* attributes);

    // The lines of a block from the server: written over the page, or inserted before the rows
    // they name. Rows outside the table are skipped.
    void ApplyLines(const std::vector<PageLine>& lines, bool insert);

    // The cell's rectangle in logical units.
    platform::RECT GetCellRect(int column, int row) const;

protected:
    PageField(const PageField& other);

private:
    struct Run {
        int start = 0;
        int end = 0;
        std::string text;
    };

    void LayoutPage(platform::DC& dc);
    void PaintScrollButtons(platform::DC& dc);
    void PaintRows(platform::DC& dc);
    bool FindHyperlink(int column, int row, Run& run) const;
    void RepaintCells(int row, int first, int last);
    void MarkChangedWords(int rowIndex, const std::string& oldText, const std::string& newText,
                          const uint32_t* attributes, int start, int end);
    // Counts the marks down by the ticks elapsed since the timer started; the smallest time left
    // below the reset time, or the reset time.
    int RebaseMarks();
    int ButtonWidth() const;

    std::vector<std::unique_ptr<RowData>> rows_;
    int32_t deletedRow_ = -1;
    std::string customText_;
    int maximumRows_ = kMaxRows;
    int maximumColumns_ = kMaxColumns;
    int bufferedRows_ = kDefaultBufferedRows;
    bool scrollButtonsEnabled_ = true;
    bool wordWrapEnabled_ = false;
    bool hideHyperlinks_ = false;
    int32_t scrollRequest_ = 0;
    int32_t updateMode_ = kModeNormal;
    int charWidth_ = 7;
    int charHeight_ = 12;
    platform::RECT pressRect_;
    platform::RECT pageUpRect_;
    platform::RECT pageDownRect_;
    platform::RECT lineUpRect_;
    platform::RECT lineDownRect_;
    bool layoutNeeded_ = true;
};

} // namespace TheTovrik
