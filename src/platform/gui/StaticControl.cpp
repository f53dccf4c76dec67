/*
 * Shows fixed text in a QLabel or a QGroupBox, chosen at creation. The text is held twice, as the
 * window text that GetText returns and in the Qt widget that draws it, so a change has to go
 * through SetText to keep the two equal.
 */
#include "platform/gui/StaticControl.h"
#include "platform/gui/QtBridge.h"

#include <QGroupBox>
#include <QLabel>

namespace TheTovrik::platform {

StaticControl::~StaticControl() {
    DestroyWindow();
}

bool StaticControl::CreateStatic(Window* parent, const RECT& rect, int controlId, Kind kind,
                                 std::string_view text) {
    QWidget* control = nullptr;
    if (kind == Kind::GroupBox) {
        control = new QGroupBox(ToQString(text));
    } else {
        auto* label = new QLabel(ToQString(text));
        // By default QLabel guesses the format and would render text that looks like HTML.
        label->setTextFormat(Qt::PlainText);
        control = label;
    }
    control->setFocusPolicy(Qt::NoFocus);
    if (!CreateControl(parent, rect, controlId, control))
        return false;
    SetWindowText(text);
    return true;
}

void StaticControl::SetText(std::string_view text) {
    SetWindowText(text);
    // The kind is not stored, so the widget's own type decides which setter applies.
    if (auto* label = dynamic_cast<QLabel*>(GetControl()))
        label->setText(ToQString(text));
    else if (auto* box = dynamic_cast<QGroupBox*>(GetControl()))
        box->setTitle(ToQString(text));
}

} // namespace TheTovrik::platform
