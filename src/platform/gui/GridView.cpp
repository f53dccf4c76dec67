/*
 * Shows a grid of cells with headings through a QTableView and turns what happens there into calls
 * on GridView's OnView and View methods, which supply the contents and decide what is allowed. The
 * model, selection, delegate, table and event filter work on one shared GridViewParts; its owner
 * pointer is cleared when the window goes, after which they fall back to plain Qt behaviour or do
 * nothing. Changes the program makes run under the programmatic flag, so they are not reported as
 * the user's. CreateGridView must come first, as the other calls do nothing without a table. The
 * last methods send made-up mouse, key and drop events along the same path as real ones.
 */
#include "platform/gui/GridView.h"
#include "platform/gui/Cp1252Entry.h"
#include "platform/gui/DC.h"
#include "platform/gui/FontData.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/WindowWidget.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace TheTovrik::platform {

namespace {

// How close to a border the mouse must be to size (the toolkit's grip margin).
constexpr int kBorderGrip = 3;
// Pixels kept free left and right of a cell's content, and between a check box and the text after
// it.
constexpr int kCellMargin = 2;
// Qt counts wheel turns in eighths of a degree, and one notch is 15 degrees: 15 * 8 = 120.
constexpr int kWheelStep = 120;

// One answer shared by all grids of the process, built on first use. While it is empty ShowMenu
// opens a real popup; once set, it picks the item without one.
GridView::MenuAnswer& MenuAnswerSeam() {
    static GridView::MenuAnswer answer;
    return answer;
}

// DT_LEFT and DT_TOP are zero in Windows and cannot be tested for, so no horizontal flag means
// left, and without DT_BOTTOM the text is centred vertically. DT_CENTER is tested before DT_RIGHT
// and wins when both are set, which the headings rely on.
Qt::Alignment ToQtAlignment(UINT flags) {
    Qt::Alignment alignment = Qt::AlignLeft;
    if (flags & DT_CENTER)
        alignment = Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        alignment = Qt::AlignRight;
    if (flags & DT_BOTTOM)
        return alignment | Qt::AlignBottom;
    return alignment | Qt::AlignVCenter;
}

POINT ToPoint(const QPoint& point) {
    return POINT{point.x(), point.y()};
}

// Moves the corner into the other widget's coordinates and keeps the size, as nesting widgets does
// not scale them. The widget named by to must be an ancestor of widget, as mapTo demands.
RECT Relative(const QRect& rect, const QWidget* widget, const QWidget* to) {
    return FromQRect(QRect(widget->mapTo(to, rect.topLeft()), rect.size()));
}

// Past the last row or column the headings show the grid's background, as the cells' area does:
// an empty heading there reads as one more row or column that is not in the grid.
class HeadingStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderEmptyArea) {
            // Base is the palette role SetViewBackground sets, so a new background colour reaches
            // this area too.
            painter->fillRect(option->rect, option->palette.base());
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

// The cells as the item view asks for them; every answer comes from the owner.
class GridModel final : public QAbstractTableModel {
public:
    explicit GridModel(GridView* owner) : owner_(owner) {}

    // Qt also asks for the children of a cell, as models may be trees. A valid parent is such a
    // cell and has no rows; the same goes for the columns.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || !owner_ ? 0 : owner_->ViewRowCount();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() || !owner_ ? 0 : owner_->ViewColCount();
    }
    // Colours, fonts and check marks are not answered here, as the delegate reads them from the
    // look itself when it paints. Mind the order: the owner takes column then row, a Qt index is
    // made from row then column.
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !owner_)
            return {};
        GridCellLook look;
        owner_->ViewCell(index.column(), index.row(), look);
        return ToQString(look.text);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != Qt::FontRole) || !owner_)
            return {};
        // A heading is asked for as a cell with -1 in the other direction: the heading of column 3
        // is cell (3, -1), the heading of row 5 is cell (-1, 5).
        GridCellLook look;
        if (orientation == Qt::Horizontal)
            owner_->ViewCell(section, -1, look);
        else
            owner_->ViewCell(-1, section, look);
        // Adding DT_CENTER centres every heading across, whatever side the look names; its
        // DT_BOTTOM still counts.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(ToQtAlignment(look.alignment | DT_CENTER));
        // An empty answer leaves the header with its own font.
        if (role == Qt::FontRole)
            return look.font.IsNull() ? QVariant() : QVariant(look.font.GetData()->font);
        return ToQString(look.text);
    }
    // Every cell claims to be editable, as the table would otherwise refuse to open an editor at
    // all. Whether this cell may be edited is asked later, in GridDelegate::createEditor.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    // A reset makes the view drop its selection, current cell and open editor and read the counts
    // anew, so whoever needs the current cell afterwards must set it again.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // The view is gone: the model has no cells any more.
    void Detach() {
        beginResetModel();
        // The owner goes between begin and end: when the view reads the counts again at the end of
        // the reset it already gets 0 rows and 0 columns.
        owner_ = nullptr;
        endResetModel();
    }
    void Changed(int firstRow, int firstCol, int lastRow, int lastCol) {
        // Both ends are inclusive, so an empty grid arrives here with a last row or column of -1
        // and is dropped before an invalid index could be sent.
        if (lastRow < firstRow || lastCol < firstCol)
            return;
        emit dataChanged(index(firstRow, firstCol), index(lastRow, lastCol), {Qt::DisplayRole});
    }

private:
    GridView* owner_;
};

// Asks the owner before the current cell moves, and tells it afterwards.
class GridSelection final : public QItemSelectionModel {
public:
    GridSelection(QAbstractItemModel* model, GridViewParts* parts) : QItemSelectionModel(model), parts_(parts) {}
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

private:
    GridViewParts* parts_;
};

// The state the table, the selection, the delegate and the event filter share. It is made a child
// of the table and is deleted with it; GridView holds a plain pointer that OnDestroy sets to null.
class GridViewParts final : public QObject {
public:
    explicit GridViewParts(GridView* owner) : owner_(owner) {}

    // Null once the window is destroyed. Code that can run from a Qt event must test it before
    // calling the owner.
    GridView* owner_;
    GridTable* table = nullptr;
    GridModel* model = nullptr;
    GridDelegate* delegate = nullptr;
    // Set while the program, not the user, moves or sizes things.
    bool programmatic = false;
    // Set while the current cell moves, by the user or by SetCurrentCell. It tells scrollTo that
    // the scroll comes from that move, so the owner is asked whether it may happen.
    bool movingCurrent = false;
    // While set, NoteScroll does nothing, so a scroll still waiting for the owner's answer is not
    // reported.
    bool holdScrollNotes = false;
    // The first visible row and column as last told to the owner. NoteScroll compares against them
    // to see whether anything has changed.
    int lastTop = 0;
    int lastLeft = 0;
    // Text a press has made ready to be dragged; empty means none. The release or the start of the
    // drag clears it, so it serves one press.
    std::string pendingDrag;
    QPoint pressPoint;
    // A heading edge being dragged: 0 none, 1 the top heading, 2 the side heading.
    int headingDrag = 0;
    // A column or row border being dragged, -1 none.
    int sizingCol = -1;
    int sizingRow = -1;
    // Set when the owner refused to let a column be dragged. The headings are then unmovable until
    // this press is released.
    bool refuseColumnDrag = false;
    // Menu items as id and text. An id of 0 stands for no choice, so an item needs another id to
    // be reported.
    std::vector<std::pair<int, std::string>> menu;

    void NoteScroll();
    void Detach();
    // The middle of a cell in the coordinates of the table's viewport.
    QPoint CellCentre(int col, int row) const;
    bool CellEvent(QEvent* event);
    bool HeadingEvent(QHeaderView* header, QEvent* event);
    bool CornerEvent(QEvent* event);
    void ShowMenu(int section, int col, int row, const QPoint& global);
    void ShowHint(bool shown, const std::string& text, const QPoint& global);
    UINT ButtonMessage(const QMouseEvent* mouse) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The table itself, passing keys, mouse and scrolling on to the owner. It starts with null parts
// because the parts need the table as their parent, and without parts or owner it behaves as a
// plain QTableView.
class GridTable final : public QTableView {
public:
    explicit GridTable(GridViewParts* parts) : parts_(parts) {}
    void SetParts(GridViewParts* parts) { parts_ = parts; }
    bool Live() const { return parts_ && parts_->owner_; }

