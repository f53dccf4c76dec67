/*
 * Builds Qt menus and shortcuts from plain item and key tables and turns what the user picks into
 * WM_COMMAND for a window. Menu items carry their id as a property, by which the bar refreshes
 * states and finds an item again; menu picks are posted, while shortcut keys send theirs directly.
 * A bar needs Create before SetItems, and MoveWindow places it once SetItems has made it. Target
 * windows are kept by handle, and Qt objects that may be deleted elsewhere are held through
 * QPointer.
 */
#include "platform/gui/Menu.h"

#include "platform/gui/QtBridge.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QVariant>

#include <algorithm>

namespace TheTovrik::platform {

namespace {

constexpr UINT kAcceleratorSource = 1;
constexpr const char* kCommandProperty = "tovrikCommand";
constexpr UINT VK_OEM_PLUS = 0xBB;

// Turns null by itself when Qt deletes the menu. A closed menu is deleted later, from the event
// loop, so for a while this is set but hidden; the readers below therefore also ask isVisible.
QPointer<QMenu> openPopup;

// Fills the menu depth-first. The predicate is asked here, while building, and not kept; an empty
// one leaves the items enabled.
void AddItems(QMenu& menu, Window& owner, const std::vector<MenuItem>& items,
              const std::function<bool(UINT)>& enabled) {
    for (const MenuItem& item : items) {
        // A filled popup decides before the id does, so a submenu's own id is not used.
        if (!item.popup.empty()) {
            AddItems(*menu.addMenu(ToQString(item.text)), owner, item.popup, enabled);
        } else if (item.id == 0) {
            menu.addSeparator();
        } else {
            const HWND target = owner.GetSafeHwnd();
            const UINT id = item.id;
            QAction* action = menu.addAction(ToQString(item.text));
            action->setProperty(kCommandProperty, QVariant::fromValue(id));
            action->setEnabled(!enabled || enabled(id));
            // Holds the handle and id by value, so a pick needs neither the item table nor the
            // window object.
            QObject::connect(action, &QAction::triggered, &menu, [target, id] { PostMessage(target, WM_COMMAND, id, 0); });
        }
    }
}

// The Qt key of a virtual key; Qt::Key_unknown for one the tables do not use.
Qt::Key QtKey(UINT key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return static_cast<Qt::Key>(key);
    // Both sets number the function keys in a row: VK_F1 + 4 becomes Qt::Key_F5, and VK_F1 + 23,
    // the last taken, Qt::Key_F24.
    if (key >= VK_F1 && key < VK_F1 + 24)
        return static_cast<Qt::Key>(Qt::Key_F1 + static_cast<int>(key - VK_F1));
    switch (key) {
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_OEM_PLUS:
        return Qt::Key_Equal;
    default:
        return Qt::Key_unknown;
    }
}

// An empty sequence means the key cannot be bound, and InstallAccelerators skips it. FCONTROL and
// FSHIFT with 'S' give Ctrl+Shift+S, but with VK_OEM_PLUS they give Ctrl++, with no Shift left in
// it.
QKeySequence Sequence(const Accelerator& accelerator) {
    Qt::Key key = QtKey(accelerator.key);
    if (key == Qt::Key_unknown)
        return {};
    // Without the keypad modifier, VK_ADD and a shifted VK_OEM_PLUS would give the same sequence,
    // and the later of them would be dropped as a duplicate.
    Qt::KeyboardModifiers modifiers = accelerator.key == VK_ADD ? Qt::KeypadModifier : Qt::NoModifier;
    if (accelerator.flags & FSHIFT) {
        // Shift with the '=' key gives '+' on the keyboards the table was made for.
        if (accelerator.key == VK_OEM_PLUS)
            key = Qt::Key_Plus;
        else
            modifiers |= Qt::ShiftModifier;
    }
    if (accelerator.flags & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (accelerator.flags & FALT)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

} // namespace

struct MenuBar::Data {
    QPointer<QMenuBar> bar;
    HWND owner = 0;
    std::function<bool(UINT)> enabled;
    std::function<bool(UINT)> checked;
    // Borrowed, not copied: the caller's vector must stay alive, as GetHeight reads it again.
    const std::vector<MenuItem>* items = nullptr;
};

MenuBar::MenuBar() : data_(std::make_unique<Data>()) {}

MenuBar::~MenuBar() {
    // Null if the owner's widget went first and took the bar, its child, with it; the delete then
    // does nothing.
    delete data_->bar;
}

bool MenuBar::Create(Window& owner, std::function<bool(UINT)> enabled, std::function<bool(UINT)> checked) {
    WindowWidget* widget = WindowWidget::Of(owner);
    if (!widget)
        return false;
    // A repeated Create drops the old bar, whose popups hold the former predicates; the new ones
    // take effect with the next SetItems.
    delete data_->bar;
    data_->owner = owner.GetSafeHwnd();
    data_->enabled = std::move(enabled);
    data_->checked = std::move(checked);
    return true;
}

void MenuBar::SetItems(const std::vector<MenuItem>* items) {
    data_->items = items;
    Window* owner = Window::FromHandle(data_->owner);
    if (!owner)
        return;
    const bool shown = items && !items->empty();
    // The bar is made when it first has items: making one loads every picture format the toolkit
    // knows, which a window that never shows a menu would pay for at start-up.
    if (!data_->bar && shown) {
        if (WindowWidget* widget = WindowWidget::Of(*owner)) {
            data_->bar = new QMenuBar(widget);
            // Keeps the bar inside the window even on desktops with a global menu bar; GetHeight
            // and MoveWindow count on that.
            data_->bar->setNativeMenuBar(false);
        }
    }
    QMenuBar* bar = data_->bar;
    if (!bar)
        return;
    // The titles are rebuilt on each call, so a change inside the vector shows only after SetItems
    // is called again.
    bar->clear();
    if (!shown) {
        bar->hide();
        return;
    }
    for (const MenuItem& item : *items) {
        // Only entries with a popup become titles; a plain command at the top level is left out.
        if (item.popup.empty())
            continue;
        QMenu* menu = bar->addMenu(ToQString(item.text));
        AddItems(*menu, *owner, item.popup, {});
        // The enabled and checked states are those of the moment the popup opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu,
                         [menu, enabled = data_->enabled, checked = data_->checked] {
                             for (QAction* action : menu->actions()) {
                                 const QVariant id = action->property(kCommandProperty);
                                 // Separators and submenu entries carry no id, so their state is
                                 // left alone.
                                 if (!id.isValid())
                                     continue;
                                 action->setEnabled(!enabled || enabled(id.toUInt()));
                                 const bool on = checked && checked(id.toUInt());
                                 // Checkable only while checked: triggering a checkable action
                                 // flips its mark, so an unchecked item would otherwise gain one
                                 // from the click itself.
                                 action->setCheckable(on);
                                 action->setChecked(on);
                             }
                         });
    }
    bar->show();
}

int MenuBar::GetHeight() const {
    // Judged by the items rather than by visibility, so a layout done before the window is shown
    // already leaves the room.
    return data_->bar && data_->items && !data_->items->empty() ? data_->bar->sizeHint().height() : 0;
}

int MenuBar::GetRowHeight() {
    // Measured as the toolkit measures a bar of one title, without making a bar: the first one
    // made loads every picture format the toolkit knows.
    QStyle* style = QApplication::style();
    const QFont font = QApplication::font("QMenuBar");
    const QFontMetrics metrics(font);
    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("&File");
    item.font = font;
    item.fontMetrics = metrics;
    const QSize title =
        style->sizeFromContents(QStyle::CT_MenuBarItem, &item, metrics.size(Qt::TextShowMnemonic, item.text), nullptr);
    const int frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, nullptr);
    const int margin = style->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, nullptr);
    QStyleOptionMenuItem bar;
    bar.menuItemType = QStyleOptionMenuItem::Normal;
    bar.font = font;
    bar.fontMetrics = metrics;
    // A title 20 high with a frame of 1 and a margin of 1 asks for 20 + 2 * (1 + 1) = 24, which
    // the style may still adjust.
    return style
        ->sizeFromContents(QStyle::CT_MenuBar, &bar, QSize(title.width(), title.height() + 2 * (frame + margin)), nullptr)
        .height();
}

