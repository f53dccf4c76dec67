/*
 * Wraps a QToolBar whose actions carry their command ids as data; that id is the key by which the
 * methods find an action or its button. A click passes through the bar's actionTriggered signal
 * and ends as a WM_COMMAND posted to the parent, while a press that slides to another button is
 * followed by an event filter that posts the same message itself. Pictures, text style and button
 * size depend on each other, so a change of pictures or text ends in SetButtonSize measuring the
 * buttons anew. The scripted mouse methods send real Qt mouse events and so take the same path as
 * the user's mouse.
 */
#include "platform/gui/ToolBarControl.h"

#include "platform/gui/BitmapData.h"
#include "platform/gui/QtBridge.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace TheTovrik::platform {

namespace {

// Returns the first action with this id, or null when there is no bar or no match. An action
// without data reads as 0, so 0 does not identify a button reliably.
QAction* FindAction(QWidget* bar, UINT command) {
    if (!bar)
        return nullptr;
    for (QAction* action : bar->actions()) {
        if (action->data().toUInt() == command)
            return action;
    }
    return nullptr;
}

// The cast to QToolBar is reached only after FindAction found an action, so a null bar never gets
// that far. The result is also null when the action's widget is not a tool button.
QToolButton* ButtonOf(QWidget* bar, UINT command) {
    QAction* action = FindAction(bar, command);
    return action ? qobject_cast<QToolButton*>(static_cast<QToolBar*>(bar)->widgetForAction(action)) : nullptr;
}

// childAt gives the innermost widget, so the search climbs through the parents to the tool button.
// One without a default action, such as the bar's own extension button, has no command and counts
// as none.
QToolButton* ButtonAt(QToolBar* bar, QPoint point) {
    for (QWidget* child = bar->childAt(point); child; child = child->parentWidget()) {
        if (auto* button = qobject_cast<QToolButton*>(child))
            return button->defaultAction() ? button : nullptr;
    }
    return nullptr;
}

} // namespace

// Sliding from the pressed button onto another and releasing there runs the other's command. The
// toolkit gives every move and the release to the button first pressed; this follows them.
class ToolBarControl::SlidePress final : public QObject {
public:
    explicit SlidePress(ToolBarControl& owner) : owner_(owner) {}

    // Pressing A sets first_ and pressed_ to A; moving onto B shows B down and makes it pressed_;
    // releasing over B lifts it and posts B's command. The result is false throughout, so the
    // buttons still get their events and Qt handles an ordinary click on A.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = static_cast<QToolBar*>(owner_.GetControl());
        auto* source = qobject_cast<QToolButton*>(watched);
        if (!bar || !source)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                first_ = pressed_ = source;
            break;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!first_ || !(mouse->buttons() & Qt::LeftButton))
                break;
            QToolButton* under = ButtonAt(bar, bar->mapFromGlobal(mouse->globalPosition().toPoint()));
            // Nothing to redraw while the mouse stays over the same button.
            if (under == pressed_)
                break;
            // Only buttons other than the first are lifted and lowered by hand; Qt tracks the down
            // state of the first one itself.
            if (pressed_ && pressed_ != first_)
                pressed_->setDown(false);
            pressed_ = nullptr;
            // A disabled button is treated like empty space: pressed_ stays null and a release
            // there runs nothing.
            if (under && under->isEnabled()) {
                if (under != first_)
                    under->setDown(true);
                pressed_ = under;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!first_ || mouse->button() != Qt::LeftButton)
                break;
            QToolButton* under = ButtonAt(bar, bar->mapFromGlobal(mouse->globalPosition().toPoint()));
            if (pressed_ && pressed_ != first_)
                pressed_->setDown(false);
            // The first button is left out because its own click already reports through
            // actionTriggered; counting it here would post its command twice.
            const bool other = pressed_ && pressed_ == under && under != first_;
            // Cleared before the command is posted, so the next press starts afresh.
            first_ = pressed_ = nullptr;
            if (other) {
                if (Window* parent = owner_.GetParent())
                    parent->PostMessage(WM_COMMAND, under->defaultAction()->data().toUInt(),
                                        static_cast<LPARAM>(owner_.GetSafeHwnd()));
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    ToolBarControl& owner_;
    QToolButton* first_ = nullptr;
    QToolButton* pressed_ = nullptr;
};

ToolBarControl::ToolBarControl() = default;

// The window goes while the members still exist, since the event filter belongs to slidePress_ and
// both it and the signal handler refer to this object.
ToolBarControl::~ToolBarControl() {
    DestroyWindow();
}