    // The base class would jump to a cell whose text starts with the typed letters. Here typed
    // characters belong to the owner, which gets them through OnViewChar.
    void keyboardSearch(const QString&) override {}

    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        if (!Live()) {
            QTableView::scrollTo(index, hint);
            return;
        }
        // The old place is the one last reported to the owner; the bar values are kept beside it
        // so that a refused scroll can be undone exactly.
        const int oldTop = parts_->lastTop;
        const int oldLeft = parts_->lastLeft;
        const int oldV = verticalScrollBar()->value();
        const int oldH = horizontalScrollBar()->value();
        // The move is told once it is allowed, not while the bars follow the cell.
        parts_->holdScrollNotes = true;
        QTableView::scrollTo(index, hint);
        // With no rows or columns there is nothing at position 0 and Qt answers -1, which counts
        // as 0 here and in NoteScroll, so both compare the same numbers.
        const int newTop = rowAt(0) < 0 ? 0 : rowAt(0);
        const int newLeft = columnAt(0) < 0 ? 0 : columnAt(0);
        // Only a scroll that follows the current cell is put to the owner. When it refuses, the
        // bars go back while notes are still held: with row 4 first and 5 refused, NoteScroll then
        // finds 4 again and reports nothing.
        if ((newTop != oldTop || newLeft != oldLeft) && parts_->movingCurrent &&
            !parts_->owner_->OnViewCanScroll(oldLeft, newLeft, oldTop, newTop)) {
            verticalScrollBar()->setValue(oldV);
            horizontalScrollBar()->setValue(oldH);
        }
        parts_->holdScrollNotes = false;
        parts_->NoteScroll();
    }

    // The scroll ranges follow the rows at once, not at the next turn of the loop.
    void UpdateGeometries() { updateGeometries(); }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (!Live())
            return QTableView::moveCursor(action, modifiers);
        const QModelIndex current = currentIndex();
        const int last = model()->rowCount() - 1;
        if (current.isValid() && (action == MoveDown || action == MovePageDown)) {
            // A page is the viewport's height in rows of the current height, at least 1. The inner
            // max keeps a row of height 0 from dividing by zero.
            const int step = action == MoveDown ? 1 : std::max(1, viewport()->height() / std::max(1, rowHeight(current.row())));
            // With 10 rows last is 9. Down from row 8 gives past 0 and no call; down from row 9
            // gives 1, so OnViewPastEnd(10, 1). A page of 10 rows from row 5 gives 6. The owner is
            // told before the base class works out the target, so that is measured against the
            // rows the owner leaves.
            const int past = current.row() + step - last;
            if (past > 0)
                parts_->owner_->OnViewPastEnd(last + 1, past);
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!Live()) {
            QTableView::keyPressEvent(event);
            return;
        }
        // The owner sees the key before the table does, and a true answer swallows it: no
        // character is reported and the current cell stays put. Keys without a virtual key code
        // skip this step.
        UINT vk = WindowWidget::VirtualKey(*event);
        if (vk != 0 && parts_->owner_->OnViewKeyDown(&vk)) {
            event->accept();
            return;
        }
        // A key that would type a character Windows-1252 lacks types nothing.
        if (!FromTypedQString(event->text())) {
            event->accept();
            return;
        }
        // Each printable character goes to the owner; control characters such as the one Return
        // carries are skipped. The base class still gets the key afterwards, for moving about.
        for (const QChar c : event->text()) {
            if (!c.isPrint())
                continue;
            // The byte goes through unsigned char because char may be signed: é is 0xE9 in
            // Windows-1252 and must arrive as 233, not as a negative value widened to a huge one.
            UINT ch = static_cast<unsigned char>(FromQString(QString(c))[0]);
            parts_->owner_->OnViewChar(&ch);
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        // The base class goes first, so the current cell has already moved when the owner hears of
        // the button. Live is tested afterwards because that move can run owner code.
        QTableView::mousePressEvent(event);
        if (!Live())
            return;
        // Set before the owner is told of the press, which is when it may call PrepareTextDrag;
        // mouseMoveEvent measures the drag distance from here.
        parts_->pressPoint = event->position().toPoint();
        parts_->CellEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QTableView::mouseReleaseEvent(event);
        if (!Live())
            return;
        parts_->CellEvent(event);
        parts_->pendingDrag.clear();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTableView::mouseDoubleClickEvent(event);
        if (Live())
            parts_->CellEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!Live()) {
            QTableView::mouseMoveEvent(event);
            return;
        }
        if ((event->buttons() & Qt::LeftButton) && !parts_->pendingDrag.empty() &&
            (event->position().toPoint() - parts_->pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            // The drag waits until the mouse has left the press point by Qt's drag distance,
            // sideways and downwards steps added: 6 right and 4 down count as 10. A plain click
            // with a shaky hand therefore starts none.
            auto* drag = new QDrag(this);
            auto* data = new QMimeData;
            data->setText(ToQString(parts_->pendingDrag));
            drag->setMimeData(data);
            // Cleared before exec, which runs its own event loop until the drop: a further mouse
            // move must not start a second drag. Returning without the base class keeps the move
            // from stretching the selection.
            parts_->pendingDrag.clear();
            drag->exec(Qt::CopyAction);
            return;
        }
        QTableView::mouseMoveEvent(event);
        parts_->CellEvent(event);
    }

private:
    GridViewParts* parts_;
};

void GridSelection::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
    if (!parts_->owner_) {
        QItemSelectionModel::setCurrentIndex(index, command);
        return;
    }
    const QModelIndex old = currentIndex();
    // The owner hears of a move only if it is the user's, goes to a real cell and leaves the
    // present one. Clearing the current cell or clicking it again passes through unasked.
    const bool byUser = !parts_->programmatic && index.isValid() && index != old;
    // A refusal returns before the base class runs, so the current cell stays and the selection
    // command is dropped with it.
    if (byUser && old.isValid() &&
        !parts_->owner_->OnViewCanMove(old.column(), old.row(), index.column(), index.row()))
        return;
    const bool moving = parts_->movingCurrent;
    // The earlier value is kept and put back rather than set to false, because SetCurrentCell
    // raises the flag around this call and still needs it for its own scroll.
    parts_->movingCurrent = moving || byUser;
    QItemSelectionModel::setCurrentIndex(index, command);
    parts_->movingCurrent = moving;
    // Told last, when the table already answers with the new cell.
    if (byUser)
        parts_->owner_->OnViewCurrentMoved(index.column(), index.row());
}

