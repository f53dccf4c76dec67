/*
 * Checks that setting a cursor shape installs a Qt override cursor and that setting the arrow
 * removes it.
 */
#include "platform/gui/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace TheTovrik::platform {
namespace {

TEST(CursorTest, AShapeOverridesTheApplicationUntilTheArrowComesBack) {
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    SetCursor(CursorShape::SizeNS);
    EXPECT_EQ(GetCursor(), CursorShape::SizeNS);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeVerCursor);
    // Qt keeps override cursors on a stack. This shape must replace the previous one, or the
    // single arrow below would uncover SizeNS.
    SetCursor(CursorShape::SizeNWSE);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
    SetCursor(CursorShape::Arrow);
    EXPECT_EQ(GetCursor(), CursorShape::Arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetCursor(CursorShape::Arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace TheTovrik::platform
