/*
 * Wraps a single-column QTreeWidget so that callers work with integer handles and colour values
 * instead of Qt items. A handle is the item's own address, and what the control must remember
 * about an item lies in data roles on that item. Recolour works out the shown colours from those
 * roles, the palette, the selection and the busy state, so changes to these end in RefreshColors.
 * The user's input comes in through an event filter on the viewport and through the tree's
 * signals, and goes out through the virtual On... operations. CreateTree must succeed before items
 * are added or read.
 */
#include "platform/gui/TreeControl.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/QtBridge.h"

#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace TheTovrik::platform {

namespace {

// Kept apart from Qt's own roles: Recolour overwrites an item's foreground and background, so its
// assigned colours have to be stored elsewhere to survive a selection.
constexpr int kTreeDataRole = Qt::UserRole;
constexpr int kStateImageRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kTextColorRole = Qt::UserRole + 3;
constexpr int kBackColorRole = Qt::UserRole + 4;

// No lookup takes place: a handle whose item has been deleted is a dangling pointer. 0 becomes
// null, so callers test for it before using the result.
QTreeWidgetItem* Item(HTREEITEM item) {
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

HTREEITEM Handle(QTreeWidgetItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}

} // namespace

// Turns the tree's mouse presses and expansions into the control's notifications.
class TreeEvents final : public QObject {
public:
    explicit TreeEvents(TreeControl* owner) : owner_(owner) {}

protected:
    // Sees the viewport's events before the tree does; returning true keeps the event from the
    // tree, so a refused click neither selects nor expands anything.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the first press of a right double click comes here; the second arrives as
            // MouseButtonDblClick and goes to OnClick with the other buttons.
            if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonPress) {
                auto* tree = static_cast<QTreeWidget*>(owner_->GetControl());
                // Below the last row itemAt finds nothing, so the handler gets 0. The press is
                // always consumed, which leaves the selection where it was.
                owner_->RightClickItem(Handle(tree->itemAt(mouse->position().toPoint())));
                return true;
            }
            if (owner_->OnClick())
                return true;
            break;
        }
        case QEvent::Paint:
            // Runs before the tree paints, so a busy state that changed without any notice is
            // already in the colours of this paint.
            owner_->RefreshColorsIfBusyChanged();
            break;
        case QEvent::MouseMove:
        case QEvent::Enter:
            owner_->UpdateCursor();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TreeControl* owner_;
};

namespace {

QTreeWidget* Tree(QWidget* control) {
    return static_cast<QTreeWidget*>(control);
}

// Paints an item in its own colours, the selected one with them swapped; while the tree is busy
// the selected one is highlighted in the button highlight colour instead of its text colour.
void Recolour(QTreeWidget* tree, bool busy) {
    const QColor defaultText = tree->palette().color(QPalette::Text);
    const QColor defaultBack = tree->palette().color(QPalette::Base);
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QVariant text = item->data(0, kTextColorRole);
        const QVariant back = item->data(0, kBackColorRole);
        QColor fore = text.isValid() ? text.value<QColor>() : defaultText;
        QColor ground = back.isValid() ? back.value<QColor>() : defaultBack;
        if (item->isSelected()) {
            // With black text on white, the selected item gets white text on black; while busy the
            // text stays white and only the black ground is replaced.
            std::swap(fore, ground);
            if (busy)
                ground = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        item->setForeground(0, fore);
        item->setBackground(0, ground);
    }
}

} // namespace

// Window's destructor calls DestroyWindow too, but by then this class's part is gone; that second
// call finds no handle and returns.
TreeControl::~TreeControl() {
    DestroyWindow();
}

bool TreeControl::CreateTree(Window* parent, const RECT& rect, int controlId) {
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!CreateControl(parent, rect, controlId, tree))
        return false;
    // Made only once the control exists. As a child of the signal context the filter is deleted
    // with it, and the connections below end with it too, so none of them outlives that object.
    auto* events = new TreeEvents(this);
    events->setParent(SignalContext());
    tree->viewport()->installEventFilter(events);
    // The cursor follows the busy state under a moving mouse.
    tree->viewport()->setMouseTracking(true);
    // The toolkit tells only after the fact; both notifications follow each other here.
    QObject::connect(tree, &QTreeWidget::itemExpanded, SignalContext(), [this](QTreeWidgetItem* item) {
        OnItemExpanding(Handle(item), TVE_EXPAND);
        OnItemExpanded(Handle(item), TVE_EXPAND);
    });
    // A collapse is reported once, through OnItemExpanded with TVE_COLLAPSE; OnItemExpanding hears
    // of expansions only.
    QObject::connect(tree, &QTreeWidget::itemCollapsed, SignalContext(),
                     [this](QTreeWidgetItem* item) { OnItemExpanded(Handle(item), TVE_COLLAPSE); });
    // The handle is 0 when no item is current any more. Recolouring comes after OnSelChanged so
    // that it takes in whatever colours or busy state the handler leaves.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, SignalContext(), [this](QTreeWidgetItem* item) {
        OnSelChanged(Handle(item));
        RefreshColors();
    });
    return true;
}