COLORREF MenuBar::GetRowColor() {
    return FromQColor(QApplication::palette("QMenuBar").color(QPalette::Window));
}

void MenuBar::MoveWindow(const RECT& rect) {
    // Coordinates are those of the owner's widget, the bar's parent. Before SetItems has made a
    // bar the call has no effect, so the owner must place it afterwards.
    if (data_->bar) {
        data_->bar->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        // Never under the owner's other children.
        data_->bar->raise();
    }
}

void MenuBar::Raise() {
    if (data_->bar)
        data_->bar->raise();
}

std::vector<std::string> MenuBar::GetTitles() const {
    std::vector<std::string> titles;
    // Also false while the owner itself is hidden, which gives an empty list.
    if (data_->bar && data_->bar->isVisible()) {
        for (QAction* action : data_->bar->actions())
            titles.push_back(FromQString(action->text()));
    }
    return titles;
}

namespace {

// The item of the bar with the command, in the state its popup gives it as it opens; null when
// the bar is not shown or has no such item.
QAction* ItemAsItsPopupOpens(QMenuBar* bar, UINT id) {
    if (!bar || !bar->isVisible())
        return nullptr;
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        // Runs the refresh of a real opening without showing anything; the predicates are thus
        // also called for popups passed on the way to the item.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            const QVariant command = action->property(kCommandProperty);
            if (command.isValid() && command.toUInt() == id)
                return action;
        }
    }
    return nullptr;
}

} // namespace

