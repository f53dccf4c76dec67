#include "platform/gui/MessageBox.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/QtBridge.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace TheTovrik::platform {

namespace {

MessageBoxHandler messageBoxHandler = nullptr;

QMessageBox::Icon IconOf(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box sizes itself to its text and buttons, so a short text ("SID: 42") left it narrower than
// its caption, which the window manager then cut. An empty row as wide as the dialogs' least width
// for that caption keeps it at least that wide.
void WidenForCaption(QMessageBox& box, std::string_view caption) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int width = CaptionWidth(caption);
    if (!grid || width <= 0)
        return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

int MessageBox(Window* owner, std::string_view text, std::string_view caption, UINT style) {
    if (messageBoxHandler)
        return messageBoxHandler(owner, text, caption, style);
    QMessageBox box(IconOf(style), ToQString(caption), ToQString(text));
    // Texts come from servers and users: never read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (style & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    WidenForCaption(box, caption);
    const ModalLoop::Counted counted;
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

void ShowNotice(std::string_view text, std::string_view caption) {
    if (messageBoxHandler) {
        messageBoxHandler(nullptr, text, caption, MB_OK);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, ToQString(caption), ToQString(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    WidenForCaption(*box, caption);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void MessageBeep(UINT) {
    QApplication::beep();
}

void SetMessageBoxHandler(MessageBoxHandler newHandler) {
    messageBoxHandler = newHandler;
}

} // namespace TheTovrik::platform
