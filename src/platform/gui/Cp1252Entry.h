#pragma once

// The toolkit's text boxes, held to the characters of Windows-1252; included only by the sources
// of this folder.

#include <QPlainTextEdit>

class QLineEdit;

namespace TheTovrik::platform {

// A key, a paste, a drop or an input method's text that would put a character Windows-1252 lacks
// into the box is refused as it is made, as a box refuses a key it does not take: the box never
// shows what the system's text cannot keep.
void KeepToCp1252(QLineEdit& edit);

// A text box of several lines under the same rule.
class Cp1252PlainTextEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace TheTovrik::platform