// Draws the cells by their style and runs the in-place editor under the owner's rules.
class GridDelegate final : public QStyledItemDelegate {
public:
    GridDelegate(GridViewParts* parts, QObject* parent) : QStyledItemDelegate(parent), parts_(parts) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Returning null is how a refusal reaches Qt: the view then opens no editor and EditCell
    // reports false. The cell is remembered because Finish and the key filter are given no index.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (!parts_->owner_ || !parts_->owner_->OnViewEditStarting(index.column(), index.row()))
            return nullptr;
        auto* editor = new QLineEdit(parent);
        KeepToCp1252(*editor);
        editor->setFrame(false);
        editing_ = editor;
        editCol_ = index.column();
        editRow_ = index.row();
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        // The view calls this again when the cell is refreshed under an open editor. Text the user
        // has already changed is kept; untouched text follows the new value.
        if (!line->isModified())
            line->setText(index.data(Qt::EditRole).toString());
    }
    // Left empty because the model stores nothing: the text goes to the owner through
    // OnViewEditFinished.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Qt deletes the editor later, so the pointer is cleared by hand; otherwise IsEditorOpen
        // would still say yes in between.
        if (editor == editing_)
            editing_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QLineEdit* Editor() const { return editing_; }
    // Closes without asking the owner and without handing it the text. The pointer is cleared
    // before the signal, so the focus loss that closing brings about no longer matches in
    // eventFilter and does not end the edit a second time.
    void Close() {
        if (QLineEdit* editor = editing_) {
            editing_ = nullptr;
            emit closeEditor(editor, NoHint);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks the owner to end the edit; true when the editor closed.
    bool Finish(bool cancelled);

    GridViewParts* parts_;
    // Becomes null by itself when Qt deletes the editor, for instance after a model reset. These
    // fields are mutable because Qt declares the create and destroy calls const.
    mutable QPointer<QLineEdit> editing_;
    mutable int editCol_ = -1;
    mutable int editRow_ = -1;
};

// Draws in three layers: background, content by style, then the focus frame on the current cell.
// The base class's painting is not used, so anything a cell is to show has to be drawn here.
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    GridView* owner = parts_->owner_;
    if (!owner)
        return;
    GridCellLook look;
    owner->ViewCell(index.column(), index.row(), look);
    const QRect rect = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->fillRect(rect, ToQColor(selected ? look.highlightBackColor : look.backColor));
    if (!look.font.IsNull())
        painter->setFont(look.font.GetData()->font);
    const QColor textColor = ToQColor(selected ? look.highlightTextColor : look.textColor);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QRect inner = rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
    switch (look.style) {
    case GridCellStyle::CheckBox: {
        QStyleOptionButton box;
        box.initFrom(option.widget);
        // The state is built afresh in each style, since initFrom copies the table's own: a
        // focused or disabled table would otherwise show in the look of each box.
        box.state = QStyle::State_Enabled | (look.checked ? QStyle::State_On : QStyle::State_Off);
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, option.widget);
        // Centres the box on the row. For a row at 40 with height 20 the centre is 49; a box of 13
        // starts at 49 - 6 = 43.
        box.rect = QRect(inner.left(), rect.center().y() - size / 2, size, size);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        painter->setPen(textColor);
        painter->drawText(inner.adjusted(size + kCellMargin, 0, 0, 0), ToQtAlignment(look.alignment),
                          ToQString(look.text));
        break;
    }
    case GridCellStyle::Button: {
        QStyleOptionButton button;
        button.initFrom(option.widget);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        // Stays one pixel inside the cell, so the cell's background shows around the button.
        button.rect = rect.adjusted(1, 1, -1, -1);
        button.text = ToQString(look.text);
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        break;
    }
    case GridCellStyle::Progress: {
        QStyleOptionProgressBar bar;
        bar.initFrom(option.widget);
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        bar.rect = rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        // Keeps the bar within its range: 130 is drawn as full and -5 as empty.
        bar.progress = std::clamp(look.percent, 0, 100);
        bar.text = ToQString(look.text);
        bar.textVisible = !look.text.empty();
        bar.textAlignment = Qt::AlignCenter;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
        break;
    }
    case GridCellStyle::OwnerDrawn: {
        // The owner draws with the same painter. What it changes there is undone by the restore
        // after the switch.
        DC dc(*painter);
        owner->DrawViewCell(dc, FromQRect(rect), index.column(), index.row());
        break;
    }
    case GridCellStyle::Text:
        painter->setPen(textColor);
        // TextSingleLine turns line breaks into spaces, so a longer text runs on in one line and
        // the vertical alignment holds.
        painter->drawText(inner, ToQtAlignment(look.alignment) | Qt::TextSingleLine, ToQString(look.text));
        break;
    }
    painter->restore();
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (view && view->currentIndex() == index) {
        // The focus frame is drawn inverting: the painter's state goes back after it.
        painter->save();
        {
            // The inner block ends the DC before the painter is restored, so the DC does not
            // outlive the state it works on.
            DC dc(*painter);
            owner->DrawViewFocus(dc, FromQRect(rect));
        }
        painter->restore();
    }
}

bool GridDelegate::Finish(bool cancelled) {
    // The pointer is kept apart because the owner's answer below may close the editor or open
    // another.
    QLineEdit* editor = editing_;
    if (!editor || !parts_->owner_)
        return true;
    const std::string text = FromQString(editor->text());
    // A refusal leaves the editor open with its text. The text is passed on for a cancelled edit
    // too; the owner tells the cases apart by the flag.
    if (!parts_->owner_->OnViewEditFinished(editCol_, editRow_, text, cancelled))
        return false;
    // If the owner has called CloseEditor in the meantime the pointer no longer matches, and the
    // closing signal is not sent twice.
    if (editing_ == editor) {
        editing_ = nullptr;
        emit closeEditor(editor, cancelled ? RevertModelCache : NoHint);
    }
    return true;
}

bool GridDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The base class's filter is not called, so Enter, Escape and Tab follow the rules below
    // alone.
    if (watched != editing_ || !parts_->owner_)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Leaving the editor ends the edit as Enter does. The event still goes on, so that the
        // line edit can drop its cursor.
        Finish(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    UINT vk = WindowWidget::VirtualKey(*key);
    GridView* owner = parts_->owner_;
    if (vk != 0)
        owner->OnViewEditorKeyDown(&vk);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Finish(false);
        return true;
    case Qt::Key_Escape:
        Finish(true);
        return true;
    case Qt::Key_Tab: {
        // Copied before Finish, since the owner may open another editor in its answer and these
        // fields would then name that cell.
        const int col = editCol_;
        const int row = editRow_;
        int newCol = col + 1;
        int newRow = row;
        if (!Finish(false))
            return true;
        // The proposal is the next column of the same row, and the owner may write another cell
        // into it. In the last column there is no proposal: with 5 columns, Tab in column 4 gives
        // 5, and the edit just ends.
        if (newCol < owner->ViewColCount() && owner->OnViewEditMoveOn(col, row, &newCol, &newRow)) {
            QTableView* table = parts_->table;
            // This move runs through GridSelection and the owner may refuse it. The editor opens
            // in the new cell only if the current cell really got there.
            table->setCurrentIndex(table->model()->index(newRow, newCol));
            if (table->currentIndex() == table->model()->index(newRow, newCol))
                owner->EditCell(newCol, newRow);
        }
        return true;
    }
    default:
        break;
    }
    // Refused before the owner sees it, as the editor's own check would refuse it after.
    if (!FromTypedQString(key->text()))
        return true;
    // One refused character swallows the whole key, which is how an owner limits a cell to digits,
    // say. Backspace and the like carry no printable character and pass unasked.
    for (const QChar c : key->text()) {
        if (!c.isPrint())
            continue;
        UINT ch = static_cast<unsigned char>(FromQString(QString(c))[0]);
        if (!owner->OnViewEditKey(editCol_, editRow_, &ch))
            return true;
    }
    return false;
}

// Follows the scrolling: a cell scrolled out of view gives a point outside the viewport, so the
// methods that click on cells should have theirs in view.
QPoint GridViewParts::CellCentre(int col, int row) const {
    return table->visualRect(model->index(row, col)).center();
}

// Cuts both ways to the owner: the model's, which also empties the table, and this one. Events
// that still reach the table find no owner and are not passed on.
void GridViewParts::Detach() {
    model->Detach();
    owner_ = nullptr;
}

// Both scroll bars and scrollTo end here. A report goes out only when the first visible row or
// column has changed, so a bar signal that leaves both in place stays silent.
void GridViewParts::NoteScroll() {
    if (holdScrollNotes || !owner_)
        return;
    const int top = table->rowAt(0) < 0 ? 0 : table->rowAt(0);
    const int left = table->columnAt(0) < 0 ? 0 : table->columnAt(0);
    if (top == lastTop && left == lastLeft)
        return;
    // The new place is stored before the owner is called: if it scrolls again from there, the
    // nested report starts from the right numbers.
    const int oldTop = lastTop;
    const int oldLeft = lastLeft;
    lastTop = top;
    lastLeft = left;
    owner_->OnViewScrolled(oldLeft, left, oldTop, top);
}

