#include "platform/gui/ToolBarControl.h"

#include "platform/gui/QtBridge.h"

#include <QAction>
#include <QToolBar>

namespace TheTovrik::platform {

namespace {

QAction* FindAction(QWidget* bar, UINT command) {
    if (!bar)
        return nullptr;
    for (QAction* action : bar->actions()) {
        if (action->data().toUInt() == command)
            return action;
    }
    return nullptr;
}

} // namespace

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
        action->setData(button.command);
        action->setToolTip(ToQString(button.tip));
    }
    if (!CreateControl(parent, rect, controlId, bar))
        return false;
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
    return bar->orientation() == Qt::Vertical ? hint.width() : hint.height();
}

int ToolBarControl::GetButtonCount() const {
    const QWidget* bar = GetControl();
    return bar ? static_cast<int>(bar->actions().size()) : 0;
}

void ToolBarControl::SetCheckButton(UINT command, bool checkable) {
    if (QAction* action = FindAction(GetControl(), command))
        action->setCheckable(checkable);
}

void ToolBarControl::Click(UINT command) {
    if (QAction* action = FindAction(GetControl(), command))
        action->trigger();
}

} // namespace TheTovrik::platform