// A parent of 0 makes a top-level item; either way the new item goes after its existing siblings.
HTREEITEM TreeControl::InsertItem(std::string_view text, HTREEITEM parent, uintptr_t data, int stateImage) {
    QTreeWidget* tree = Tree(GetControl());
    auto* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(tree);
    item->setText(0, ToQString(text));
    item->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(data));
    item->setData(0, kStateImageRole, stateImage);
    item->setData(0, kImageRole, 0);
    // ShowIcon reads the state image role, so that role has to be set first.
    ShowIcon(Handle(item));
    // Goes over the whole tree at each insertion: filling an empty tree with 1,000 items visits 1
    // + 2 + ... + 1,000 = 500,500 items.
    RefreshColors();
    return Handle(item);
}

bool TreeControl::DeleteItem(HTREEITEM item) {
    if (!item)
        return false;
    // Qt takes the item out of the tree and deletes its children with it, so the handles of the
    // whole branch become invalid.
    delete Item(item);
    return true;
}

HTREEITEM TreeControl::GetRootItem() const {
    QTreeWidget* tree = Tree(GetControl());
    return tree->topLevelItemCount() > 0 ? Handle(tree->topLevelItem(0)) : 0;
}

HTREEITEM TreeControl::GetParentItem(HTREEITEM item) const {
    return item ? Handle(Item(item)->parent()) : 0;
}

HTREEITEM TreeControl::GetSelectedItem() const {
    return Handle(Tree(GetControl())->currentItem());
}

std::string TreeControl::GetItemText(HTREEITEM item) const {
    return item ? FromQString(Item(item)->text(0)) : std::string();
}

void TreeControl::SetItemText(HTREEITEM item, std::string_view text) {
    if (item)
        Item(item)->setText(0, ToQString(text));
}

// 0 is returned for no item as well as for an item whose value is 0.
uintptr_t TreeControl::GetItemData(HTREEITEM item) const {
    return item ? static_cast<uintptr_t>(Item(item)->data(0, kTreeDataRole).toULongLong()) : 0;
}

void TreeControl::SetItemData(HTREEITEM item, uintptr_t data) {
    if (item)
        Item(item)->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(data));
}

int TreeControl::GetItemStateImage(HTREEITEM item) const {
    return item ? Item(item)->data(0, kStateImageRole).toInt() : 0;
}

void TreeControl::SetItemStateImage(HTREEITEM item, int image) {
    if (item) {
        Item(item)->setData(0, kStateImageRole, image);
        ShowIcon(item);
    }
}

// Only stored for GetItemImage. The picture shown depends on the state image, so the icon needs no
// refresh here.
void TreeControl::SetItemImage(HTREEITEM item, int image, int) {
    if (item)
        Item(item)->setData(0, kImageRole, image);
}

int TreeControl::GetItemImage(HTREEITEM item) const {
    return item ? Item(item)->data(0, kImageRole).toInt() : 0;
}

void TreeControl::SetImageList(const ImageList* list) {
    images_ = list ? std::make_unique<ImageList>(*list) : nullptr;
    // The list may be set before the tree exists; InsertItem then gives each new item its picture.
    if (!GetControl())
        return;
    for (HTREEITEM item : GetAllItems())
        ShowIcon(item);
}

// State image 0 means no picture, so the list's picture at position 0 is not shown for any item.
const Bitmap* TreeControl::GetItemIcon(HTREEITEM item) const {
    if (!item || !images_)
        return nullptr;
    const int index = GetItemStateImage(item);
    return index > 0 ? images_->GetImage(index) : nullptr;
}

// The item must not be 0: it is used unchecked, and the callers see to that. Without a picture an
// empty icon clears the earlier one.
void TreeControl::ShowIcon(HTREEITEM item) {
    const Bitmap* picture = GetItemIcon(item);
    Item(item)->setIcon(0, picture ? QIcon(QPixmap::fromImage(picture->GetData().image)) : QIcon());
}

// Qt signals only a change of the current item, so selecting the one that is already current
// reports nothing.
bool TreeControl::SelectItem(HTREEITEM item) {
    if (!item)
        return false;
    Tree(GetControl())->setCurrentItem(Item(item));
    return true;
}

