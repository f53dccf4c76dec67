/*
 * Puts a QLineEdit or a multi-line Cp1252PlainTextEdit behind one edit interface. MakeControl
 * builds either kind and connects its text signal to OnChange; CreateEdit and SetMultiLine install
 * the result with ReplaceControl. The text and selection methods find out by dynamic_cast which
 * kind is present, and with neither they do nothing or return an empty result.
 */
#include "platform/gui/EditControl.h"
#include "platform/gui/Cp1252Entry.h"
#include "platform/gui/QtBridge.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace TheTovrik::platform {

namespace {

// The low two bits hold the alignment: ES_RIGHT | ES_AUTOHSCROLL is 0x0082, and & 0x3 leaves 2, so
// right. The value 3 falls to left.
Qt::Alignment AlignmentOf(DWORD style) {
    switch (style & 0x3) {
    case ES_CENTER:
        return Qt::AlignHCenter;
    case ES_RIGHT:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

EditControl::~EditControl() {
    DestroyWindow();
}

QWidget* EditControl::MakeControl(bool multiLine, std::string_view text) {
    if (multiLine) {
        auto* edit = new Cp1252PlainTextEdit(ToQString(text));
        // Connected after the text is set, so the initial text reports no OnChange.
        QObject::connect(edit, &QPlainTextEdit::textChanged, SignalContext(), [this] { OnChange(); });
        // Drags and drops arrive at the text area inside, never at the box itself.
        WatchPart(edit->viewport());
        return edit;
    }
    auto* edit = new QLineEdit(ToQString(text));
    KeepToCp1252(*edit);
    edit->setAlignment(AlignmentOf(style_));
    QObject::connect(edit, &QLineEdit::textChanged, SignalContext(), [this] { OnChange(); });
    return edit;
}

bool EditControl::CreateEdit(Window* parent, const RECT& rect, int controlId, DWORD style,
                             std::string_view text) {
    style_ = style;
    multiLine_ = (style & ES_MULTILINE) != 0;
    // The control is made once the window exists, so that its signals have their context.
    if (!CreateControl(parent, rect, controlId, new QLineEdit))
        return false;
    ReplaceControl(MakeControl(multiLine_, text));
    return true;
}

void EditControl::SetText(std::string_view text) {
    if (auto* line = dynamic_cast<QLineEdit*>(GetControl()))
        line->setText(ToQString(text));
    else if (auto* plain = dynamic_cast<QPlainTextEdit*>(GetControl()))
        plain->setPlainText(ToQString(text));
}

std::string EditControl::GetText() const {
    if (auto* line = dynamic_cast<QLineEdit*>(GetControl()))
        return FromQString(line->text());
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(GetControl()))
        return FromQString(plain->toPlainText());
    return {};
}

void EditControl::SetSel(int start, int end) {
    if (auto* line = dynamic_cast<QLineEdit*>(GetControl())) {
        // Qt takes a length, not an end: start 2 and end 5 select 3 characters.
        line->setSelection(start, end - start);
    } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(GetControl())) {
        QTextCursor cursor = plain->textCursor();
        // The first call sets the anchor and the second moves only the caret, which selects the
        // text between.
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
}

void EditControl::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* line = dynamic_cast<QLineEdit*>(GetControl())) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
        } else {
            // Without a selection selectionStart() returns -1, so both ends take the caret
            // position.
            start = end = line->cursorPosition();
        }
    } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(GetControl())) {
        const QTextCursor cursor = plain->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    }
}

void EditControl::SetCaretToEnd() {
    const int length = static_cast<int>(GetText().size());
    SetSel(length, length);
}

// Goes one way only: passing false, or calling it on a box that already has several lines, changes
// nothing.
void EditControl::SetMultiLine(bool multiLine) {
    if (!multiLine || multiLine_ || !GetControl())
        return;
    style_ |= ES_MULTILINE;
    multiLine_ = true;
    // GetText() is evaluated before the old control is replaced, so the text carries over.
    ReplaceControl(MakeControl(true, GetText()));
}

} // namespace TheTovrik::platform
