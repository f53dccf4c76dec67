#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/NativeControl.h"

#include <functional>
#include <string>
#include <vector>

namespace TheTovrik::platform {

class DC;
class GridDelegate;
class GridSelection;
class GridTable;
class GridViewParts;

// How a cell of a grid view is drawn.
enum class GridCellStyle { Text, CheckBox, Button, Progress, OwnerDrawn };

// What one cell of a grid view shows. Alignment takes the DT_ flags of DC.h.
struct GridCellLook {
    std::string text;
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    COLORREF highlightTextColor = 0xFFFFFF;
    COLORREF highlightBackColor = 0x800000;
    // Null: the view's font.
    Font font;
    UINT alignment = 0;
    GridCellStyle style = GridCellStyle::Text;
    bool checked = false;
    // Progress cells: 0 to 100.
    int percent = 0;
};

// Parts of a grid view that the mouse can hit.
enum GridSection : int {
    kGridSectionNone = -1,
    kGridSectionCells = 0,
    kGridSectionTopHeading = 1,
    kGridSectionSideHeading = 2,
    kGridSectionCorner = 3,
};

// The rectangles of a grid view's parts, in its client coordinates.
struct GridLayout {
    RECT cells;
    RECT topHeading;
    RECT sideHeading;
    RECT corner;
    RECT vScroll;
    RECT hScroll;
    RECT tabs;
};

// A table of cells on the toolkit's item view: headings, grid lines, scrolling, the mouse wheel,
// sizing of columns, rows and headings, in-place editing, keyboard navigation, selection, tool tips
// and a drop target come from the toolkit. The owner supplies the cells through the model
// operations and hears the user through the notification operations, all in view coordinates
// (rows and columns as shown, headings -1). GUI thread only.
class GridView : public NativeControl {
public:
    GridView();
    ~GridView() override;

    bool CreateGridView(Window* parent, const RECT& rect, int controlId);

    // The rows, columns or their sizes changed: the view asks the model again.
    void ResetView();
    void RefreshAll();
    void RefreshCell(int col, int row);
    // Cells whose content changed, x the column and y the row, in any order and with repeats:
    // each block of neighbouring cells repaints as one rectangle, the lines between them included.
    void RefreshCells(std::vector<POINT>& cells);
    void RefreshRow(int row);
    void SetHeadingSizes(int topHeight, int sideWidth);
    void SetViewFont(const Font& font);
    // The colour of the area without cells.
    void SetViewBackground(COLORREF color);
    // Moves the current cell without asking the owner, and scrolls it into sight.
    void SetCurrentCell(int col, int row);
    // No current cell; in single selection the selected cell goes with it.
    void ClearCurrentCell();
    int GetFirstVisibleRow() const;
    int GetFirstVisibleCol() const;
    // The rows that fit the cell area from the first visible one.
    int GetVisibleRowCount() const;
    void SetMultiSelect(bool cells, bool rows);
    void SelectRange(int startCol, int startRow, int endCol, int endRow);
    // -1 removes it.
    void SetSortIndicator(int col, bool ascending);
    void SetColumnsMovable(bool movable);
    void SetPopupMenu(std::vector<std::pair<int, std::string>> items);
    GridLayout GetLayout() const;
    // The section hit and the cell, in client coordinates of the view.
    int HitTest(POINT point, int* col, int* row, RECT* cellRect) const;
    RECT GetCellRect(int col, int row) const;

    // In-place editing of a cell; false when the owner refused it.
    bool EditCell(int col, int row);
    bool IsEditorOpen() const;
    std::string GetEditorText() const;
    // Closes the editor without asking the owner (the owner has decided).
    void CloseEditor();
    // Starts the toolkit's drag of a text once the mouse moves with the button held.
    void PrepareTextDrag(const std::string& text);

    // The user's actions, delivered as the toolkit's own input events (tests, scripted input).
    void ClickCell(int col, int row, bool right = false);
    void DoubleClickCell(int col, int row);
    void ClickTopHeading(int col, bool right = false);
    void DoubleClickTopHeading(int col);
    void ClickSideHeading(int row, bool right = false);
    void DoubleClickSideHeading(int row);
    void ClickCorner(bool right = false);
    void DoubleClickCorner();
    void MoveMouseOverCell(int col, int row);
    // Presses the button on one cell and releases it on another.
    void DragAcrossCells(int fromCol, int fromRow, int toCol, int toRow);
    void HoverCell(int col, int row);
    void PressKey(UINT key);
    void TypeText(const std::string& text);
    void TurnWheel(int notches);
    void DragColumnBorder(int col, int dx);
    void DragRowBorder(int row, int dy);
    void DragTopHeadingEdge(int dy);
    void DragSideHeadingEdge(int dx);
    void DragColumnHeading(int fromCol, int toCol);
    void DragVerticalScrollBar(int value);
    void DragHorizontalScrollBar(int value);
    // A drag of text entering the view, moving to the cell and dropped there.
    void DropText(int col, int row, const std::string& text);
    void FocusView();
    // Answers the popup menu with an item id (0 closes it) instead of showing it (tests).
    using MenuAnswer = std::function<int(const std::vector<std::pair<int, std::string>>&)>;
    static void SetMenuAnswer(MenuAnswer answer);

