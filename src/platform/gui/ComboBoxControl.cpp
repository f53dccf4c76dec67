/*
 * Wraps a Qt combo box as a control and reports the user's actions through overridable handlers.
 * NotifyingComboBox passes on the opening and closing of the list, while Qt's signals bring
 * choices and typing. The content methods need a control made by CreateComboBox. Those that change
 * items, selection or text block the box's signals meanwhile, so the program's own changes are not
 * taken for the user's.
 */
#include "platform/gui/ComboBoxControl.h"
#include "platform/gui/Cp1252Entry.h"
#include "platform/gui/QtBridge.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace TheTovrik::platform {

// Tells its owner when the list opens and closes, which the toolkit has no signals for.
class NotifyingComboBox final : public QComboBox {
public:
    explicit NotifyingComboBox(ComboBoxControl* owner) : owner_(owner) { setEditable(true); }
    // After this the box still works but reports nothing, so it may outlive its owner.
    void Detach() { owner_ = nullptr; }

    void showPopup() override {
        // The owner is told before the list appears, so items it adds now are shown.
        if (owner_)
            owner_->OnDropDown();
        QComboBox::showPopup();
        open_ = true;
    }
    // Hiding the box hides its list too: only a list that was open closes up, so that hiding a
    // box gives the field no item it did not choose.
    void hidePopup() override {
        QComboBox::hidePopup();
        // Cleared before the call to the owner, so a hidePopup made from OnCloseUp does not report
        // again.
        const bool wasOpen = std::exchange(open_, false);
        if (wasOpen && owner_)
            owner_->OnCloseUp();
    }

private:
    ComboBoxControl* owner_;
    bool open_ = false;
};

namespace {

NotifyingComboBox* Box(QWidget* control) {
    return static_cast<NotifyingComboBox*>(control);
}

} // namespace

ComboBoxControl::~ComboBoxControl() {
    // Must come before DestroyWindow, because closing the list there would call back into a
    // half-destroyed object.
    if (auto* box = Box(GetControl()))
        box->Detach();
    DestroyWindow();
}

void ComboBoxControl::OnDestroy() {
    // Hiding the window closes an open list, which must not report to a control that is going.
    if (auto* box = Box(GetControl()))
        box->Detach();
    NativeControl::OnDestroy();
}

bool ComboBoxControl::CreateComboBox(Window* parent, const RECT& rect, int controlId, bool editable) {
    auto* box = new NotifyingComboBox(this);
    box->setEditable(editable);
    if (!CreateControl(parent, rect, controlId, box))
        return false;
    // Stops Qt from adding typed text to the list when Enter is pressed.
    box->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(box, &QComboBox::activated, SignalContext(), [this](int) { OnSelEndOk(); });
    // Null for a box that is not editable, which therefore never calls OnEditChange.
    if (QLineEdit* edit = box->lineEdit()) {
        KeepToCp1252(*edit);
        WatchPart(edit);
        QObject::connect(edit, &QLineEdit::textEdited, SignalContext(), [this] { OnEditChange(); });
    }
    return true;
}

void ComboBoxControl::ResetContent() {
    const QSignalBlocker block(GetControl());
    Box(GetControl())->clear();
}

int ComboBoxControl::AddString(std::string_view text, int32_t data) {
    const QSignalBlocker block(GetControl());
    auto* box = Box(GetControl());
    box->addItem(ToQString(text), QVariant(data));
    return box->count() - 1;
}

int ComboBoxControl::GetCount() const {
    return Box(GetControl())->count();
}

// An index without an item gives 0, the same as an item stored with 0.
int32_t ComboBoxControl::GetItemData(int index) const {
    return Box(GetControl())->itemData(index).toInt();
}

std::string ComboBoxControl::GetLBText(int index) const {
    return FromQString(Box(GetControl())->itemText(index));
}

// -1 when nothing is selected.
int ComboBoxControl::GetCurSel() const {
    return Box(GetControl())->currentIndex();
}

void ComboBoxControl::SetCurSel(int index) {
    const QSignalBlocker block(GetControl());
    Box(GetControl())->setCurrentIndex(index);
}

std::string ComboBoxControl::GetText() const {
    return FromQString(Box(GetControl())->currentText());
}

void ComboBoxControl::SetText(std::string_view text) {
    const QSignalBlocker block(GetControl());
    Box(GetControl())->setEditText(ToQString(text));
}

// Matches the whole text including case; -1 when no item has it.
int ComboBoxControl::FindStringExact(std::string_view text) const {
    return Box(GetControl())->findText(ToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void ComboBoxControl::ClearEditSel() {
    if (QLineEdit* edit = Box(GetControl())->lineEdit())
        edit->deselect();
}

void ComboBoxControl::SetDroppedWidth(int width) {
    Box(GetControl())->view()->setMinimumWidth(width);
}

int ComboBoxControl::GetDroppedWidth() const {
    return Box(GetControl())->view()->minimumWidth();
}

bool ComboBoxControl::HasVerticalScrollPosition() const {
    const QScrollBar* bar = Box(GetControl())->view()->verticalScrollBar();
    return bar && bar->value() != 0;
}

int ComboBoxControl::GetVerticalScrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The rectangle covers the box and its open list together: the box takes the top and the rest
// decides how many rows show. With a height of 200, a selectionHeight of 14 and rows of 18, the
// box is 20 high and (200 - 20) / 18 = 10 rows fit.
void ComboBoxControl::PlaceInDropRect(const RECT& rect, int selectionHeight) {
    // What the box draws around its selection field, above and below.
    constexpr int kSelectionFrame = 6;
    auto* box = Box(GetControl());
    const int height = selectionHeight > 0 ? selectionHeight + kSelectionFrame : box->sizeHint().height();
    MoveWindow(RECT{rect.left, rect.top, rect.right, rect.top + height});
    // An empty list has no row to measure, so the font's height stands in.
    const int rowHeight = box->view()->sizeHintForRow(0) > 0 ? box->view()->sizeHintForRow(0)
                                                               : box->fontMetrics().height();
    box->setMaxVisibleItems(std::max(1, (rect.Height() - height) / std::max(1, rowHeight)));
}

void ComboBoxControl::ShowDropDown(bool show) {
    if (show)
        Box(GetControl())->showPopup();
    else
        Box(GetControl())->hidePopup();
}

// Acts as the user's choice of an item, ending in OnSelEndOk.
void ComboBoxControl::ChooseItem(int index) {
    auto* box = Box(GetControl());
    {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
    // Sent outside the block above, or the blocker would swallow it.
    emit box->activated(index);
}

void ComboBoxControl::TypeText(std::string_view text) {
    QLineEdit* edit = Box(GetControl())->lineEdit();
    if (!edit)
        return;
    edit->setText(ToQString(text));
    // Qt sends textEdited only for the user's typing, not for setText, so it is sent by hand to
    // reach OnEditChange.
    emit edit->textEdited(edit->text());
}

} // namespace TheTovrik::platform