// Any action other than exactly TVE_EXPAND collapses the item.
void TreeControl::Expand(HTREEITEM item, UINT action) {
    if (!item)
        return;
    // Expanding by program is not the user's: no notifications.
    const QSignalBlocker block(GetControl());
    Item(item)->setExpanded(action == TVE_EXPAND);
}

bool TreeControl::IsExpanded(HTREEITEM item) const {
    return item && Item(item)->isExpanded();
}

// Follows the rows as displayed, leaving out those in collapsed branches. It does not stop at the
// lower edge of the viewport, so a large count also returns rows scrolled out below.
std::vector<HTREEITEM> TreeControl::GetVisibleItems(int count) const {
    std::vector<HTREEITEM> items;
    QTreeWidget* tree = Tree(GetControl());
    for (QTreeWidgetItem* item = tree->itemAt(0, 0); item && static_cast<int>(items.size()) < count;
         item = tree->itemBelow(item))
        items.push_back(Handle(item));
    return items;
}

std::vector<HTREEITEM> TreeControl::GetAllItems() const {
    std::vector<HTREEITEM> items;
    for (QTreeWidgetItemIterator it(Tree(GetControl())); *it; ++it)
        items.push_back(Handle(*it));
    return items;
}

int TreeControl::GetVisibleCount() const {
    QTreeWidget* tree = Tree(GetControl());
    QTreeWidgetItem* first = tree->itemAt(0, 0);
    // Takes the top row's height for all rows. A viewport 100 pixels high with rows of 18 gives 5,
    // as the part row is dropped; an empty tree gives 0.
    const int rowHeight = first ? tree->visualItemRect(first).height() : 0;
    return rowHeight > 0 ? tree->viewport()->height() / rowHeight : 0;
}

// The palette alone would not change the existing items, since Recolour gave each an explicit
// background; they have to be coloured again from the new default.
void TreeControl::SetBkColor(COLORREF color) {
    QTreeWidget* tree = Tree(GetControl());
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    tree->setPalette(palette);
    RefreshColors();
}

void TreeControl::SetTextColor(COLORREF color) {
    QTreeWidget* tree = Tree(GetControl());
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Text, ToQColor(color));
    tree->setPalette(palette);
    RefreshColors();
}

void TreeControl::SetItemColors(HTREEITEM item, COLORREF text, COLORREF back) {
    if (!item)
        return;
    Item(item)->setData(0, kTextColorRole, ToQColor(text));
    Item(item)->setData(0, kBackColorRole, ToQColor(back));
    RefreshColors();
}

void TreeControl::SetItemFont(std::string_view face, int height, int weight) {
    QFont font(ToQString(face));
    // A height of 0 or less falls back to 13 pixels, because Qt accepts only positive pixel sizes.
    font.setPixelSize(height > 0 ? height : 13);
    // A weight of 0 or less keeps the font's default; 700 is passed on as it is and 1000 is cut to
    // 900.
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(weight / 10 * 10 > 900 ? 900 : weight));
    Tree(GetControl())->setFont(font);
}

void TreeControl::SetRedraw(bool redraw) {
    Tree(GetControl())->setUpdatesEnabled(redraw);
}

// Follows the order of a real click: OnClick is asked first, even when no item is hit, and may
// refuse the selection.
void TreeControl::ClickItem(HTREEITEM item) {
    if (OnClick() || !item)
        return;
    SelectItem(item);
}

void TreeControl::RightClickItem(HTREEITEM item) {
    OnRightClick(item);
}

void TreeControl::PressKey(UINT key) {
    PreTranslateKeyDown(key);
}

// Signals stay unblocked here, unlike in Expand, so the expansion notifications run as they do for
// the user.
void TreeControl::ToggleItem(HTREEITEM item) {
    if (item)
        Item(item)->setExpanded(!Item(item)->isExpanded());
}

bool TreeControl::PreTranslateKeyDown(UINT key) {
    return OnTreeKeyDown(key);
}

// Reports the cursor last set by UpdateCursor, which may lag behind IsBusy until the mouse moves
// over or enters the tree.
bool TreeControl::ShowsWaitCursor() const {
    return Tree(GetControl())->viewport()->cursor().shape() == Qt::WaitCursor;
}

void TreeControl::RefreshColors() {
    paintedBusy_ = IsBusy();
    Recolour(Tree(GetControl()), paintedBusy_);
}

// Called at every paint; the comparison spares a walk over all items when the busy state is the
// one already shown.
void TreeControl::RefreshColorsIfBusyChanged() {
    if (IsBusy() != paintedBusy_)
        RefreshColors();
}

void TreeControl::UpdateCursor() {
    QWidget* viewport = Tree(GetControl())->viewport();
    if (IsBusy())
        viewport->setCursor(Qt::WaitCursor);
    else
        viewport->unsetCursor();
}

} // namespace TheTovrik::platform
