/*
 * Moves text and pictures between the program and Qt's clipboard, converting text between CP1252
 * and Unicode; without a GUI application, writes return false and reads come back empty or null.
 */
#include "platform/gui/Clipboard.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/Cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace TheTovrik::platform::Clipboard {

namespace {

// A plain QCoreApplication has no clipboard, so the cast yields null for it as well as for no
// application at all.
QClipboard* Board() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

} // namespace

bool SetText(const std::string& text) {
    QClipboard* board = Board();
    if (!board)
        return false;
    board->setText(QString::fromStdString(Cp1252ToUtf8(text)));
    return true;
}

std::string GetText() {
    QClipboard* board = Board();
    return board ? Utf8ToCp1252(board->text().toStdString()) : std::string();
}

bool SetBitmap(const Bitmap& bitmap) {
    QClipboard* board = Board();
    if (!board)
        return false;
    // RGB32 has no alpha channel; GetBitmap converts to the same format.
    board->setImage(bitmap.GetData().image.convertToFormat(QImage::Format_RGB32));
    return true;
}

std::unique_ptr<Bitmap> GetBitmap() {
    QClipboard* board = Board();
    if (!board)
        return nullptr;
    // The image is null when the clipboard holds no picture.
    const QImage image = board->image();
    if (image.isNull())
        return nullptr;
    std::unique_ptr<Bitmap> bitmap = Bitmap::CreateCompatible(image.width(), image.height());
    bitmap->GetData().image = image.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

} // namespace TheTovrik::platform::Clipboard