bool ToolBarControl::CreateToolBar(Window* parent, const RECT& rect, int controlId, bool vertical,
                                   const std::vector<Button>& buttons) {
    auto* bar = new QToolBar();
    bar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    for (const Button& button : buttons) {
        QAction* action = bar->addAction(ToQString(button.text));
        // The id that FindAction, HitTest and the posted WM_COMMAND read back.
        action->setData(button.command);
        action->setToolTip(ToQString(button.tip));
    }
    if (!CreateControl(parent, rect, controlId, bar))
        return false;
    // One filter serves all the buttons and tells them apart by the watched object. It is
    // installed once the control exists, because it asks the owner for the bar.
    slidePress_ = std::make_unique<SlidePress>(*this);
    for (QAction* action : bar->actions()) {
        if (QWidget* button = bar->widgetForAction(action))
            button->installEventFilter(slidePress_.get());
    }
    // Fires for the user's clicks and for Click alike, as both trigger the action.
    QObject::connect(bar, &QToolBar::actionTriggered, SignalContext(), [this](QAction* action) {
        if (Window* owner = GetParent())
            owner->PostMessage(WM_COMMAND, action->data().toUInt(), static_cast<LPARAM>(GetSafeHwnd()));
    });
    return true;
}

int ToolBarControl::GetThickness() const {
    const auto* bar = static_cast<QToolBar*>(GetControl());
    if (!bar)
        return 0;
    const QSize hint = bar->sizeHint();
    // With a size hint of 60 x 300 a vertical bar is 60 thick and 300 long; a horizontal one is
    // 300 thick and 60 long.
    return bar->orientation() == Qt::Vertical ? hint.width() : hint.height();
}

int ToolBarControl::GetLength() const {
    const auto* bar = static_cast<QToolBar*>(GetControl());
    if (!bar)
        return 0;
    const QSize hint = bar->sizeHint();
    return bar->orientation() == Qt::Vertical ? hint.height() : hint.width();
}

int ToolBarControl::GetButtonCount() const {
    const QWidget* bar = GetControl();
    return bar ? static_cast<int>(bar->actions().size()) : 0;
}

void ToolBarControl::SetCheckButton(UINT command, bool checkable) {
    if (QAction* action = FindAction(GetControl(), command))
        action->setCheckable(checkable);
}

bool ToolBarControl::IsChecked(UINT command) const {
    const QAction* action = FindAction(GetControl(), command);
    return action && action->isChecked();
}

// setChecked does not emit the triggered signal, so changing the state from code posts no
// WM_COMMAND.
void ToolBarControl::SetChecked(UINT command, bool checked) {
    if (QAction* action = FindAction(GetControl(), command))
        action->setChecked(checked);
}

// Disabling the action disables its button too, which also keeps a sliding press from choosing it.
void ToolBarControl::EnableButton(UINT command, bool enable) {
    if (QAction* action = FindAction(GetControl(), command))
        action->setEnabled(enable);
}

bool ToolBarControl::IsButtonEnabled(UINT command) const {
    const QAction* action = FindAction(GetControl(), command);
    return action && action->isEnabled();
}

void ToolBarControl::SetButtonSize(SIZE size) {
    // The size asked for is kept, not the enlarged one, and is kept even without a bar, so
    // SetTextShown can apply it again when the labels change.
    buttonSize_ = size;
    auto* bar = static_cast<QToolBar*>(GetControl());
    if (!bar)
        return;
    for (QAction* action : bar->actions()) {
        // Never narrower than its label: a short bar moves the buttons that do not fit into its
        // extension menu instead of drawing labels over each other.
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setMinimumSize(0, 0);
            const QSize hint = button->sizeHint();
            // Each direction is decided separately: asked for 40 x 20, a button whose hint is 55 x
            // 18 gets 55 x 20.
            button->setMinimumSize(std::max<int>(size.cx, hint.width()), std::max<int>(size.cy, hint.height()));
        }
    }
    bar->adjustSize();
}

void ToolBarControl::SetButtonImages(const Bitmap& strip, SIZE imageSize) {
    auto* bar = static_cast<QToolBar*>(GetControl());
    if (!bar || imageSize.cx <= 0 || imageSize.cy <= 0)
        return;
    const QImage& image = strip.GetData().image;
    int index = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        // For 16 x 16 pictures the third button, index 2, takes x 32 to 47, so the strip must be
        // at least 48 wide.
        const QRect part(index * imageSize.cx, 0, imageSize.cx, imageSize.cy);
        // A part that does not lie wholly within the strip gives an empty icon, which also removes
        // a picture set earlier.
        action->setIcon(image.rect().contains(part) ? QIcon(QPixmap::fromImage(image.copy(part))) : QIcon());
        ++index;
    }
    bar->setIconSize(QSize(imageSize.cx, imageSize.cy));
    // The pictures are drawn on the button face colour; the bar around them takes it too.
    QPalette palette = bar->palette();
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    // Has to follow the new icons and icon size: it picks the button style by whether any icon
    // exists, then sizes the buttons by their new hints.
    SetTextShown(textShown_);
}

void ToolBarControl::SetTextShown(bool shown) {
    textShown_ = shown;
    auto* bar = static_cast<QToolBar*>(GetControl());
    if (!bar)
        return;
    const QList<QAction*> actions = bar->actions();
    // Without a single picture the texts show whatever was asked, or the buttons would be blank;
    // textShown_ still remembers the wish for when pictures come.
    const bool pictures = std::any_of(actions.begin(), actions.end(),
                                      [](const QAction* action) { return !action->icon().isNull(); });
    bar->setToolButtonStyle(!pictures ? Qt::ToolButtonTextOnly
                                      : (shown ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly));
    SetButtonSize(buttonSize_);
}