UINT GridViewParts::ButtonMessage(const QMouseEvent* mouse) const {
    const bool right = mouse->button() == Qt::RightButton;
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick:
        // A right double click counts as one more right press; just the left button has a
        // double-click message here.
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDBLCLK;
    default:
        return 0;
    }
}

// Expects a mouse event and a live owner, which the callers in GridTable have tested. Clicks and
// moves beyond the last row or column are not passed on.
bool GridViewParts::CellEvent(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint local = mouse->position().toPoint();
    const QModelIndex index = table->indexAt(local);
    // The owner works in the coordinates of the whole table, headings included, while the event is
    // in those of the viewport. With the viewport at (30, 20), a click at (5, 5) is reported at
    // (35, 25).
    const POINT point = ToPoint(table->viewport()->mapTo(table, local));
    const RECT rect = index.isValid() ? Relative(table->visualRect(index), table->viewport(), table) : RECT{};
    const int col = index.isValid() ? index.column() : -1;
    const int row = index.isValid() ? index.row() : -1;
    if (event->type() == QEvent::MouseMove) {
        if (index.isValid())
            owner_->OnViewMouseMove(col, row, point, mouse->buttons() & Qt::LeftButton ? MK_LBUTTON : 0);
        return false;
    }
    if (!index.isValid())
        return false;
    return owner_->OnViewButton(ButtonMessage(mouse), kGridSectionCells, col, row, rect, point);
}

void GridViewParts::ShowHint(bool shown, const std::string& text, const QPoint& global) {
    if (shown && !text.empty())
        // Cell texts come from the server: shown as they stand, never read as markup.
        QToolTip::showText(global, Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpaceNoWrap), table);
    else
        QToolTip::hideText();
}

void GridViewParts::ShowMenu(int section, int col, int row, const QPoint& global) {
    // The owner is asked at the moment the menu would open, and can still call it off. With no
    // items set it is not asked.
    if (menu.empty() || !owner_->OnViewMenuStarting(col, row, section))
        return;
    int chosen = 0;
    if (MenuAnswerSeam()) {
        chosen = MenuAnswerSeam()(menu);
    } else {
        QMenu popup(table);
        for (const auto& [id, text] : menu)
            popup.addAction(ToQString(text))->setData(id);
        if (QAction* action = popup.exec(global))
            chosen = action->data().toInt();
    }
    // Still 0 when the user closed the popup without choosing.
    if (chosen != 0)
        owner_->OnViewMenuItem(col, row, section, chosen);
}

bool GridViewParts::HeadingEvent(QHeaderView* header, QEvent* event) {
    const bool top = header->orientation() == Qt::Horizontal;
    const int section = top ? kGridSectionTopHeading : kGridSectionSideHeading;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint local = mouse->position().toPoint();
        // The same code serves both headings: along is the position in the row of sections, across
        // the position through the heading's thickness. On the top heading that is x and y, on the
        // side heading y and x.
        const int along = top ? local.x() : local.y();
        const int across = top ? local.y() : local.x();
        const int thickness = top ? header->height() : header->width();
        if (event->type() == QEvent::MouseMove) {
            if (headingDrag != 0 && (mouse->buttons() & Qt::LeftButton)) {
                // The thickness follows the mouse, and the owner may replace it through the
                // pointer; at 0 or less SetHeadingSizes hides the heading. That call takes both
                // sizes, so the other one is read back from its header.
                int size = std::max(0, across);
                owner_->OnViewHeadingSizing(top, &size, false);
                owner_->SetHeadingSizes(top ? size : table->verticalHeader()->width(),
                                        top ? table->horizontalHeader()->height() : size);
                return true;
            }
            return false;
        }
        if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonRelease) {
            if (headingDrag != 0) {
                // Ended before the owner is called, with true for the final size. The moves have
                // already applied the thickness, so the present one is the result.
                headingDrag = 0;
                int size = thickness;
                owner_->OnViewHeadingSizing(top, &size, true);
                owner_->SetHeadingSizes(top ? size : table->verticalHeader()->width(),
                                        top ? table->horizontalHeader()->height() : size);
                return true;
            }
            // A border drag ends here: the owner gets the last size and may correct it. The code
            // then runs on and returns false, because the header has to see the release to end its
            // own drag.
            const int sized = top ? sizingCol : sizingRow;
            if (sized >= 0) {
                sizingCol = -1;
                sizingRow = -1;
                int size = header->sectionSize(sized);
                if (top)
                    owner_->OnViewColumnSizing(sized, &size, true);
                else
                    owner_->OnViewRowSizing(sized, &size, true);
                const bool was = programmatic;
                programmatic = true;
                header->resizeSection(sized, size);
                programmatic = was;
            }
        }
        const int logical = header->logicalIndexAt(along);
        if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
            // The outer edge is tested before the borders, so it wins where they meet. In a
            // heading 20 high, y from 17 on takes hold of it. Returning true keeps the press from
            // the header, which would otherwise start moving or sizing a section.
            if (across >= thickness - kBorderGrip) {
                if (!owner_->OnViewCanSizeHeading(top))
                    return true;
                headingDrag = top ? 1 : 2;
                return true;
            }
            // The border after a section, or the one before it.
            int border = -1;
            // For a section from 100 to 150, x from 147 takes its own border and x from 100 to 102
            // that of the section before. The neighbour is looked up by visual place, and the
            // first section has none.
            if (logical >= 0) {
                const int start = header->sectionViewportPosition(logical);
                const int end = start + header->sectionSize(logical);
                if (end - along <= kBorderGrip)
                    border = logical;
                else if (along - start < kBorderGrip && header->visualIndex(logical) > 0)
                    border = header->logicalIndex(header->visualIndex(logical) - 1);
            }
            if (border >= 0) {
                // A refusal swallows the press, so the header never begins to size. Otherwise the
                // header does the sizing itself and the noted section lets the sectionResized
                // handler know it is the user's; the owner hears no button press.
                if (!(top ? owner_->OnViewCanSizeColumn(border) : owner_->OnViewCanSizeRow(border)))
                    return true;
                (top ? sizingCol : sizingRow) = border;
                return false;
            }
            // The header would drag the column by itself, so a refusal switches moving off just
            // for this press; the release below switches it on again.
            if (top && header->sectionsMovable() && logical >= 0 && !owner_->OnViewCanDragColumn(logical)) {
                refuseColumnDrag = true;
                header->setSectionsMovable(false);
            }
        }
        // Past the last section the index is -1 and the owner is not told of the button.
        if (logical >= 0) {
            const QRect sectionRect = top ? QRect(header->sectionViewportPosition(logical), 0,
                                                  header->sectionSize(logical), header->height())
                                          : QRect(0, header->sectionViewportPosition(logical), header->width(),
                                                  header->sectionSize(logical));
            const RECT rect = Relative(sectionRect, header->viewport(), table);
            const POINT point = ToPoint(header->viewport()->mapTo(table, local));
            const int col = top ? logical : -1;
            const int row = top ? -1 : logical;
            owner_->OnViewButton(ButtonMessage(mouse), section, col, row, rect, point);
        }
        if (refuseColumnDrag && event->type() == QEvent::MouseButtonRelease) {
            refuseColumnDrag = false;
            header->setSectionsMovable(true);
        }
        return false;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int logical = header->logicalIndexAt(top ? help->pos().x() : help->pos().y());
        std::string text;
        ShowHint(owner_->OnViewHint(top ? logical : -1, top ? -1 : logical, section, &text), text,
                 help->globalPos());
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // Past the last section this is -1, and the menu is offered for the heading with no column
        // or row.
        const int logical = header->logicalIndexAt(top ? menuEvent->pos().x() : menuEvent->pos().y());
        ShowMenu(section, top ? logical : -1, top ? -1 : logical, menuEvent->globalPos());
        return true;
    }
    default:
        return false;
    }
}

