/*
 * Draws the visible fields of a view into a grid of character cells, one cell standing for 8 by 16
 * screen units. RenderViewAsText goes over the field list twice: texts first, while the canvas
 * protects what is written, then lines with overwriting switched off. The line pass relies on the
 * protection left by the text pass, so the two cannot be swapped.
 */
#include "dialogs/ViewText.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "views/BaseImageView.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// One character cell of the text form, in screen units.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

int Column(int x) {
    return x / kCellWidth;
}

int Row(int y) {
    return y / kCellHeight;
}

// Rounds to the nearest cell but never below one, so that a narrow field keeps a place: 20 units
// give (20 + 4) / 8 = 3 columns, 3 units give max(1, 0) = 1.
int Columns(int width) {
    return std::max(1, (width + kCellWidth / 2) / kCellWidth);
}

int Rows(int height) {
    return std::max(1, (height + kCellHeight / 2) / kCellHeight);
}

bool IsLine(const BaseField& field) {
    return field.GetType() == FT_HORZLINE || field.GetType() == FT_VERTLINE;
}

void DrawFieldText(TextCanvas& canvas, const BaseField& field) {
    const platform::RECT& r = field.GetRect();
    // A caption's title takes the whole rectangle. For other fields the title is cut to the
    // field's width, and what is left of it holds the value.
    const int titleWidth = field.GetType() == FT_CAPTION ? r.Width() : std::clamp(field.GetTitleWidth(), 0, r.Width());
    if (titleWidth > 0 && !field.GetTitle().empty()) {
        canvas.DrawText(Column(r.left), Row(r.top), Columns(titleWidth), Rows(r.Height()), field.GetTitle().c_str(),
                        field.GetType() == FT_CAPTION ? field.GetTitleJustify() : 1, 0);
    }
    if (field.GetType() == FT_CAPTION)
        return;
    const std::string text = field.GetText();
    if (text.empty() || titleWidth >= r.Width())
        return;
    canvas.DrawText(Column(r.left + titleWidth), Row(r.top), Columns(r.Width() - titleWidth), Rows(r.Height()),
                    text.c_str(), field.GetJustify(), 0);
}

} // namespace

std::unique_ptr<TextCanvas> RenderViewAsText(const BaseImageView& view) {
    const FieldList* fields = view.GetImageFields();
    if (!fields || fields->GetFieldCount() == 0)
        return nullptr;
    const platform::SIZE size = view.GetImageSize();
    // The spare column and row take fields that round past the edge: an image 19 units wide gives
    // 2 columns, but a field at x = 16 already starts in the third.
    auto canvas = std::make_unique<TextCanvas>(Columns(size.cx) + 1, Rows(size.cy) + 1);
    const int count = fields->GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const BaseField* field = fields->GetFieldAt(i);
        if (field && field->IsVisible() && !IsLine(*field))
            DrawFieldText(*canvas, *field);
    }
    // Lines never replace text: a horizontal line meeting text gets a row of its own, and a
    // vertical bar is not protected, so a row holding only bars is dropped.
    canvas->overwriteProtected = false;
    for (int i = 0; i < count; ++i) {
        const BaseField* field = fields->GetFieldAt(i);
        if (!field || !field->IsVisible() || !IsLine(*field))
            continue;
        const platform::RECT& r = field->GetRect();
        if (field->GetType() == FT_HORZLINE) {
            // Protected dashes count as content for RemoveBlankRows, so a row holding only a
            // horizontal line survives.
            canvas->protectWritten = true;
            canvas->DrawLine(Column(r.left), Row(r.top + r.Height() / 2), Columns(r.Width()), '-', 0);
        } else {
            canvas->protectWritten = false;
            canvas->FillRect(Column(r.left + r.Width() / 2), Row(r.top), 1, Rows(r.Height()), '|', 0);
        }
    }
    canvas->RemoveBlankRows();
    return canvas;
}

} // namespace TheTovrik