    // The model.
    virtual int ViewRowCount() const = 0;
    virtual int ViewColCount() const = 0;
    // row -1 is the top heading, col -1 the side heading.
    virtual void ViewCell(int col, int row, GridCellLook& look) = 0;
    virtual int ViewColWidth(int col) const = 0;
    virtual int ViewRowHeight(int row) const = 0;
    virtual void DrawViewCell(DC&, const RECT&, int, int) {}
    // True when the owner drew the focus frame of the current cell.
    virtual bool DrawViewFocus(DC&, const RECT&) { return false; }

protected:
    // Button messages (WM_LBUTTONDOWN and the others) in a section; true swallows them.
    virtual bool OnViewButton(UINT, int, int, int, const RECT&, POINT) { return false; }
    virtual void OnViewMouseMove(int, int, POINT, UINT) {}
    // Key down in the cell area; true swallows it. The key may be changed.
    virtual bool OnViewKeyDown(UINT*) { return false; }
    virtual void OnViewChar(UINT*) {}
    // The user moves the current cell; false refuses.
    virtual bool OnViewCanMove(int, int, int, int) { return true; }
    virtual void OnViewCurrentMoved(int, int) {}
    // The current cell's move scrolls the view; false keeps the old position.
    virtual bool OnViewCanScroll(int, int, int, int) { return true; }
    virtual void OnViewScrolled(int, int, int, int) {}
    // A move asked for rows beyond the last one.
    virtual void OnViewPastEnd(int, int) {}
    virtual bool OnViewCanSizeColumn(int) { return true; }
    // finished is false while the border moves; the size may be changed.
    virtual void OnViewColumnSizing(int, int*, bool) {}
    virtual bool OnViewCanSizeRow(int) { return true; }
    virtual void OnViewRowSizing(int, int*, bool) {}
    virtual bool OnViewCanSizeHeading(bool) { return true; }
    virtual void OnViewHeadingSizing(bool, int*, bool) {}
    virtual bool OnViewCanDragColumn(int) { return true; }
    virtual bool OnViewCanMoveColumn(int, int) { return true; }
    // The user dragged a column heading from one place to another. The heading goes back: the
    // owner shows the columns in its new order.
    virtual void OnViewColumnMoved(int, int) {}
    // The user's selection changed: the range that bounds it.
    virtual void OnViewSelected(int, int, int, int) {}
    virtual bool OnViewEditStarting(int, int) { return true; }
    virtual void OnViewEditorKeyDown(UINT*) {}
    // A character typed into the editor; false rejects it.
    virtual bool OnViewEditKey(int, int, UINT*) { return true; }
    // false keeps the editor open.
    virtual bool OnViewEditFinished(int, int, const std::string&, bool) { return true; }
    // true: editing goes on in the new cell.
    virtual bool OnViewEditMoveOn(int, int, int*, int*) { return false; }
    virtual bool OnViewMenuStarting(int, int, int) { return true; }
    virtual void OnViewMenuItem(int, int, int, int) {}
    // true shows the text as the tool tip.
    virtual bool OnViewHint(int, int, int, std::string*) { return false; }
    virtual bool OnViewScrollHint(bool, int, std::string*) { return false; }
    virtual void OnViewLayout(GridLayout&) {}
    // Drop target: the drop effect (0 none, 1 copy); a drop with an effect takes the text.
    virtual int OnViewDragEnter(const std::string*) { return 1; }
    virtual int OnViewDragOver(const std::string*, int, int) { return 1; }
    virtual int OnViewDrop(const std::string*, int, int) { return 1; }

    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    friend class GridDelegate;
    friend class GridSelection;
    friend class GridTable;
    friend class GridViewParts;
    // Owned by the toolkit's table, which may outlive the view by a turn of the loop.
    GridViewParts* parts_ = nullptr;
};

} // namespace TheTovrik::platform
