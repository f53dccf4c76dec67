/*
 * Builds a report list on a QTreeWidget whose top-level items are the rows. A row's value sits in
 * column 0 under the user role; column alignment is kept on the header item, from which a new row
 * copies it. Selection changes travel from the selection model through ReportSelectionChange to
 * OnItemChanged, and deleting and sorting block that model's signals to stay silent. Left presses
 * reach OnItemPress through an event filter on the viewport. CreateList must succeed before rows
 * and columns are touched.
 */
#include "platform/gui/ListControl.h"
#include "platform/gui/QtBridge.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <set>

namespace TheTovrik::platform {

namespace {

constexpr int kDataRole = Qt::UserRole;

// The cast is unchecked and relies on the control being the QTreeWidget that CreateList made.
QTreeWidget* List(QWidget* control) {
    return static_cast<QTreeWidget*>(control);
}

Qt::Alignment AlignmentOf(int format) {
    switch (format) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A selection holds an index for each column, so a selected row of three columns turns up three
// times. The set leaves it once and puts the rows in ascending order.
std::vector<int> RowsOf(const QItemSelection& selection) {
    std::set<int> rows;
    for (const QModelIndex& index : selection.indexes())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

} // namespace

// Hands a left press on the rows to the control before the list acts on it.
class ListEvents final : public QObject {
public:
    explicit ListEvents(ListControl* owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                auto* list = List(owner_->GetControl());
                const QPoint at = mouse->position().toPoint();
                // The filter sits on the viewport, so the position is already in the coordinates
                // itemAt expects, even when the list is scrolled.
                QTreeWidgetItem* item = list->itemAt(at);
                const int row = item ? list->indexOfTopLevelItem(item) : -1;
                UINT flags = MK_LBUTTON;
                if (mouse->modifiers() & Qt::ShiftModifier)
                    flags |= MK_SHIFT;
                if (mouse->modifiers() & Qt::ControlModifier)
                    flags |= MK_CONTROL;
                owner_->OnItemPress(row, flags, POINT{at.x(), at.y()});
            }
        }
        // The press is not consumed: the list goes on to select the row after OnItemPress has
        // returned.
        return QObject::eventFilter(watched, event);
    }

private:
    ListControl* owner_;
};

ListControl::~ListControl() {
    DestroyWindow();
}

bool ListControl::CreateList(Window* parent, const RECT& rect, int controlId, bool multipleSelection) {
    auto* list = new QTreeWidget;
    // A new QTreeWidget has one column of its own; from 0, InsertColumn counts only the columns it
    // added.
    list->setColumnCount(0);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(multipleSelection ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    list->setTextElideMode(Qt::ElideRight);
    list->header()->setSectionsClickable(true);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    if (!CreateControl(parent, rect, controlId, list))
        return false;
    auto* events = new ListEvents(this);
    // The filter is a child of the signal context, and the connections below use it as their
    // context, so all of them end with it.
    events->setParent(SignalContext());
    list->viewport()->installEventFilter(events);
    QObject::connect(list->header(), &QHeaderView::sectionClicked, SignalContext(),
                     [this](int column) { OnColumnClick(column); });
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, SignalContext(),
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         ReportSelectionChange(RowsOf(deselected), RowsOf(selected));
                     });
    return true;
}

void ListControl::ReportSelectionChange(const std::vector<int>& deselected, const std::vector<int>& selected) {
    // Losses go out before gains: moving a single selection from row 2 to row 5 calls
    // OnItemChanged(2, false), then OnItemChanged(5, true). The numbers are fixed beforehand, so a
    // handler that inserts or deletes rows shifts what the remaining ones refer to.
    for (int row : deselected)
        OnItemChanged(row, false);
    for (int row : selected)
        OnItemChanged(row, true);
}

void ListControl::SetHeadingsVisible(bool visible) {
    if (QWidget* control = GetControl())
        List(control)->setHeaderHidden(!visible);
}

