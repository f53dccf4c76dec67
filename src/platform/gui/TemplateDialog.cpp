/*
 * Builds a dialog from a template's list of controls, runs it modal or modeless and hands its
 * events to a client. Creating the window makes a Qt widget for each control of a known class and
 * files it by id; the client then fills the items in. Clicks, Enter, Escape and the close box lead
 * to OnButton or Cancel, and from there to EndDialog, which sets the flag the modal loop waits
 * for. The item methods find their widget by id and do nothing, or return an empty value, for an
 * id that has none.
 */
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/Cp1252Entry.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Font.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/WindowWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace TheTovrik::platform {

namespace {

using namespace DialogStyle;

int ToPixelsX(int units) {
    // Multiplied before dividing, so that the fraction is lost only once: with a base unit of 6,
    // 10 units give 60 / 4 = 15, while 10 / 4 first would give 12.
    return units * TemplateDialog::kBaseUnitX / 4;
}

int ToPixelsY(int units) {
    return units * TemplateDialog::kBaseUnitY / 8;
}

constexpr int kIconPixels = 32;
constexpr int kDefaultPoints = 8;
constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

int PointsToPixels(int points) {
    // Adding half the divisor rounds to the nearest pixel: 8 points are (768 + 36) / 72 = 11,
    // where plain division would give 10.
    return (points * kPixelsPerInch + kPointsPerInch / 2) / kPointsPerInch;
}

bool IsClass(const DialogControl& control, const char* name) {
    // Window class names ignore case, so a template may say Button or BUTTON. A null name matches
    // none of the classes.
    return QString::fromLatin1(control.windowClass).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, TemplateDialogClient& client)
    : template_(dialogTemplate), client_(client) {}

TemplateDialog::~TemplateDialog() {
    DestroyWindow();
}

// Returns -1 when the window cannot be created, else the result given to EndDialog. The window is
// destroyed before the return, so the client has to read the items while the dialog still runs,
// for example in OnOK.
int TemplateDialog::DoModal(Window* parent) {
    ended_ = false;
    result_ = IDCANCEL;
    SetOwner(ModalLoop::FindOwner(parent));
    const RECT size{0, 0, ToPixelsX(template_.cx), ToPixelsY(template_.cy)};
    if (!Create(nullptr, size, template_.caption, false))
        return -1;
    client_.OnInitDialog(*this);
    // Centred after OnInitDialog, so that a size the client changes there is taken into account.
    CentreOverOwner();
    ModalLoop::Run(*this, [this] { return ended_; });
    DestroyWindow();
    return result_;
}

// Returns as soon as the dialog is shown. No loop waits for the end here, so EndDialog only hides
// the window, and it lasts until it is destroyed.
bool TemplateDialog::CreateModeless(Window* owner) {
    ended_ = false;
    result_ = IDCANCEL;
    SetOwner(owner);
    const RECT size{0, 0, ToPixelsX(template_.cx), ToPixelsY(template_.cy)};
    if (!Create(nullptr, size, template_.caption, false))
        return false;
    client_.OnInitDialog(*this);
    CentreOverOwner();
    ShowWindow(true);
    return true;
}

void TemplateDialog::CentreOverOwner() {
    if (QWidget* widget = GetWidget()) {
        // Centred over the owner, or on the screen without one.
        const QRect area = ToQRect(GetOwner() ? GetOwner()->GetWindowRect() : GetDesktopRect());
        QRect frame = widget->geometry();
        // Only the position changes: over an owner 800 pixels wide at x 100, a dialog 300 pixels
        // wide lands at x 350.
        frame.moveCenter(area.center());
        MoveWindow(FromQRect(frame));
    }
}

// Hides the window without destroying it, because the call often comes from a click handler of one
// of its own buttons. DoModal destroys it once the loop has seen the flag.
void TemplateDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    ShowWindow(false);
}

int TemplateDialog::OnCreate() {
    QWidget* widget = GetWidget();
    // The template's face stands in as its Liberation face, so the dialog measures the same on
    // every machine.
    QFont font(QString::fromStdString(MapFaceName(template_.fontFace ? template_.fontFace : "")));
    // A size in pixels does not vary with the screen's resolution as one in points would. A
    // template without a size gets 8 points, which is 11 pixels.
    font.setPixelSize(PointsToPixels(template_.fontPoints > 0 ? template_.fontPoints : kDefaultPoints));
    widget->setFont(font);
    // The dialog face, not the window colour of plain windows.
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    // The template's order matters: Qt's tab order follows creation, and an up-down control pairs
    // with the edit listed before it.
    for (const DialogControl& control : template_.controls) {
        QWidget* item = MakeControl(control);
        if (!item)
            continue;
        item->setGeometry(ToPixelsX(control.x), ToPixelsY(control.y), ToPixelsX(control.cx),
                          ToPixelsY(control.cy));
        item->show();
        // An id of -1 marks a control that is not addressed later, and several may share it. If
        // another id occurs twice, the later control is the one found.
        if (control.id != -1)
            items_[control.id] = item;
    }
    return 0;
}

// Makes the widget for one template entry as a child of the dialog's widget, which owns it.
// Returns null for a class it does not know, and OnCreate skips that entry.
QWidget* TemplateDialog::MakeControl(const DialogControl& control) {
    QWidget* parent = GetWidget();
    const QString text = ToQString(control.text ? control.text : "");
    const int id = control.id;
    if (IsClass(control, "edit")) {
        auto* edit = new QLineEdit(text, parent);
        KeepToCp1252(*edit);
        if (control.style & ES_PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        // Kept for an up-down control that may follow in the template.
        lastEdit_ = edit;
        return edit;
    }
    if (IsClass(control, "msctls_updown32")) {
        auto* spin = new QWidget(parent);
        auto* arrows = new QVBoxLayout(spin);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        // Qt has no bare pair of arrows, so two tool buttons are stacked. Auto-repeat emits
        // clicked again and again while an arrow is held, and each one is a step.
        for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
            auto* button = new QToolButton(spin);
            button->setArrowType(arrow);
            button->setAutoRepeat(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            arrows->addWidget(button);
            // The id and the step are captured by value because the loop variables are gone when
            // the click comes.
            QObject::connect(button, &QAbstractButton::clicked, button, [this, id, step = delta] { StepSpin(id, step); });
        }
        // The buddy is the latest edit made so far, so edit, up-down, edit, up-down gives two
        // separate pairs. SetSpinRange later fills the range into this same entry.
        spins_[id].buddy = lastEdit_;
        return spin;
    }
    if (IsClass(control, "static")) {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // The low five bits of a static's style hold its type; the other bits are flags and must
        // not disturb the comparison.
        if ((control.style & 0x1F) == SS_ICON)
            label->setPixmap(
                parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconPixels));
        else
            label->setText(text);
        return label;
    }
    if (IsClass(control, "msctls_progress32")) {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    if (!IsClass(control, "button"))
        return nullptr;
    switch (control.style & BS_TYPEMASK) {
    case BS_GROUPBOX: {
        auto* group = new QGroupBox(text, parent);
        // Put behind its siblings, otherwise the frame would cover controls made before it and
        // take their clicks.
        group->lower();
        return group;
    }
    case BS_AUTOCHECKBOX: {
        auto* check = new QCheckBox(text, parent);
        // The clicked signal comes from a click and not from setChecked, so CheckDlgButton does
        // not reach the client. The box has already changed its state when the client hears of it.
        QObject::connect(check, &QAbstractButton::clicked, check, [this, id] { OnButton(id); });
        return check;
    }
    case BS_AUTORADIOBUTTON: {
        // Qt makes radio buttons with the same parent exclude one another, so checking one clears
        // the others in the dialog.
        auto* radio = new QRadioButton(text, parent);
        QObject::connect(radio, &QAbstractButton::clicked, radio, [this, id] { OnButton(id); });
        return radio;
    }
    default: {
        auto* button = new QPushButton(text, parent);
        // This marks the button as the default; OnKeyDown finds the button for Enter from the
        // template's styles, not from this mark.
        button->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QAbstractButton::clicked, button, [this, id] { OnButton(id); });
        return button;
    }
    }
}

void TemplateDialog::OnButton(int controlId) {
    // A click that arrives after the end must not replace the result or reach the client.
    if (ended_)
        return;
    if (controlId == IDOK) {
        // The client can refuse OK by returning false, and the dialog stays open. Cancel ends it
        // without asking.
        if (client_.OnOK(*this))
            EndDialog(IDOK);
    } else if (controlId == IDCANCEL) {
        EndDialog(IDCANCEL);
    } else {
        client_.OnClicked(*this, controlId);
    }
}

void TemplateDialog::Cancel() {
    // Escape is the Cancel button where there is one; a window with neither Cancel nor a close
    // box (a print's status) cannot be cancelled at all.
    for (const DialogControl& control : template_.controls) {
        if (control.id == IDCANCEL && IsClass(control, "button")) {
            // A disabled Cancel button blocks cancelling altogether: the return below keeps the
            // close box style from being tried instead.
            if (IsItemEnabled(IDCANCEL))
                OnButton(IDCANCEL);
            return;
        }
    }
    if (template_.style & WS_SYSMENU)
        EndDialog(IDCANCEL);
}

void TemplateDialog::OnKeyDown(UINT key, UINT, UINT) {
    if (key == VK_ESCAPE) {
        Cancel();
        return;
    }
    if (key != VK_RETURN)
        return;
    for (const DialogControl& control : template_.controls) {
        if (IsClass(control, "button") && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            // Enter presses the first default button in the template. If that one is disabled the
            // key does nothing and does not fall through to OK.
            if (IsItemEnabled(control.id))
                OnButton(control.id);
            return;
        }
    }
    // Without a default button Enter counts as OK, even if the template has no OK button.
    OnButton(IDOK);
}

void TemplateDialog::OnClose() {
    // The close box follows the same rules as Escape, so a disabled Cancel button stops it too.
    Cancel();
}

QWidget* TemplateDialog::Item(int controlId) const {
    const auto found = items_.find(controlId);
    // Callers may pass the null on to qobject_cast, which returns null for it, so an unknown id
    // matches none of their branches.
    return found == items_.end() ? nullptr : found->second;
}

std::string TemplateDialog::GetItemText(int controlId) const {
    QWidget* item = Item(controlId);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        return FromQString(edit->text());
    // QAbstractButton covers push buttons, check boxes and radio buttons alike.
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return FromQString(button->text());
    if (auto* label = qobject_cast<QLabel*>(item))
        return FromQString(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(item))
        return FromQString(group->title());
    return {};
}

void TemplateDialog::SetItemText(int controlId, std::string_view text) {
    QWidget* item = Item(controlId);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(ToQString(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(ToQString(text));
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(ToQString(text));
    else if (auto* group = qobject_cast<QGroupBox*>(item))
        group->setTitle(ToQString(text));
}

bool TemplateDialog::IsPasswordItem(int controlId) const {
    auto* edit = qobject_cast<QLineEdit*>(Item(controlId));
    return edit && edit->echoMode() == QLineEdit::Password;
}

int TemplateDialog::IsDlgButtonChecked(int controlId) const {
    auto* button = qobject_cast<QAbstractButton*>(Item(controlId));
    return button && button->isChecked() ? 1 : 0;
}

void TemplateDialog::CheckDlgButton(int controlId, int state) {
    if (auto* button = qobject_cast<QAbstractButton*>(Item(controlId)))
        button->setChecked(state != 0);
}

bool TemplateDialog::IsItemEnabled(int controlId) const {
    QWidget* item = Item(controlId);
    // A missing item counts as disabled.
    return item && item->isEnabled();
}

void TemplateDialog::EnableItem(int controlId, bool enable) {
    if (QWidget* item = Item(controlId))
        item->setEnabled(enable);
}

void TemplateDialog::SetSpinRange(int controlId, int lower, int upper) {
    // Creates the entry if there is none yet, so the range is kept even before the control exists.
    Spin& spin = spins_[controlId];
    spin.lower = lower;
    spin.upper = upper;
}

void TemplateDialog::StepSpin(int controlId, int delta) {
    const auto found = spins_.find(controlId);
    auto* edit = found == spins_.end() ? nullptr : qobject_cast<QLineEdit*>(found->second.buddy);
    if (!edit)
        return;
    const Spin& spin = found->second;
    const std::string text = edit->text().trimmed().toStdString();
    int value = spin.lower;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text that is empty, not wholly a number (12x) or too large for an int makes the step land on
    // the lower limit: with lower 1 and delta 1 the value becomes 0, and the step below gives 1.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        value = spin.lower - delta;
    // Added as long long so that a number at the int limit cannot overflow before it is clamped.
    // In a range of 1 to 10, a step up from 10 gives 11 and is brought back to 10.
    const long long next = std::clamp<long long>(static_cast<long long>(value) + delta, spin.lower, spin.upper);
    edit->setText(QString::number(next));
}

void TemplateDialog::SetProgressRange(int controlId, int low, int high) {
    // An upper end below the lower one collapses the range to a single value: 5 and 3 become 5 to
    // 5.
    if (auto* bar = qobject_cast<QProgressBar*>(Item(controlId)))
        bar->setRange(low, std::max(low, high));
}

void TemplateDialog::SetProgressPos(int controlId, int position) {
    // QProgressBar ignores a value outside its range, so it is clamped first: 120 in a range of 0
    // to 100 shows a full bar.
    if (auto* bar = qobject_cast<QProgressBar*>(Item(controlId)))
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

int TemplateDialog::GetProgressPos(int controlId) const {
    auto* bar = qobject_cast<QProgressBar*>(Item(controlId));
    return bar ? bar->value() : 0;
}

RECT TemplateDialog::GetItemRect(int controlId) const {
    QWidget* item = Item(controlId);
    // The rectangle is relative to the dialog's widget, not to the screen; an unknown id gives an
    // all-zero one.
    return item ? FromQRect(item->geometry()) : RECT{};
}

} // namespace TheTovrik::platform