bool MenuBar::PickItem(UINT id) {
    QAction* action = ItemAsItsPopupOpens(data_->bar, id);
    // Triggering a disabled action does nothing and reports nothing, so the refusal has to be
    // found here.
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool MenuBar::IsItemChecked(UINT id) {
    const QAction* action = ItemAsItsPopupOpens(data_->bar, id);
    return action && action->isChecked();
}

void TrackPopupMenu(Window& owner, const std::vector<MenuItem>& items, POINT screen,
                    const std::function<bool(UINT)>& enabled) {
    CloseOpenPopupMenu();
    auto* menu = new QMenu();
    // The menu has no parent to delete it, so closing it is what frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddItems(*menu, owner, items, enabled);
    openPopup = menu;
    menu->popup(QPoint(screen.x, screen.y));
}

std::vector<std::string> OpenPopupMenuTexts(bool enabledOnly) {
    std::vector<std::string> texts;
    if (openPopup && openPopup->isVisible()) {
        // Top level only, without the items of submenus; a separator counts as enabled and comes
        // back as an empty text.
        for (QAction* action : openPopup->actions()) {
            if (!enabledOnly || action->isEnabled())
                texts.push_back(FromQString(action->text()));
        }
    }
    return texts;
}

void CloseOpenPopupMenu() {
    if (openPopup)
        openPopup->close();
}

bool PickOpenPopupMenuItem(const std::string& text) {
    if (!openPopup || !openPopup->isVisible())
        return false;
    for (QAction* action : openPopup->actions()) {
        if (action->isEnabled() && FromQString(action->text()) == text) {
            // The command is posted: it runs after the menu has closed, as after a click.
            action->trigger();
            openPopup->close();
            return true;
        }
    }
    return false;
}

void InstallAccelerators(Window& frame, const std::vector<Accelerator>& table) {
    InstallAccelerators(frame, table, frame);
}

void InstallAccelerators(Window& window, const std::vector<Accelerator>& table, Window& target) {
    WindowWidget* widget = WindowWidget::Of(window);
    if (!widget)
        return;
    QWidget* top = widget->window();
    // Takes only shortcuts directly under the top-level widget, where the loop below puts its own.
    // An empty table therefore just unbinds the keys.
    for (QShortcut* old : top->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    std::vector<QKeySequence> bound;
    for (const Accelerator& accelerator : table) {
        const QKeySequence sequence = Sequence(accelerator);
        // Qt treats equal shortcuts in one window as ambiguous and does not emit activated for
        // them, so a repeated key must be dropped here.
        if (sequence.isEmpty() || std::find(bound.begin(), bound.end(), sequence) != bound.end())
            continue;
        bound.push_back(sequence);
        auto* shortcut = new QShortcut(sequence, top);
        const HWND to = target.GetSafeHwnd();
        // Command 100 gives (1 << 16) | 100 = 65636. A command must fit in 16 bits, or it would
        // run into the source.
        const WPARAM wParam = (kAcceleratorSource << 16) | accelerator.command;
        shortcut->setProperty(kCommandProperty, QVariant::fromValue<qulonglong>(wParam));
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [to, wParam] { SendMessage(to, WM_COMMAND, wParam, 0); });
    }
}

std::vector<std::pair<std::string, WPARAM>> InstalledAccelerators(Window& frame) {
    std::vector<std::pair<std::string, WPARAM>> bound;
    WindowWidget* widget = WindowWidget::Of(frame);
    if (!widget)
        return bound;
    // Children are listed in the order they were made, which is how the table's order survives.
    for (QShortcut* shortcut : widget->window()->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        bound.emplace_back(FromQString(shortcut->key().toString(QKeySequence::PortableText)),
                           static_cast<WPARAM>(shortcut->property(kCommandProperty).toULongLong()));
    return bound;
}

} // namespace TheTovrik::platform
