/*
 * Checks that the application's style puts off reading the overflow pictures of tool bars, and
 * that they equal those of the style it wraps once they are used. The tests render both icons to
 * images and compare them. Only the plug-in test runs in a process of its own.
 */
#include "platform/gui/DeferredIconStyle.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>

namespace TheTovrik::platform {
namespace {

const QStyle& BaseStyle() {
    // The cast is unchecked, so the application style has to be a QProxyStyle.
    return *static_cast<const QProxyStyle*>(QApplication::style())->baseStyle();
}

QImage Picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    // The fixed ratio of 1.0 keeps the screen's scaling out of the comparison.
    return icon.pixmap(QSize(16, 16), 1.0, mode).toImage();
}

TEST(DeferredIconStyleTest, TheApplicationDrawsWithIt) {
    EXPECT_NE(dynamic_cast<DeferredIconStyle*>(QApplication::style()), nullptr);
}

// Made hidden with every tool bar, the overflow button reads no picture, so no image format
// plug-in is loaded for it. Run in a process of its own, where no picture was read before.
TEST(DeferredIconStyleTest, AToolBarLoadsNoImageFormatPlugin) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, so nothing loaded earlier is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QToolBar bar;
            bar.addAction("Quotes");
            std::exit(ImageFormatPluginLoaded() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DeferredIconStyleTest, TheOverflowPicturesAreTheBaseStylesOnFirstUse) {
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = QApplication::style()->standardIcon(which);
        const QIcon base = BaseStyle().standardIcon(which);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), base.availableSizes());
        EXPECT_EQ(icon.actualSize(QSize(16, 16)), base.actualSize(QSize(16, 16)));
        EXPECT_EQ(Picture(icon), Picture(base));
        EXPECT_EQ(Picture(icon, QIcon::Disabled), Picture(base, QIcon::Disabled));
    }
}

TEST(DeferredIconStyleTest, AnOverflowingToolBarShowsTheBaseStylesPicture) {
    QToolBar bar;
    // Twenty buttons cannot fit into 120 pixels, which forces the overflow button to appear.
    for (int i = 0; i < 20; ++i)
        bar.addAction(QString("Command %1").arg(i));
    bar.resize(120, 40);
    bar.show();
    // Qt gives its overflow button this object name.
    auto* overflow = bar.findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    EXPECT_EQ(Picture(overflow->icon()),
              Picture(BaseStyle().standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
}

} // namespace
} // namespace TheTovrik::platform
