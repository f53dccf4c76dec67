#include "platform/gui/Cp1252Entry.h"
#include "platform/gui/QtBridge.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QValidator>

namespace TheTovrik::platform {

namespace {

// Every change the user makes to a line box passes the validator: typing, a paste, a drop, an
// input method's text; the box takes back one that is invalid.
class Cp1252Validator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return FromTypedQString(input) ? Acceptable : Invalid;
    }
};

bool TakesText(const QMimeData& source) {
    return source.hasText() && FromTypedQString(source.text()).has_value();
}

} // namespace

void KeepToCp1252(QLineEdit& edit) {
    edit.setValidator(new Cp1252Validator(&edit));
}

void Cp1252PlainTextEdit::keyPressEvent(QKeyEvent* event) {
    if (!FromTypedQString(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Cp1252PlainTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    // What is still being composed is only shown; the text it commits is what enters the box.
    if (!FromTypedQString(event->commitString()))
        event->setCommitString(QString());
    QPlainTextEdit::inputMethodEvent(event);
}

bool Cp1252PlainTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source && TakesText(*source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void Cp1252PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source && TakesText(*source))
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace TheTovrik::platform
