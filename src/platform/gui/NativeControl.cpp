/*
 * Hosts a Qt control inside a window of the program and turns the control's Qt events into that
 * window's messages and virtual calls. CreateControl makes the window and the event filter, then
 * ReplaceControl puts the control in and installs the filter on it; WatchPart adds further widgets
 * to the same filter. OnDestroy deletes the filter and clears both pointers, which the null checks
 * in the other methods rely on.
 */
#include "platform/gui/NativeControl.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/WindowWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace TheTovrik::platform {

// Keeps its owner as a plain pointer, so it must not outlive the window; OnDestroy deletes it.
class ControlEventFilter final : public QObject {
public:
    explicit ControlEventFilter(NativeControl* owner) : owner_(owner) {}

protected:
    // Returning true keeps the event from the watched widget; a break falls through to the base
    // filter, which returns false and lets the widget handle it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const UINT vk = WindowWidget::VirtualKey(*key);
            if (vk == 0)
                break;
            NoteKeyTransition(vk, true);
            if (owner_->PreTranslateKeyDown(vk))
                return true;
            // The second argument is laid out like the lParam of WM_KEYDOWN: repeat count 1, and
            // bit 30 set when the key was already down, so an auto-repeated key passes 0x40000001.
            if (owner_->RouteDialogKey(vk, 1 | (key->isAutoRepeat() ? (1 << 30) : 0)))
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat can report releases while the key is still held; only the real release
            // may mark it as up.
            if (UINT vk = WindowWidget::VirtualKey(*key); vk != 0 && !key->isAutoRepeat())
                NoteKeyTransition(vk, false);
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (!data || !data->hasText())
                break;
            const QWidget* control = owner_->GetControl();
            const auto* source = qobject_cast<const QWidget*>(drop->source());
            // The drag may start in an inner widget of the control, such as a text edit's
            // viewport, so descendants count as the control itself.
            const bool fromSelf = source && control && (source == control || control->isAncestorOf(source));
            if (owner_->OnDropText(FromQString(data->text()), fromSelf)) {
                drop->acceptProposedAction();
                // The control's own drop caret goes as when the drag leaves it.
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(watched, &leave);
                return true;
            }
            break;
        }
        case QEvent::DragEnter: {
            const auto* enter = static_cast<QDragEnterEvent*>(event);
            if (enter->mimeData() && enter->mimeData()->hasText())
                owner_->OnDragEnterText();
            break;
        }
        case QEvent::FocusIn:
            owner_->WindowProc(WM_SETFOCUS, 0, 0);
            break;
        case QEvent::FocusOut: {
            Window* next = Window::GetFocus();
            // No WM_KILLFOCUS is sent while the focus still belongs to this window; otherwise the
            // message names the window gaining it, or 0 when there is none.
            if (next != owner_)
                owner_->WindowProc(WM_KILLFOCUS, next ? next->GetSafeHwnd() : 0, 0);
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    NativeControl* owner_;
};

// Destroying here, while this class's part of the object still exists, lets a virtual call reach
// OnDestroy above the base class.
NativeControl::~NativeControl() {
    DestroyWindow();
}

// Owns the control from the call on: on failure it is deleted, so the caller must not touch it
// after false.
bool NativeControl::CreateControl(Window* parent, const RECT& rect, int controlId, QWidget* control) {
    if (!parent || !Create(parent, rect, "")) {
        delete control;
        return false;
    }
    controlId_ = controlId;
    // The filter must exist before ReplaceControl, which installs it on the control.
    filter_ = new ControlEventFilter(this);
    filter_->setParent(GetWidget());
    ReplaceControl(control);
    return true;
}

void NativeControl::ReplaceControl(QWidget* control) {
    WindowWidget* outer = GetWidget();
    if (!outer) {
        delete control;
        return;
    }
    QWidget* old = control_;
    control_ = control;
    control_->setParent(outer);
    control_->setGeometry(0, 0, outer->width(), outer->height());
    control_->installEventFilter(filter_);
    outer->setFocusPolicy(Qt::NoFocus);
    // Focus given to the outer widget is passed on to the control, which is why the outer one
    // takes none itself.
    outer->setFocusProxy(control_);
    control_->show();
    if (old) {
        old->removeEventFilter(filter_);
        old->hide();
        // Deletion waits for the event loop, because the replacement may be asked for from one of
        // the old control's own handlers.
        old->deleteLater();
    }
}

bool NativeControl::WantsDialogKey(UINT key) const {
    if (!control_)
        return false;
    if (key == VK_RETURN && (qobject_cast<QPlainTextEdit*>(control_) || qobject_cast<QTextEdit*>(control_)))
        return true;
    // An item being edited in a list keeps its keys in its own editor, which never passes here.
    if (auto* combo = qobject_cast<QComboBox*>(control_))
        return combo->view() && combo->view()->isVisible();
    return false;
}

void NativeControl::WatchPart(QWidget* part) {
    if (part && filter_)
        part->installEventFilter(filter_);
}

void NativeControl::SetControlBackground(COLORREF color) {
    SetBackgroundColor(color);
    if (!control_)
        return;
    QPalette palette = control_->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    control_->setPalette(palette);
    // Buttons fill with their button colour unless told to fill with the window colour.
    control_->setBackgroundRole(QPalette::Window);
    // Without this Qt need not paint the widget's background, and the palette colour could stay
    // unseen.
    control_->setAutoFillBackground(true);
}

int NativeControl::GetTextExtent(std::string_view text) const {
    const QFontMetrics metrics(control_ ? control_->font() : QApplication::font());
    return metrics.horizontalAdvance(ToQString(text));
}

void NativeControl::OnSize(UINT, int cx, int cy) {
    if (control_)
        control_->setGeometry(0, 0, cx, cy);
}

// Null before CreateControl has succeeded and again after OnDestroy, so connections belong between
// the two.
QObject* NativeControl::SignalContext() const {
    return filter_;
}

void NativeControl::OnDestroy() {
    // Deleting the filter also ends every connection made with it as context.
    delete filter_;
    filter_ = nullptr;
    // Only forgotten here, not deleted: the control is a child of the outer widget and goes with
    // it.
    control_ = nullptr;
}

} // namespace TheTovrik::platform
