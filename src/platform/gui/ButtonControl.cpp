/*
 * Wraps a Qt check box, radio button or push button as a control with an identifier, and turns
 * Qt's clicked signal into a call of OnClicked. CreateButton has to succeed before state can be
 * read or set; without a widget GetCheck gives 0, and SetCheck and Click do nothing.
 */
#include "platform/gui/ButtonControl.h"
#include "platform/gui/QtBridge.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace TheTovrik::platform {

namespace {

// A radio button that leaves its state to its owner, like one without the automatic style.
class ManualRadioButton final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Qt calls this on a click before it sends clicked; doing nothing leaves the mark to SetCheck.
    void nextCheckState() override {}
};

} // namespace

ButtonControl::~ButtonControl() {
    DestroyWindow();
}

bool ButtonControl::CreateButton(Window* parent, const RECT& rect, int controlId, Kind kind,
                                 std::string_view text) {
    QAbstractButton* button = nullptr;
    if (kind == Kind::AutoCheckBox) {
        button = new QCheckBox(ToQString(text));
    } else if (kind == Kind::PushButton) {
        button = new QPushButton(ToQString(text));
    } else {
        auto* radio = new ManualRadioButton(ToQString(text));
        // Qt would otherwise uncheck sibling radio buttons when this one is checked.
        radio->setAutoExclusive(false);
        button = radio;
    }
    if (!CreateControl(parent, rect, controlId, button))
        return false;
    SetWindowText(text);
    // Qt sends clicked for clicks and for click(), not for setChecked, so SetCheck never leads to
    // OnClicked.
    QObject::connect(button, &QAbstractButton::clicked, SignalContext(), [this] { OnClicked(); });
    return true;
}

int ButtonControl::GetCheck() const {
    const auto* button = static_cast<QAbstractButton*>(GetControl());
    return button && button->isChecked() ? 1 : 0;
}

// Qt ignores this for a push button, which is not checkable.
void ButtonControl::SetCheck(int check) {
    if (auto* button = static_cast<QAbstractButton*>(GetControl()))
        button->setChecked(check != 0);
}

void ButtonControl::SetText(std::string_view text) {
    SetWindowText(text);
    if (auto* button = static_cast<QAbstractButton*>(GetControl()))
        button->setText(ToQString(text));
}

std::string ButtonControl::GetText() const {
    return GetWindowText();
}

void ButtonControl::Click() {
    if (auto* button = static_cast<QAbstractButton*>(GetControl()))
        button->click();
}

} // namespace TheTovrik::platform
