/*
 * Wraps a Window in a QDockWidget parented to the frame's widget and turns the toolkit's docking
 * and visibility signals into RecalcLayout calls on the frame. CreateBar makes the dock; before
 * that, and after OnDestroy, the dock pointer is null and the methods do nothing or return an
 * empty or false result.
 */
#include "platform/gui/DockBar.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/WindowWidget.h"

#include <QDockWidget>
#include <QPainter>
#include <QPointer>

namespace TheTovrik::platform {

// The toolkit's dock widget around the bar's window; it lives as long as the window.
class DockBarHolder {
public:
    // The frame's widget is the Qt parent and may delete the dock first; the pointer then turns
    // null by itself, so test it before each use.
    QPointer<QDockWidget> dock;
};

DockBar::DockBar() : holder_(std::make_unique<DockBarHolder>()) {}

// Destroyed here, while OnDestroy still resolves to this class and holder_ still exists.
DockBar::~DockBar() {
    DestroyWindow();
}

bool DockBar::CreateBar(FrameWnd* frame, std::string_view title, SIZE size) {
    if (!frame || !WindowWidget::Of(*frame))
        return false;
    frame_ = frame;
    if (!Create(frame, RECT{0, 0, size.cx, size.cy}, title, false))
        return false;
    auto* dock = new QDockWidget(ToQString(title), WindowWidget::Of(*frame));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(GetWidget());
    GetWidget()->show();
    // Hidden before the signals are connected, so this triggers no layout of the frame.
    dock->hide();
    dock->resize(size.cx, size.cy);
    QObject::connect(dock, &QDockWidget::topLevelChanged, dock, [this] { OnDockingChanged(); });
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [this] { OnDockingChanged(); });
    holder_->dock = dock;
    return true;
}

void DockBar::OnDockingChanged() {
    if (frame_ && frame_->GetSafeHwnd() != 0)
        frame_->RecalcLayout();
}

bool DockBar::IsFloating() const {
    return holder_->dock && holder_->dock->isFloating();
}

void DockBar::SetFloating(bool floating) {
    if (holder_->dock)
        holder_->dock->setFloating(floating);
}

void DockBar::FloatAt(POINT screen) {
    QDockWidget* dock = holder_->dock;
    if (!dock)
        return;
    const bool visible = dock->isVisible();
    dock->setFloating(true);
    dock->move(screen.x, screen.y);
    // Floating makes the toolkit show the bar; its visibility stays the caller's.
    dock->setVisible(visible);
}

void DockBar::ShowBar(bool show) {
    if (holder_->dock)
        holder_->dock->setVisible(show);
}

bool DockBar::IsBarVisible() const {
    // isHidden reads the bar's own flag, so a shown bar counts as visible even while its frame is
    // not on the screen.
    return holder_->dock && !holder_->dock->isHidden();
}

void DockBar::PlaceDocked(const RECT& rect) {
    QDockWidget* dock = holder_->dock;
    if (!dock || dock->isFloating())
        return;
    dock->setGeometry(ToQRect(rect));
    // Above the image frames that share the client area.
    dock->raise();
}

RECT DockBar::GetBarRect() const {
    if (!holder_->dock)
        return RECT{};
    const QRect geometry = holder_->dock->geometry();
    // QRect::right() is left + width - 1, so the exclusive edge is computed: left 10 and width 100
    // give 110, not 109.
    return RECT{geometry.left(), geometry.top(), geometry.left() + geometry.width(),
                geometry.top() + geometry.height()};
}

void DockBar::SetFloatingSize(SIZE size) {
    if (holder_->dock && holder_->dock->isFloating())
        holder_->dock->resize(size.cx, size.cy);
}

std::unique_ptr<Bitmap> DockBar::PrintBar() const {
    QDockWidget* dock = holder_->dock;
    if (!dock)
        return nullptr;
    auto bitmap = Bitmap::CreateCompatible(dock->width(), dock->height());
    QPainter painter(&bitmap->GetData().image);
    dock->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return bitmap;
}

void DockBar::OnDestroy() {
    if (QDockWidget* dock = holder_->dock) {
        // Cut first, so that hide() cannot call back into the bar and lay out the frame during
        // destruction. deleteLater keeps the dock alive until control returns to the event loop.
        QObject::disconnect(dock, nullptr, dock, nullptr);
        dock->hide();
        dock->deleteLater();
    }
    holder_->dock = nullptr;
    frame_ = nullptr;
}

} // namespace TheTovrik::platform
