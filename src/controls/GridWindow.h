/*
 * Declares the overrides through which a platform grid view asks for counts, sizes, cell looks and
 * drawing, and reports keys, mouse moves, sizing, dragging, editing and selection. Cells arrive in
 * view coordinates, and two private converters turn these into the grid's own column and row
 * numbers. The object holds no cell data, only a reference to the grid it speaks for.
 */
#pragma once

#include "platform/gui/GridView.h"

namespace TheTovrik {

class CUGCtrl;

// The window of a grid on the platform's grid view: shows the grid's visible rows and shown
// columns through their cell types, and turns the user's actions into the grid's notifications.
class GridWindow : public platform::GridView {
public:
    // The grid is neither owned nor copied, and the reference can't be pointed elsewhere later, so
    // the grid must outlive its window.
    explicit GridWindow(CUGCtrl& grid) : grid_(grid) {}
    ~GridWindow() override;

    int ViewRowCount() const override;
    int ViewColCount() const override;
    void ViewCell(int col, int row, platform::GridCellLook& look) override;
    int ViewColWidth(int col) const override;
    int ViewRowHeight(int row) const override;
    void DrawViewCell(platform::DC& dc, const platform::RECT& rect, int col, int row) override;
    bool DrawViewFocus(platform::DC& dc, const platform::RECT& rect) override;

protected:
    bool OnViewButton(platform::UINT message, int section, int col, int row, const platform::RECT& rect,
                      platform::POINT point) override;
    void OnViewMouseMove(int col, int row, platform::POINT point, platform::UINT flags) override;
    // The key comes by pointer, so an override can change it as well as answer with the result.
    bool OnViewKeyDown(platform::UINT* key) override;
    void OnViewChar(platform::UINT* key) override;
    bool OnViewCanMove(int oldCol, int oldRow, int newCol, int newRow) override;
    void OnViewCurrentMoved(int col, int row) override;
    bool OnViewCanScroll(int oldLeft, int newLeft, int oldTop, int newTop) override;
    void OnViewScrolled(int oldLeft, int newLeft, int oldTop, int newTop) override;
    void OnViewPastEnd(int rows, int past) override;
    bool OnViewCanSizeColumn(int col) override;
    // The width comes by pointer so that a handler can write another one back; the same holds for
    // the row height and the heading size below.
    void OnViewColumnSizing(int col, int* width, bool finished) override;
    bool OnViewCanSizeRow(int row) override;
    void OnViewRowSizing(int row, int* height, bool finished) override;
    bool OnViewCanSizeHeading(bool top) override;
    void OnViewHeadingSizing(bool top, int* size, bool finished) override;
    bool OnViewCanDragColumn(int col) override;
    bool OnViewCanMoveColumn(int from, int to) override;
    void OnViewColumnMoved(int from, int to) override;
    void OnViewSelected(int left, int top, int right, int bottom) override;
    bool OnViewEditStarting(int col, int row) override;
    void OnViewEditorKeyDown(platform::UINT* key) override;
    bool OnViewEditKey(int col, int row, platform::UINT* key) override;
    bool OnViewEditFinished(int col, int row, const std::string& text, bool cancelled) override;
    // The target cell is passed by pointer and can be replaced here; like the cell being left, it
    // is in view coordinates.
    bool OnViewEditMoveOn(int col, int row, int* newCol, int* newRow) override;
    bool OnViewMenuStarting(int col, int row, int section) override;
    void OnViewMenuItem(int col, int row, int section, int item) override;
    bool OnViewHint(int col, int row, int section, std::string* text) override;
    bool OnViewScrollHint(bool vertical, int index, std::string* text) override;
    void OnViewLayout(platform::GridLayout& layout) override;
    int OnViewDragEnter(const std::string* text) override;
    int OnViewDragOver(const std::string* text, int col, int row) override;
    int OnViewDrop(const std::string* text, int col, int row) override;
    void OnSetFocus(platform::Window* previous) override;
    void OnKillFocus(platform::Window* next) override;

private:
    // Grid coordinates of view coordinates; headings (-1) stay -1.
    int GridCol(int viewCol) const;
    // Takes an int but returns a long, so keep the result in a long instead of narrowing it to a
    // view row.
    long GridRow(int viewRow) const;

    CUGCtrl& grid_;
};

} // namespace TheTovrik