int ListControl::InsertColumn(int column, std::string_view heading, int width, int format) {
    QTreeWidget* list = List(GetControl());
    const int count = list->columnCount();
    // With three columns, -1 becomes 0 and 9 becomes 3, the end. Callers should go by the returned
    // position, not the one they passed.
    column = std::clamp(column, 0, count);
    QTreeWidgetItem* header = list->headerItem();
    list->setColumnCount(count + 1);
    // The toolkit appends; the headings after the new column move one place right.
    for (int c = count; c > column; --c) {
        // Working from the right reads each heading before it is overwritten: inserting at 1 among
        // three columns copies 2 to 3, then 1 to 2.
        header->setText(c, header->text(c - 1));
        header->setData(c, Qt::TextAlignmentRole, header->data(c - 1, Qt::TextAlignmentRole));
        list->setColumnWidth(c, list->columnWidth(c - 1));
    }
    header->setText(column, ToQString(heading));
    header->setData(column, Qt::TextAlignmentRole, QVariant(AlignmentOf(format)));
    list->setColumnWidth(column, width);
    return column;
}

int ListControl::GetColumnCount() const {
    return List(GetControl())->columnCount();
}

std::string ListControl::GetColumnHeading(int column) const {
    return FromQString(List(GetControl())->headerItem()->text(column));
}

int ListControl::GetColumnWidth(int column) const {
    return List(GetControl())->columnWidth(column);
}

int ListControl::InsertItem(int index, std::string_view text, intptr_t data) {
    QTreeWidget* list = List(GetControl());
    index = std::clamp(index, 0, list->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(text));
    // Stored as a 64-bit integer, wide enough for a pointer; GetItemData reads it back from the
    // same column and role.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    QTreeWidgetItem* header = list->headerItem();
    // The row takes its alignment at this moment. A column added later does not pass its alignment
    // to rows already present, so columns come first.
    for (int c = 0; c < list->columnCount(); ++c)
        item->setData(c, Qt::TextAlignmentRole, header->data(c, Qt::TextAlignmentRole));
    list->insertTopLevelItem(index, item);
    return index;
}

bool ListControl::SetItemText(int item, int column, std::string_view text) {
    QTreeWidgetItem* row = List(GetControl())->topLevelItem(item);
    // topLevelItem answers null for a row out of range, which settles the row; the column has to
    // be compared separately.
    if (!row || column < 0 || column >= GetColumnCount())
        return false;
    row->setText(column, ToQString(text));
    return true;
}

std::string ListControl::GetItemText(int item, int column) const {
    QTreeWidgetItem* row = List(GetControl())->topLevelItem(item);
    return row ? FromQString(row->text(column)) : std::string();
}

intptr_t ListControl::GetItemData(int item) const {
    QTreeWidgetItem* row = List(GetControl())->topLevelItem(item);
    return row ? static_cast<intptr_t>(row->data(0, kDataRole).toLongLong()) : 0;
}

int ListControl::GetItemCount() const {
    return List(GetControl())->topLevelItemCount();
}

bool ListControl::DeleteItem(int item) {
    QTreeWidget* list = List(GetControl());
    if (item < 0 || item >= list->topLevelItemCount())
        return false;
    const QSignalBlocker block(list->selectionModel());
    // Taking the item out hands its ownership to the caller, so it must be deleted here.
    delete list->takeTopLevelItem(item);
    return true;
}

void ListControl::DeleteAllItems() {
    QTreeWidget* list = List(GetControl());
    const QSignalBlocker block(list->selectionModel());
    list->clear();
    // The scroll bars follow the empty list now, not at the toolkit's next delayed layout.
    list->doItemsLayout();
}

bool ListControl::IsItemSelected(int item) const {
    QTreeWidgetItem* row = List(GetControl())->topLevelItem(item);
    return row && row->isSelected();
}