bool GridViewParts::CornerEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // QTableView makes this button itself and gives no access to it, so it is found by its
        // type.
        auto* corner = static_cast<QWidget*>(table->findChild<QAbstractButton*>());
        const RECT rect = Relative(corner->rect(), corner, table);
        const POINT point = ToPoint(corner->mapTo(table, mouse->position().toPoint()));
        owner_->OnViewButton(ButtonMessage(mouse), kGridSectionCorner, -1, -1, rect, point);
        // The corner button would select the whole table; the grid's own rules decide that.
        return true;
    }
    case QEvent::ContextMenu:
        ShowMenu(kGridSectionCorner, -1, -1, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

// Returning true ends an event here, false lets the widget have it. Mouse events on the cells pass
// through to the handlers in GridTable.
bool GridViewParts::eventFilter(QObject* watched, QEvent* event) {
    if (!owner_)
        return false;
    if (watched == table->horizontalHeader()->viewport())
        return HeadingEvent(table->horizontalHeader(), event);
    if (watched == table->verticalHeader()->viewport())
        return HeadingEvent(table->verticalHeader(), event);
    // The filter sits on four widgets, so what is neither heading nor the viewport is the corner
    // button.
    if (watched != table->viewport())
        return CornerEvent(event);
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = table->indexAt(help->pos());
        std::string text;
        // Outside the cells the owner is not asked, and ShowHint then hides a hint left from
        // before.
        ShowHint(index.isValid() && owner_->OnViewHint(index.column(), index.row(), kGridSectionCells, &text), text,
                 help->globalPos());
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const QModelIndex index = table->indexAt(menuEvent->pos());
        if (index.isValid())
            ShowMenu(kGridSectionCells, index.column(), index.row(), menuEvent->globalPos());
        return true;
    }
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A null pointer tells the owner that the drag carries no text at all, which differs from
        // an empty text.
        const std::string text = drag->mimeData()->hasText() ? FromQString(drag->mimeData()->text()) : "";
        if (owner_->OnViewDragEnter(drag->mimeData()->hasText() ? &text : nullptr) != 0)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::Drop: {
        // A drag-move event is a kind of drop event in Qt, so one cast fits both.
        auto* drop = static_cast<QDropEvent*>(event);
        const QModelIndex index = table->indexAt(drop->position().toPoint());
        const bool hasText = drop->mimeData()->hasText();
        const std::string text = hasText ? FromQString(drop->mimeData()->text()) : "";
        int effect = 0;
        // Beyond the cells the effect stays 0 and the drop is refused there, even where the drag
        // was let in.
        if (index.isValid())
            effect = event->type() == QEvent::DragMove
                         ? owner_->OnViewDragOver(hasText ? &text : nullptr, index.column(), index.row())
                         : owner_->OnViewDrop(hasText ? &text : nullptr, index.column(), index.row());
        if (effect != 0)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return false;
    }
}

GridView::GridView() = default;

GridView::~GridView() {
    // Called here while this class is still whole: OnDestroy is then reached in its GridView form
    // and can still detach the table.
    DestroyWindow();
}

void GridView::OnDestroy() {
    // Detached before the base class tears down the control, so events from the closing table do
    // not call into this window. The parts are not deleted here, as they belong to the table.
    if (parts_)
        parts_->Detach();
    parts_ = nullptr;
    NativeControl::OnDestroy();
}

bool GridView::CreateGridView(Window* parent, const RECT& rect, int controlId) {
    auto* table = new GridTable(nullptr);
    parts_ = new GridViewParts(this);
    parts_->setParent(table);
    table->SetParts(parts_);
    parts_->table = table;
    parts_->model = new GridModel(this);
    parts_->model->setParent(table);
    table->setModel(parts_->model);
    // setModel has made a selection model of its own. The view does not delete it when another
    // takes its place, so that is done here; the order therefore has to be setModel first.
    QItemSelectionModel* old = table->selectionModel();
    table->setSelectionModel(new GridSelection(parts_->model, parts_));
    delete old;
    parts_->delegate = new GridDelegate(parts_, table);
    table->setItemDelegate(parts_->delegate);
    // No click or key opens an editor by itself; EditCell is the way in.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(true);
    table->setGridStyle(Qt::SolidLine);
    table->setWordWrap(false);
    table->setAutoScroll(true);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A heading click is the grid's (it sorts); it does not select the column or row.
    table->horizontalHeader()->setSectionsClickable(false);
    table->verticalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setHighlightSections(false);
    // Lets a section shrink to nothing; with the style's own minimum a width of 0 would be raised.
    table->horizontalHeader()->setMinimumSectionSize(0);
    table->verticalHeader()->setMinimumSectionSize(0);
    auto* headingStyle = new HeadingStyle;
    // setStyle does not take ownership, so the table is made the parent and deletes the style both
    // headings share.
    headingStyle->setParent(table);
    table->horizontalHeader()->setStyle(headingStyle);
    table->verticalHeader()->setStyle(headingStyle);
    // Without tracking Qt sends moves only while a button is held, and the owner would miss the
    // mouse passing over the cells.
    table->viewport()->setMouseTracking(true);
    table->viewport()->setAcceptDrops(true);
    // Filters go on the viewports, because in Qt's scroll areas those get the mouse events and not
    // the widgets around them.
    table->viewport()->installEventFilter(parts_);
    table->horizontalHeader()->viewport()->installEventFilter(parts_);
    table->verticalHeader()->viewport()->installEventFilter(parts_);
    table->horizontalHeader()->viewport()->setMouseTracking(true);
    table->verticalHeader()->viewport()->setMouseTracking(true);
    if (auto* corner = table->findChild<QAbstractButton*>())
        corner->installEventFilter(parts_);
    if (!CreateControl(parent, rect, controlId, table))
        return false;
    // The handlers keep this copy, since the member turns null in OnDestroy.
    GridViewParts* parts = parts_;
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, SignalContext(), [this, parts] {
        const QItemSelection selection = parts->table->selectionModel()->selection();
        if (parts->programmatic || selection.isEmpty())
            return;
        int left = selection.front().left();
        int top = selection.front().top();
        int right = selection.front().right();
        int bottom = selection.front().bottom();
        // Several ranges are reported as the one block that holds them all: columns 1 to 2 in rows
        // 1 to 2 together with the cell in column 4, row 5 give OnViewSelected(1, 1, 4, 5),
        // unselected cells between them included.
        for (const QItemSelectionRange& range : selection) {
            left = std::min(left, range.left());
            top = std::min(top, range.top());
            right = std::max(right, range.right());
            bottom = std::max(bottom, range.bottom());
        }
        OnViewSelected(left, top, right, bottom);
    });
    QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, SignalContext(),
                     [parts] { parts->NoteScroll(); });
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, SignalContext(),
                     [parts] { parts->NoteScroll(); });
    // The bars move by whole rows and columns: their value is the visual index of the first one.
    QObject::connect(table->verticalScrollBar(), &QScrollBar::sliderMoved, SignalContext(), [this, parts](int value) {
        const int row = parts->table->verticalHeader()->logicalIndex(value);
        std::string text;
        parts->ShowHint(OnViewScrollHint(true, row, &text), text, QCursor::pos());
    });
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::sliderMoved, SignalContext(),
                     [this, parts](int value) {
                         const int col = parts->table->horizontalHeader()->logicalIndex(value);
                         std::string text;
                         parts->ShowHint(OnViewScrollHint(false, col, &text), text, QCursor::pos());
                     });
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, SignalContext(),
                     [this, parts](int col, int, int size) {
                         // Passes on just the column whose border the user holds, as noted at the
                         // press. If the owner wants 40 where the mouse gave 30, 40 is set under
                         // the flag, so this handler does not answer its own change.
                         if (parts->programmatic || parts->sizingCol != col)
                             return;
                         int wanted = size;
                         OnViewColumnSizing(col, &wanted, false);
                         if (wanted != size) {
                             parts->programmatic = true;
                             parts->table->horizontalHeader()->resizeSection(col, wanted);
                             parts->programmatic = false;
                         }
                     });
    QObject::connect(table->verticalHeader(), &QHeaderView::sectionResized, SignalContext(),
                     [this, parts](int row, int, int size) {
                         if (parts->programmatic || parts->sizingRow != row)
                             return;
                         int wanted = size;
                         OnViewRowSizing(row, &wanted, false);
                         if (wanted != size) {
                             parts->programmatic = true;
                             parts->table->verticalHeader()->resizeSection(row, wanted);
                             parts->programmatic = false;
                         }
                     });
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionMoved, SignalContext(),
                     [this, parts](int, int from, int to) {
                         if (parts->programmatic)
                             return;
                         // The header has already moved the section, so it is first moved back:
                         // column 1 dragged to place 3 returns by moveSection(3, 1). Places on
                         // screen and column numbers thus stay the same, and the owner, if it
                         // agrees, carries out the move in its own columns.
                         QHeaderView* header = parts->table->horizontalHeader();
                         parts->programmatic = true;
                         header->moveSection(to, from);
                         parts->programmatic = false;
                         if (OnViewCanMoveColumn(from, to))
                             OnViewColumnMoved(from, to);
                     });
    ResetView();
    return true;
}

