/*
 * Covers two things a grid does on screen: showing a cell's tip and repainting refreshed cells.
 * Small grid subclasses supply the cells through the View overrides. The tip test hovers over a
 * cell and reads the text Qt holds for its tooltip, while the repaint test watches the paint
 * events of the viewport and compares their region with the cells that were asked for.
 */
#include "platform/gui/GridView.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QToolTip>

#include <string>
#include <vector>

namespace TheTovrik::platform {
namespace {

// Two by two cells whose tips say whatever the test puts in tip.
class TipGrid : public GridView {
public:
    int ViewRowCount() const override { return 2; }
    int ViewColCount() const override { return 2; }
    void ViewCell(int col, int row, GridCellLook& look) override {
        look.text = std::to_string(col) + std::to_string(row);
    }
    int ViewColWidth(int) const override { return 60; }
    int ViewRowHeight(int) const override { return 20; }

    std::string tip;

protected:
    // Answers for whatever cell is asked about, so the test sets tip first and then hovers.
    bool OnViewHint(int, int, int, std::string* text) override {
        *text = tip;
        return true;
    }
};

TEST(GridViewTest, CellTipsShowTheirTextAsPlainText) {
    Window parent;
    parent.Create(nullptr, RECT{0, 0, 300, 200}, "tips");
    TipGrid grid;
    ASSERT_TRUE(grid.CreateGridView(&parent, RECT{0, 0, 200, 100}, 3));
    // Qt tooltips can read their text as rich text, so markup characters must arrive escaped and a
    // line break must arrive as a br tag.
    const struct {
        std::string tip;
        QString shown;
    } cases[] = {
        {"<b>Bund</b> & Gilt", QStringLiteral("&lt;b&gt;Bund&lt;/b&gt; &amp; Gilt")},
        {"Bid 101,\nAsk 102", QStringLiteral("Bid 101,<br>")},
    };
    for (const auto& c : cases) {
        grid.tip = c.tip;
        grid.HoverCell(1, 1);
        const QString text = QToolTip::text();
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        // Only a bold tag taken over from the cell's text would match here; the br tag of a line
        // break does not.
        EXPECT_FALSE(text.contains(QStringLiteral("<b>"))) << text.toStdString();
        QToolTip::hideText();
    }
}

// Ten by ten cells of 60 x 20 with their view at hand.
class BlockGrid : public GridView {
public:
    int ViewRowCount() const override { return 10; }
    int ViewColCount() const override { return 10; }
    void ViewCell(int col, int row, GridCellLook& look) override { look.text = std::to_string(col * row); }
    int ViewColWidth(int) const override { return 60; }
    int ViewRowHeight(int) const override { return 20; }
    // A scroll area paints its content on the viewport, so that is the widget to watch. Call this
    // only once the grid has been created.
    QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(GetControl())->viewport(); }
};

// Notes the region of each paint of the widget it watches.
class PaintRegions : public QObject {
public:
    // Qt drops an event filter when the filtering object is destroyed, so each watcher ends with
    // its own case.
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
    QRegion painted;
};

TEST(GridViewTest, RefreshedCellsRepaintAsBlocksOfNeighbours) {
    Window parent;
    parent.Create(nullptr, RECT{0, 0, 700, 300}, "blocks");
    BlockGrid grid;
    ASSERT_TRUE(grid.CreateGridView(&parent, RECT{0, 0, 680, 280}, 3));
    // Gets the first full paint out of the way, which would otherwise count as a repaint of every
    // cell in the first case.
    QApplication::processEvents();
    // A cell's rectangle in the viewport, where its paints land.
    const auto cellRect = [&](int col, int row) {
        const RECT rect = grid.GetCellRect(col, row);
        // The grid gives cell rectangles in the coordinates of the viewport's parent, while paint
        // regions are in those of the viewport itself.
        const QPoint origin = grid.Viewport()->mapFrom(grid.Viewport()->parentWidget(), QPoint(rect.left, rect.top));
        return QRect(origin, QSize(rect.right - rect.left, rect.bottom - rect.top));
    };
    // Here blocks is the largest number of rectangles the repaint may consist of. Rows 4 and 5
    // both refresh columns 0 to 2, so they stack into one block. Rows 6 and 7 refresh columns 0 to
    // 1 and 0 to 2; these runs differ in length, so they stay two blocks and cell 2,6 is left
    // alone.
    const struct {
        const char* what;
        std::vector<POINT> cells;
        int blocks;
        std::vector<POINT> untouched;
    } cases[] = {
        {"one cell", {{2, 3}}, 1, {{1, 3}, {3, 3}, {2, 2}, {2, 4}}},
        {"two whole runs, out of order and repeated",
         {{1, 5}, {0, 4}, {1, 4}, {0, 5}, {1, 4}, {2, 4}, {2, 5}},
         1,
         {{3, 4}, {3, 5}, {0, 3}, {0, 6}}},
        {"rows apart", {{0, 1}, {1, 1}, {0, 3}, {1, 3}}, 2, {{0, 2}, {2, 3}, {2, 1}}},
        {"a gap in a row", {{0, 8}, {2, 8}}, 2, {{1, 8}}},
        {"a longer run below", {{0, 6}, {1, 6}, {0, 7}, {1, 7}, {2, 7}}, 2, {{2, 6}, {3, 7}}},
    };
    for (const auto& c : cases) {
        PaintRegions regions(grid.Viewport());
        // The refresh gets a copy, which leaves the case's own list as written for the checks
        // below.
        std::vector<POINT> cells = c.cells;
        grid.RefreshCells(cells);
        QApplication::processEvents();
        for (const POINT& cell : c.cells)
            EXPECT_TRUE(regions.painted.contains(cellRect(cell.x, cell.y))) << c.what << ": " << cell.x << "," << cell.y;
        // The cell is shrunk by a pixel on each side, so a neighbour's repaint that just touches
        // its edge is not held against it.
        for (const POINT& cell : c.untouched)
            EXPECT_FALSE(regions.painted.intersects(cellRect(cell.x, cell.y).adjusted(1, 1, -1, -1)))
                << c.what << ": " << cell.x << "," << cell.y;
        // Fewer rectangles are fine, more mean that neighbours were not joined.
        EXPECT_LE(regions.painted.rectCount(), c.blocks) << c.what;
    }
}

} // namespace
} // namespace TheTovrik::platform
