/*
 * Drives a QTabBar and keeps the user's choices apart from the program's. A click arrives as
 * tabBarClicked and runs through OnTabClick, which selects the tab and then reports OnSelChange.
 * Changes made by code block the bar's signals while they run. The selection and the texts live in
 * the bar itself, so CreateTabs must succeed before the other calls.
 */
#include "platform/gui/TabControl.h"
#include "platform/gui/QtBridge.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace TheTovrik::platform {

namespace {

QTabBar* Bar(QWidget* control) {
    return static_cast<QTabBar*>(control);
}

} // namespace

TabControl::~TabControl() {
    DestroyWindow();
}

bool TabControl::CreateTabs(Window* parent, const RECT& rect, int controlId) {
    auto* bar = new QTabBar;
    if (!CreateControl(parent, rect, controlId, bar))
        return false;
    QObject::connect(bar, &QTabBar::tabBarClicked, SignalContext(), [this](int index) { OnTabClick(index); });
    return true;
}

void TabControl::OnTabClick(int index) {
    // The bar sends tabBarClicked before it moves its own selection, so GetCurSel still gives the
    // old tab here.
    if (index < 0 || index == GetCurSel())
        return;
    // Selected before the report, so that OnSelChange reads the new tab from GetCurSel.
    SetCurSel(index);
    OnSelChange();
}

void TabControl::DeleteItem(int index) {
    const QSignalBlocker block(GetControl());
    if (index >= 0 && index < GetItemCount())
        Bar(GetControl())->removeTab(index);
}

void TabControl::SetItemText(int index, std::string_view text) {
    Bar(GetControl())->setTabText(index, ToQString(text));
}

void TabControl::DeleteAllItems() {
    const QSignalBlocker block(GetControl());
    QTabBar* bar = Bar(GetControl());
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
}

void TabControl::InsertItem(int index, std::string_view text) {
    // The first tab put into an empty bar becomes the current one, a change that must stay
    // unreported.
    const QSignalBlocker block(GetControl());
    Bar(GetControl())->insertTab(index, ToQString(text));
}

int TabControl::GetItemCount() const {
    return Bar(GetControl())->count();
}

std::string TabControl::GetItemText(int index) const {
    return FromQString(Bar(GetControl())->tabText(index));
}

int TabControl::GetCurSel() const {
    return Bar(GetControl())->currentIndex();
}

void TabControl::SetCurSel(int index) {
    const QSignalBlocker block(GetControl());
    Bar(GetControl())->setCurrentIndex(index);
}

void TabControl::ClickTab(int index) {
    // Emitting the signal does not select anything by itself; the connected OnTabClick does, as
    // for a real click.
    emit Bar(GetControl())->tabBarClicked(index);
}

} // namespace TheTovrik::platform