bool ToolBarControl::IsTextShown() const {
    return textShown_;
}

std::unique_ptr<Bitmap> ToolBarControl::GetButtonImage(UINT command) const {
    const auto* bar = static_cast<QToolBar*>(GetControl());
    const QAction* action = FindAction(GetControl(), command);
    if (!bar || !action || action->icon().isNull())
        return nullptr;
    const QImage image = action->icon().pixmap(bar->iconSize()).toImage();
    // Sized by the picture actually obtained, since QIcon may return a pixmap of another size than
    // the one requested.
    auto picture = Bitmap::CreateCompatible(image.width(), image.height());
    if (picture)
        picture->GetData().image = image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

// Skips separators as SetButtonImages does, so the index is also the button's picture number in
// the strip.
int ToolBarControl::CommandToIndex(UINT command) const {
    const QWidget* bar = GetControl();
    if (!bar)
        return -1;
    int index = 0;
    for (const QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        if (action->data().toUInt() == command)
            return index;
        ++index;
    }
    return -1;
}

void ToolBarControl::SetButtonInverted(UINT command, bool inverted) {
    QToolButton* button = ButtonOf(GetControl(), command);
    if (!button)
        return;
    // The mark is kept apart from the look, so IsButtonInverted answers correctly for a button
    // with a picture too, whose colours stay as they are.
    button->setProperty("otherLook", inverted);
    if (!inverted || !button->icon().isNull()) {
        button->setStyleSheet(QString());
        return;
    }
    const QColor face = button->palette().color(QPalette::Button);
    const QColor text = button->palette().color(QPalette::ButtonText);
    // Each channel is mirrored: a face of 240, 240, 240 becomes 15, 15, 15, and black text becomes
    // white.
    const QColor invertedFace(255 - face.red(), 255 - face.green(), 255 - face.blue());
    const QColor invertedText(255 - text.red(), 255 - text.green(), 255 - text.blue());
    button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; color: %2; }")
                              .arg(invertedFace.name(), invertedText.name()));
}

bool ToolBarControl::IsButtonInverted(UINT command) const {
    const QToolButton* button = ButtonOf(GetControl(), command);
    return button && button->property("otherLook").toBool();
}

int ToolBarControl::HitTest(POINT point) const {
    auto* bar = static_cast<QToolBar*>(GetControl());
    const QToolButton* button = bar ? ButtonAt(bar, QPoint(point.x, point.y)) : nullptr;
    // ButtonAt returns only buttons that have a default action, so it needs no check here.
    return button ? static_cast<int>(button->defaultAction()->data().toUInt()) : -1;
}

RECT ToolBarControl::GetButtonRect(UINT command) const {
    const QToolButton* button = ButtonOf(GetControl(), command);
    if (!button)
        return RECT{};
    const QRect r = button->geometry();
    // RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
    // itself. Left 10 and width 30 give 40 here, where right() would give 39.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool ToolBarControl::IsButtonPressed(UINT command) const {
    const QToolButton* button = ButtonOf(GetControl(), command);
    return button && button->isDown();
}

namespace {

// The toolkit's implicit grab: every event of a press goes to the button first pressed.
void SendMouse(QToolBar* bar, QToolButton* target, QEvent::Type type, POINT point, Qt::MouseButtons held) {
    const QPoint global = bar->mapToGlobal(QPoint(point.x, point.y));
    const QPointF local = target->mapFromGlobal(global);
    // As Qt defines it, a move names no button as its cause, and held is the state after the
    // event: left for a press or move, none for a release.
    QMouseEvent event(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The button that took the scripted press, null between presses. It is shared by all bars, so a
// press, its moves and its release belong on the same bar.
QToolButton* scriptedGrab = nullptr;

} // namespace

void ToolBarControl::PressMouse(POINT point) {
    auto* bar = static_cast<QToolBar*>(GetControl());
    // A press beside the buttons leaves this null, and the moves and release that follow do
    // nothing.
    scriptedGrab = bar ? ButtonAt(bar, QPoint(point.x, point.y)) : nullptr;
    if (scriptedGrab)
        SendMouse(bar, scriptedGrab, QEvent::MouseButtonPress, point, Qt::LeftButton);
}

void ToolBarControl::MoveMouse(POINT point) {
    if (scriptedGrab)
        SendMouse(static_cast<QToolBar*>(GetControl()), scriptedGrab, QEvent::MouseMove, point,
                  Qt::LeftButton);
}

void ToolBarControl::ReleaseMouse(POINT point) {
    // The grab is cleared before the event goes out, so whatever the release sets off already
    // finds it gone.
    if (QToolButton* target = std::exchange(scriptedGrab, nullptr))
        SendMouse(static_cast<QToolBar*>(GetControl()), target, QEvent::MouseButtonRelease, point,
                  Qt::NoButton);
}

void ToolBarControl::Click(UINT command) {
    // Triggering a disabled action does nothing, and a checkable one changes its state first, as
    // with a real click.
    if (QAction* action = FindAction(GetControl(), command))
        action->trigger();
}

} // namespace TheTovrik::platform