void GridView::ResetView() {
    if (!parts_ || !parts_->table)
        return;
    GridTable* table = parts_->table;
    const bool was = parts_->programmatic;
    // The earlier value is put back at the end, so a reset called from within another programmatic
    // change does not end that one's protection.
    parts_->programmatic = true;
    parts_->model->Reset();
    const int rows = ViewRowCount();
    const int cols = ViewColCount();
    QHeaderView* vertical = table->verticalHeader();
    // The first row's height becomes the default for all, and just the rows that differ are sized
    // one by one: 10,000 rows of 20 with a single one of 40 need one resize. It comes after the
    // model reset, which creates the sections.
    const int common = rows > 0 ? ViewRowHeight(0) : vertical->defaultSectionSize();
    vertical->setDefaultSectionSize(std::max(0, common));
    for (int row = 0; row < rows; ++row)
        if (const int height = ViewRowHeight(row); height != common)
            vertical->resizeSection(row, height);
    for (int col = 0; col < cols; ++col)
        table->horizontalHeader()->resizeSection(col, ViewColWidth(col));
    table->UpdateGeometries();
    parts_->programmatic = was;
}

void GridView::RefreshAll() {
    // For an empty grid the last row or column is -1, which Changed drops.
    if (parts_ && parts_->table)
        parts_->model->Changed(0, 0, ViewRowCount() - 1, ViewColCount() - 1);
}

void GridView::RefreshCell(int col, int row) {
    if (parts_ && parts_->table && col >= 0 && row >= 0)
        parts_->model->Changed(row, col, row, col);
}