// In single selection, selecting a row moves the focus to it as well; in the other cases the focus
// stays where it was. The selection model reports the change either way, and a call that changes
// nothing reports nothing.
void ListControl::SetItemSelected(int item, bool selected) {
    QTreeWidget* list = List(GetControl());
    QTreeWidgetItem* row = list->topLevelItem(item);
    if (!row)
        return;
    // A list of single selection keeps one selected row, whoever selects it: the change is one
    // step, so the row that loses the selection never leaves the list without one.
    if (selected && list->selectionMode() == QAbstractItemView::SingleSelection)
        list->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        row->setSelected(selected);
}

int ListControl::GetFocusedItem() const {
    QTreeWidget* list = List(GetControl());
    QTreeWidgetItem* current = list->currentItem();
    return current ? list->indexOfTopLevelItem(current) : -1;
}

void ListControl::SetFocusedItem(int item) {
    QTreeWidget* list = List(GetControl());
    // NoUpdate moves the focus alone. The overloads without a selection flag may select the row
    // too, which would be reported.
    if (QTreeWidgetItem* row = list->topLevelItem(item))
        list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
}

std::vector<int> ListControl::GetSelectedItems() const {
    std::vector<int> rows;
    QTreeWidget* list = List(GetControl());
    // Goes through the rows themselves because the toolkit's own list of selected items promises
    // no order; GetFirstSelectedItem relies on the topmost coming first.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

int ListControl::GetFirstSelectedItem() const {
    const std::vector<int> rows = GetSelectedItems();
    return rows.empty() ? -1 : rows.front();
}

void ListControl::SortItems(const std::function<bool(int, int)>& less) {
    QTreeWidget* list = List(GetControl());
    const int count = list->topLevelItemCount();
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The comparison gets the indexes from before the sort, so no row may move until the order is
    // complete. It must be a strict ordering, false for equal rows, which then keep their
    // sequence. Rows C, A, B give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<QTreeWidgetItem*> items;
    for (int index : order)
        items.push_back(list->topLevelItem(index));
    // A row loses its selection when it is taken out of the list, so the selected items are
    // remembered by pointer, which stays valid through the move.
    std::vector<QTreeWidgetItem*> selected;
    for (QTreeWidgetItem* item : items) {
        if (item->isSelected())
            selected.push_back(item);
    }
    QTreeWidgetItem* current = list->currentItem();
    // Blocked until the method returns, since both emptying the list and selecting the rows again
    // would otherwise reach OnItemChanged.
    const QSignalBlocker block(list->selectionModel());
    // The rows are taken out one by one because clear would delete the items that are added back
    // below.
    while (list->topLevelItemCount() > 0)
        list->takeTopLevelItem(0);
    for (QTreeWidgetItem* item : items)
        list->addTopLevelItem(item);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    if (current)
        list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void ListControl::EnsureVisible(int item) {
    QTreeWidget* list = List(GetControl());
    if (QTreeWidgetItem* row = list->topLevelItem(item))
        list->scrollToItem(row);
}

bool ListControl::IsEnsuredVisible(int item) const {
    QTreeWidget* list = List(GetControl());
    QTreeWidgetItem* row = list->topLevelItem(item);
    // Both rectangles are in viewport coordinates. A row that is only partly in view counts as
    // visible.
    return row && list->viewport()->rect().intersects(list->visualItemRect(row));
}

void ListControl::ClickItem(int item) {
    QTreeWidget* list = List(GetControl());
    QTreeWidgetItem* row = list->topLevelItem(item);
    if (!row)
        return;
    // Scrolling comes first, since a row outside the viewport has no place there that a press
    // could hit.
    list->scrollToItem(row);
    const QPoint at = list->visualItemRect(row).center();
    // The events go to the viewport, so they pass the filter and the list's own handling like
    // those of a real mouse: OnItemPress comes first, then any selection change. They are sent,
    // not posted, so the handlers have run when this method returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

// Emits the header's own signal, so OnColumnClick is reached over the same connection as for the
// user's click. A column out of range is ignored.
void ListControl::ClickColumn(int column) {
    if (column >= 0 && column < GetColumnCount())
        emit List(GetControl())->header()->sectionClicked(column);
}

void ListControl::PressKey(UINT key) {
    PreTranslateKeyDown(key);
}

} // namespace TheTovrik::platform
