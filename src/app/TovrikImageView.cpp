#include "app/TovrikImageView.h"

#include "controls/GridField.h"
#include "dialogs/TextCanvas.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

constexpr uint8_t kTitleAttribute = 1;
constexpr uint8_t kManualAttribute = 4;

struct Cells {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

int Columns(double units) {
    return static_cast<int>(units / TovrikImageView::kTextColumnWidth);
}

Cells CellsOf(const BaseField& field) {
    const platform::RECT& rect = field.GetRect();
    return Cells{Columns(rect.left), (rect.top + TovrikImageView::kTextRowHeight - 1) / TovrikImageView::kTextRowHeight,
                 Columns(rect.right - rect.left), (rect.bottom - rect.top) / TovrikImageView::kTextRowHeight};
}

// The lines of a multi-line value: the first starts at the second character; text after the
// last line feed is not a line.
std::vector<std::string> ValueLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 1;
    for (size_t end = text.find('\n', start); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void DrawLines(TextCanvas& canvas, const Cells& cells, const std::vector<std::string>& lines, int firstRow,
               int step, size_t maxLines) {
    int row = cells.y + firstRow;
    for (size_t i = 0; i < lines.size() && i < maxLines; ++i, row += step) {
        if (row + step > cells.y + cells.h)
            break;
        canvas.DrawText(cells.x, row, cells.w, step, lines[i].c_str(), -1, 0);
    }
}

void DrawValue(TextCanvas& canvas, BaseField& field, Cells cells) {
    const int32_t state = field.GetState();
    const uint8_t attribute = field.GetManual() != BaseField::kManualNone ? kManualAttribute : 0;
    const std::string text = state == BaseField::kStateError            ? "Error"
                             : state == BaseField::kStateNotAvailable ? "N/A"
                                                                        : field.GetText();
    const int32_t type = field.GetType();
    if (type == FT_GRIDCONTROL) {
        auto& grid = static_cast<GridField&>(field);
        const int rowHeight = std::max(1, (grid.GetDefRowHeight() + TovrikImageView::kTextRowHeight - 1) /
                                              TovrikImageView::kTextRowHeight);
        DrawLines(canvas, cells, ValueLines(text), rowHeight, rowHeight, static_cast<size_t>(grid.GetNumberRows()) + 1);
        return;
    }
    if (type == FT_TREECTRL) {
        DrawLines(canvas, cells, ValueLines(text), 1, 1, SIZE_MAX);
        return;
    }
    canvas.DrawText(cells.x, cells.y, cells.w, cells.h, text.c_str(), field.GetJustify(), attribute);
}

} // namespace

std::unique_ptr<TextCanvas> TovrikImageView::RenderAsText() {
    FieldList* fields = GetImageFields();
    if (!fields)
        return nullptr;
    const platform::SIZE extent = fields->GetExtent();
    const int columns = static_cast<int>((extent.cx + kTextColumnWidth - 1) / kTextColumnWidth);
    const int rows = (extent.cy + kTextRowHeight - 1) / kTextRowHeight;
    if (columns <= 0 || rows <= 0)
        return nullptr;
    auto canvas = std::make_unique<TextCanvas>(columns, rows);
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        BaseField& field = *fields->GetFieldAt(i);
        const int32_t type = field.GetType();
        if (!field.IsVisible() || type == FT_HORZLINE || type == FT_VERTLINE)
            continue;
        Cells cells = CellsOf(field);
        if (type == FT_CAPTION) {
            canvas->DrawText(cells.x, cells.y, cells.w, cells.h, field.GetTitle().c_str(), field.GetJustify(),
                             kTitleAttribute);
            continue;
        }
        const int titleColumns = Columns(field.GetTitleWidth());
        if (titleColumns > 0) {
            canvas->DrawText(cells.x, cells.y, titleColumns, cells.h, field.GetTitle().c_str(), 1, kTitleAttribute);
            cells.x += titleColumns;
            cells.w -= titleColumns;
        }
        if (field.GetState() != BaseField::kStateBlank)
            DrawValue(*canvas, field, cells);
    }
    // Lines go round the texts.
    canvas->overwriteProtected = false;
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        BaseField& field = *fields->GetFieldAt(i);
        if (!field.IsVisible())
            continue;
        const Cells cells = CellsOf(field);
        if (field.GetType() == FT_HORZLINE) {
            canvas->protectWritten = true;
            canvas->DrawLine(cells.x, cells.y + cells.h / 2, cells.w, '-', 0);
        } else if (field.GetType() == FT_VERTLINE) {
            canvas->protectWritten = false;
            canvas->FillRect(cells.x + cells.w / 2, cells.y, 1, cells.h, '|', 0);
        }
    }
    canvas->RemoveBlankRows();
    return canvas;
}

} // namespace TheTovrik