namespace {

// A block of cells: columns first to last in rows first to last.
struct CellBlock {
    int firstCol;
    int lastCol;
    int firstRow;
    int lastRow;
};

// The cells as blocks: the runs of neighbouring columns in each row, a run joined to one of the
// same columns in the row above.
std::vector<CellBlock> CellBlocks(std::vector<POINT>& cells) {
    // Sorted by row, then column, so neighbours stand side by side. The duplicates go next,
    // because a cell listed twice would break a run in two.
    std::sort(cells.begin(), cells.end(),
              [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::vector<CellBlock> blocks;
    // The blocks that end in the row above and in this row.
    std::vector<size_t> above;
    std::vector<size_t> here;
    for (size_t at = 0; at < cells.size();) {
        const int row = cells[at].y;
        // On a new row the blocks that reached the last one become the candidates for joining. If
        // a row was skipped they do not touch this one and are dropped.
        if (at > 0 && cells[at - 1].y != row) {
            above.swap(here);
            here.clear();
            if (cells[at - 1].y != row - 1)
                above.clear();
        }
        const int first = cells[at].x;
        int last = first;
        // This loop also moves at past the run, which is why the outer loop has no step of its
        // own.
        while (++at < cells.size() && cells[at].y == row && cells[at].x == last + 1)
            ++last;
        // Joins only where both ends agree. Columns 1 and 2 in rows 0 and 1 plus column 4 in row 1
        // give two blocks: columns 1 to 2 over both rows, and column 4 alone.
        const auto joined = std::find_if(above.begin(), above.end(), [&](size_t block) {
            return blocks[block].firstCol == first && blocks[block].lastCol == last;
        });
        if (joined != above.end()) {
            // Blocks are named by index and not by pointer, since adding to the vector can move
            // them in memory.
            blocks[*joined].lastRow = row;
            here.push_back(*joined);
        } else {
            blocks.push_back({first, last, row, row});
            here.push_back(blocks.size() - 1);
        }
    }
    return blocks;
}

} // namespace

void GridView::RefreshCells(std::vector<POINT>& cells) {
    if (!parts_ || !parts_->table)
        return;
    // Cells with a negative column or row are headings, not model cells. The caller's list is
    // changed: filtered here, then sorted and freed of duplicates by CellBlocks.
    cells.erase(std::remove_if(cells.begin(), cells.end(), [](const POINT& cell) { return cell.x < 0 || cell.y < 0; }),
                cells.end());
    for (const CellBlock& block : CellBlocks(cells))
        parts_->model->Changed(block.firstRow, block.firstCol, block.lastRow, block.lastCol);
}

void GridView::RefreshRow(int row) {
    if (parts_ && parts_->table && row >= 0)
        parts_->model->Changed(row, 0, row, ViewColCount() - 1);
}

void GridView::SetHeadingSizes(int topHeight, int sideWidth) {
    if (!parts_ || !parts_->table)
        return;
    QHeaderView* top = parts_->table->horizontalHeader();
    QHeaderView* side = parts_->table->verticalHeader();
    // A size of 0 or less hides the heading. The owner is given the new layout at the end, which
    // during a drag of the edge means at each mouse move.
    top->setVisible(topHeight > 0);
    side->setVisible(sideWidth > 0);
    top->setFixedHeight(std::max(0, topHeight));
    side->setFixedWidth(std::max(0, sideWidth));
    parts_->table->UpdateGeometries();
    GridLayout layout = GetLayout();
    OnViewLayout(layout);
}

void GridView::SetViewBackground(COLORREF color) {
    if (!parts_ || !parts_->table)
        return;
    QPalette palette = parts_->table->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    parts_->table->setPalette(palette);
}

void GridView::SetViewFont(const Font& font) {
    if (parts_ && parts_->table && !font.IsNull())
        parts_->table->setFont(font.GetData()->font);
}

void GridView::SetCurrentCell(int col, int row) {
    if (!parts_ || !parts_->table || col < 0 || row < 0 || row >= ViewRowCount() || col >= ViewColCount())
        return;
    // The flag keeps the owner from being asked about or told of this move. The scroll is
    // different: movingCurrent is set, so OnViewCanScroll is still asked and may hold the view in
    // place, with the cell out of sight.
    const bool was = parts_->programmatic;
    parts_->programmatic = true;
    const QModelIndex index = parts_->model->index(row, col);
    parts_->movingCurrent = true;
    parts_->table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    parts_->table->scrollTo(index, QAbstractItemView::EnsureVisible);
    parts_->movingCurrent = false;
    parts_->programmatic = was;
}

void GridView::ClearCurrentCell() {
    if (!parts_ || !parts_->table)
        return;
    const bool was = parts_->programmatic;
    parts_->programmatic = true;
    QItemSelectionModel* selection = parts_->table->selectionModel();
    // In single selection the selected cell is the current one and goes with it. A multiple
    // selection is the user's own and stays.
    if (parts_->table->selectionMode() == QAbstractItemView::SingleSelection)
        selection->clearSelection();
    selection->clearCurrentIndex();
    parts_->programmatic = was;
}

int GridView::GetFirstVisibleRow() const {
    return parts_ && parts_->table ? std::max(0, parts_->table->rowAt(0)) : 0;
}

int GridView::GetFirstVisibleCol() const {
    return parts_ && parts_->table ? std::max(0, parts_->table->columnAt(0)) : 0;
}

int GridView::GetVisibleRowCount() const {
    if (!parts_ || !parts_->table)
        return 0;
    GridTable* table = parts_->table;
    const int first = table->rowAt(0);
    if (first < 0)
        return 0;
    // Looks at the lowest pixel row, so a row cut off at the bottom counts. If the rows end above
    // it the answer is -1 and the last row stands in: 8 rows with row 3 first give 7 - 3 + 1 = 5.
    const int last = table->rowAt(table->viewport()->height() - 1);
    return (last < 0 ? ViewRowCount() - 1 : last) - first + 1;
}

void GridView::SetMultiSelect(bool cells, bool rows) {
    if (!parts_ || !parts_->table)
        return;
    // Either flag allows several items; with rows set, whole rows are selected even if cells is
    // set as well.
    parts_->table->setSelectionMode(cells || rows ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
    parts_->table->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void GridView::SelectRange(int startCol, int startRow, int endCol, int endRow) {
    if (!parts_ || !parts_->table)
        return;
    const QItemSelection range(parts_->model->index(startRow, startCol), parts_->model->index(endRow, endCol));
    const bool was = parts_->programmatic;
    parts_->programmatic = true;
    // Changes the selection but not the current cell, and is not reported to OnViewSelected.
    parts_->table->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    parts_->programmatic = was;
}

void GridView::SetSortIndicator(int col, bool ascending) {
    if (!parts_ || !parts_->table)
        return;
    QHeaderView* header = parts_->table->horizontalHeader();
    // This draws the arrow and sorts nothing. A negative column hides it.
    header->setSortIndicatorShown(col >= 0);
    header->setSortIndicator(col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void GridView::SetColumnsMovable(bool movable) {
    if (parts_ && parts_->table)
        parts_->table->horizontalHeader()->setSectionsMovable(movable);
}

void GridView::SetPopupMenu(std::vector<std::pair<int, std::string>> items) {
    if (parts_)
        parts_->menu = std::move(items);
}

void GridView::SetMenuAnswer(MenuAnswer answer) {
    MenuAnswerSeam() = std::move(answer);
}

GridLayout GridView::GetLayout() const {
    GridLayout layout{};
    if (!parts_ || !parts_->table)
        return layout;
    GridTable* table = parts_->table;
    // A control whose window is not shown yet is not visible, but it is not hidden either; the
    // second test gives it a place already then.
    auto geometry = [](const QWidget* widget) {
        return widget->isVisible() || !widget->isHidden() ? FromQRect(widget->geometry()) : RECT{};
    };
    layout.cells = geometry(table->viewport());
    layout.topHeading = table->horizontalHeader()->isHidden() ? RECT{} : geometry(table->horizontalHeader());
    layout.sideHeading = table->verticalHeader()->isHidden() ? RECT{} : geometry(table->verticalHeader());
    // Takes its width from the side heading and its height from the top one. If either is hidden
    // its rectangle is empty, and the corner has no area.
    layout.corner = RECT{layout.sideHeading.left, layout.topHeading.top, layout.sideHeading.right,
                         layout.topHeading.bottom};
    const QScrollBar* vertical = table->verticalScrollBar();
    const QScrollBar* horizontal = table->horizontalScrollBar();
    // Qt puts the bars inside a container of their own, so their geometry would be relative to
    // that; the rectangle is mapped to the table instead.
    layout.vScroll = vertical->isVisible() ? Relative(vertical->rect(), vertical, table) : RECT{};
    layout.hScroll = horizontal->isVisible() ? Relative(horizontal->rect(), horizontal, table) : RECT{};
    layout.tabs = RECT{};
    return layout;
}

// Takes a point in the table's coordinates. A heading gives -1 for the direction it does not have,
// the corner -1 for both. Without a hit the outputs are left untouched, and each of them may be
// null.
int GridView::HitTest(POINT point, int* col, int* row, RECT* cellRect) const {
    if (!parts_ || !parts_->table)
        return kGridSectionNone;
    GridTable* table = parts_->table;
    const QPoint at(point.x, point.y);
    int hitCol = -1;
    int hitRow = -1;
    int section = kGridSectionNone;
    RECT rect{};
    const QRect cells = table->viewport()->geometry();
    const QRect top = table->horizontalHeader()->isHidden() ? QRect() : table->horizontalHeader()->geometry();
    const QRect side = table->verticalHeader()->isHidden() ? QRect() : table->verticalHeader()->geometry();
    if (cells.contains(at)) {
        // indexAt counts from the viewport's corner, so the viewport's place in the table is taken
        // off first.
        const QModelIndex index = table->indexAt(at - cells.topLeft());
        if (!index.isValid())
            return kGridSectionNone;
        hitCol = index.column();
        hitRow = index.row();
        rect = Relative(table->visualRect(index), table->viewport(), table);
        section = kGridSectionCells;
    } else if (top.contains(at)) {
        hitCol = table->horizontalHeader()->logicalIndexAt(at.x() - top.left());
        if (hitCol < 0)
            return kGridSectionNone;
        rect = FromQRect(QRect(top.left() + table->horizontalHeader()->sectionViewportPosition(hitCol), top.top(),
                               table->horizontalHeader()->sectionSize(hitCol), top.height()));
        section = kGridSectionTopHeading;
    } else if (side.contains(at)) {
        hitRow = table->verticalHeader()->logicalIndexAt(at.y() - side.top());
        if (hitRow < 0)
            return kGridSectionNone;
        rect = FromQRect(QRect(side.left(), side.top() + table->verticalHeader()->sectionViewportPosition(hitRow),
                               side.width(), table->verticalHeader()->sectionSize(hitRow)));
        section = kGridSectionSideHeading;
    } else if (at.x() < cells.left() && at.y() < cells.top()) {
        rect = RECT{0, 0, cells.left(), cells.top()};
        section = kGridSectionCorner;
    } else {
        return kGridSectionNone;
    }
    if (col)
        *col = hitCol;
    if (row)
        *row = hitRow;
    if (cellRect)
        *cellRect = rect;
    return section;
}

RECT GridView::GetCellRect(int col, int row) const {
    if (!parts_ || !parts_->table)
        return RECT{};
    GridTable* table = parts_->table;
    return Relative(table->visualRect(parts_->model->index(row, col)), table->viewport(), table);
}

bool GridView::EditCell(int col, int row) {
    if (!parts_ || !parts_->table || row < 0 || col < 0 || row >= ViewRowCount() || col >= ViewColCount())
        return false;
    const QModelIndex index = parts_->model->index(row, col);
    // The table asks the delegate for an editor, and the owner may refuse there. Hence the result
    // is read from whether an editor is open.
    parts_->table->edit(index);
    return IsEditorOpen();
}

bool GridView::IsEditorOpen() const {
    return parts_ && parts_->delegate && parts_->delegate->Editor() != nullptr;
}

std::string GridView::GetEditorText() const {
    QLineEdit* editor = IsEditorOpen() ? parts_->delegate->Editor() : nullptr;
    return editor ? FromQString(editor->text()) : std::string();
}

void GridView::CloseEditor() {
    if (parts_ && parts_->delegate)
        parts_->delegate->Close();
}

// Arms a drag for the press in progress: call it from the handling of the button press, since the
// release clears the text again.
void GridView::PrepareTextDrag(const std::string& text) {
    if (parts_)
        parts_->pendingDrag = text;
}

void GridView::OnSize(UINT type, int cx, int cy) {
    NativeControl::OnSize(type, cx, cy);
    if (!parts_ || !parts_->table)
        return;
    GridLayout layout = GetLayout();
    OnViewLayout(layout);
}

namespace {

// Delivers the event at once through filters and handlers, as a real one would go. The button is
// the one that changes with this event, held those that are down after it: none of them changes in
// a move, and none is left after a release.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget* target, const QPoint& at, bool right) {
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    SendMouse(target, QEvent::MouseButtonPress, at, button, button);
    SendMouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    // The window system sends the menu request apart from the button events, so a made-up right
    // click has to add it. A real popup would wait for the user here; SetMenuAnswer avoids that.
    if (right) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &menu);
    }
}

void DoubleClick(QWidget* target, const QPoint& at) {
    // Qt's own sequence: press, release, double click, release. The owner thus hears of the first
    // click as well.
    Click(target, at, false);
    SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The stop halfway gives the widgets a move under way before the one at the target, as a dragged
// mouse does.
void Drag(QWidget* target, const QPoint& from, const QPoint& to) {
    SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const QPoint middle = (from + to) / 2;
    SendMouse(target, QEvent::MouseMove, middle, Qt::NoButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

void GridView::ClickCell(int col, int row, bool right) {
    if (parts_ && parts_->table)
        Click(parts_->table->viewport(), parts_->CellCentre(col, row), right);
}

void GridView::DoubleClickCell(int col, int row) {
    if (parts_ && parts_->table)
        DoubleClick(parts_->table->viewport(), parts_->CellCentre(col, row));
}

namespace {

// The middle lies clear of the borders and the outer edge as long as the section is not just a few
// pixels wide.
QPoint SectionCentre(QHeaderView* header, int logical) {
    const int along = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
    return header->orientation() == Qt::Horizontal ? QPoint(along, header->height() / 2)
                                                   : QPoint(header->width() / 2, along);
}

} // namespace

void GridView::ClickTopHeading(int col, bool right) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    Click(table->horizontalHeader()->viewport(), SectionCentre(table->horizontalHeader(), col), right);
}

void GridView::DoubleClickTopHeading(int col) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    DoubleClick(table->horizontalHeader()->viewport(), SectionCentre(table->horizontalHeader(), col));
}

void GridView::ClickSideHeading(int row, bool right) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    Click(table->verticalHeader()->viewport(), SectionCentre(table->verticalHeader(), row), right);
}

void GridView::DoubleClickSideHeading(int row) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    DoubleClick(table->verticalHeader()->viewport(), SectionCentre(table->verticalHeader(), row));
}

void GridView::ClickCorner(bool right) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    if (auto* corner = table->findChild<QAbstractButton*>())
        Click(corner, corner->rect().center(), right);
}

void GridView::DoubleClickCorner() {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    if (auto* corner = table->findChild<QAbstractButton*>())
        DoubleClick(corner, corner->rect().center());
}

void GridView::MoveMouseOverCell(int col, int row) {
    if (QWidget* viewport = parts_ && parts_->table ? parts_->table->viewport() : nullptr)
        SendMouse(viewport, QEvent::MouseMove, parts_->CellCentre(col, row), Qt::NoButton, Qt::NoButton);
}

void GridView::DragAcrossCells(int fromCol, int fromRow, int toCol, int toRow) {
    if (parts_ && parts_->table)
        Drag(parts_->table->viewport(), parts_->CellCentre(fromCol, fromRow), parts_->CellCentre(toCol, toRow));
}

void GridView::HoverCell(int col, int row) {
    QWidget* viewport = parts_ && parts_->table ? parts_->table->viewport() : nullptr;
    if (!viewport)
        return;
    const QPoint at = parts_->CellCentre(col, row);
    // Sent directly, so the hint comes without waiting for the mouse to rest.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
}

void GridView::PressKey(UINT key) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QWidget* target = IsEditorOpen() ? static_cast<QWidget*>(parts_->delegate->Editor()) : table;
    const int qtKey = WindowWidget::QtKey(key);
    // Return and Escape carry a control character on a real keyboard too. It is not printable, so
    // the owner gets the key but no character.
    QString text;
    if (qtKey == Qt::Key_Return)
        text = QStringLiteral("\r");
    else if (qtKey == Qt::Key_Escape)
        text = QString(QChar(0x1B));
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    // The target is picked again, because the press may have closed the editor or opened one.
    QApplication::sendEvent(IsEditorOpen() ? static_cast<QWidget*>(parts_->delegate->Editor()) : table, &release);
}

void GridView::TypeText(const std::string& text) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    for (const char c : text) {
        // Picked for each character: the first may make the owner open an editor, and the rest
        // then go into it.
        QWidget* target = IsEditorOpen() ? static_cast<QWidget*>(parts_->delegate->Editor()) : table;
        const QString typed = ToQString(std::string_view(&c, 1));
        // Qt's codes for letters are those of the capitals, so a typed "a" is sent as the key A
        // with the text "a".
        const int qtKey = typed.at(0).toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, typed);
        QApplication::sendEvent(target, &press);
    }
}

