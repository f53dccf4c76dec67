#include "platform/gui/GridView.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <QToolTip>

#include <string>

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
        EXPECT_FALSE(text.contains(QStringLiteral("<b>"))) << text.toStdString();
        QToolTip::hideText();
    }
}

} // namespace
} // namespace TheTovrik::platform