void GridView::TurnWheel(int notches) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    const QPoint at = table->viewport()->rect().center();
    // Positive notches turn the wheel towards the user and scroll down: 2 notches give an angle of
    // -240.
    QWheelEvent wheel(QPointF(at), QPointF(table->viewport()->mapToGlobal(at)), QPoint(),
                      QPoint(0, -kWheelStep * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
}

void GridView::DragColumnBorder(int col, int dx) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QHeaderView* header = table->horizontalHeader();
    // The last pixel of the section, well within the grip: for a column at 100 with width 50 that
    // is 149, and a dx of 20 ends at 169. Half the height keeps clear of the heading's outer edge.
    const QPoint from(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, header->height() / 2);
    Drag(header->viewport(), from, from + QPoint(dx, 0));
}

void GridView::DragRowBorder(int row, int dy) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QHeaderView* header = table->verticalHeader();
    // The row's last pixel, at half the heading's width, which takes hold of the border below this
    // row.
    const QPoint from(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) - 1);
    Drag(header->viewport(), from, from + QPoint(0, dy));
}

void GridView::DragTopHeadingEdge(int dy) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QHeaderView* header = table->horizontalHeader();
    // The lowest pixel of the heading, which HeadingEvent tests before any section border, so the
    // x does not matter.
    const QPoint from(header->width() / 2, header->height() - 1);
    Drag(header->viewport(), from, from + QPoint(0, dy));
}

void GridView::DragSideHeadingEdge(int dx) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QHeaderView* header = table->verticalHeader();
    const QPoint from(header->width() - 1, header->height() / 2);
    Drag(header->viewport(), from, from + QPoint(dx, 0));
}

void GridView::DragColumnHeading(int fromCol, int toCol) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QHeaderView* header = table->horizontalHeader();
    // Past the middle of the target section, where the toolkit takes it as the new place.
    const int quarter = header->sectionSize(toCol) / 4;
    // Aims at three quarters of the target when dragging right and at one quarter when dragging
    // left: for a column 100 wide, 25 pixels beyond its middle.
    const QPoint to = SectionCentre(header, toCol) + QPoint(toCol > fromCol ? quarter : -quarter, 0);
    Drag(header->viewport(), SectionCentre(header, fromCol), to);
}

void GridView::DragVerticalScrollBar(int value) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QScrollBar* bar = table->verticalScrollBar();
    // While the slider counts as held, a new position sends sliderMoved, which brings up the
    // scroll hint. Setting the bar's value alone would scroll without it. The value is the visual
    // index of the row to come first.
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
    bar->setSliderDown(false);
}

void GridView::DragHorizontalScrollBar(int value) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QScrollBar* bar = table->horizontalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
    bar->setSliderDown(false);
}

void GridView::DropText(int col, int row, const std::string& text) {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QWidget* viewport = table->viewport();
    const QPoint at = parts_->CellCentre(col, row);
    QMimeData data;
    data.setText(ToQString(text));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // Each step needs the one before to be accepted, as in a real drag, so a refused enter or move
    // means the owner is not offered the drop.
    if (!enter.isAccepted())
        return;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

void GridView::FocusView() {
    GridTable* table = parts_ ? parts_->table : nullptr;
    if (!table)
        return;
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    table->setFocus(Qt::OtherFocusReason);
    // In a window that is not active setFocus brings no focus event, so one is sent as well.
    QApplication::sendEvent(table, &focus);
}

} // namespace TheTovrik::platform
