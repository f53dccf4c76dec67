#include "platform/gui/Clipboard.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/QtBridge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace TheTovrik::platform {

namespace {

QClipboard* Board() {
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

bool SetClipboardText(const std::string& cp1252) {
    QClipboard* board = Board();
    if (!board)
        return false;
    board->setText(ToQString(cp1252));
    return true;
}

bool SetClipboardBitmap(const Bitmap& bitmap) {
    QClipboard* board = Board();
    if (!board)
        return false;
    board->setImage(bitmap.GetData().image);
    return true;
}

std::string GetClipboardText() {
    QClipboard* board = Board();
    return board ? FromQString(board->text()) : std::string{};
}

std::unique_ptr<Bitmap> GetClipboardBitmap() {
    QClipboard* board = Board();
    if (!board)
        return nullptr;
    const QImage image = board->image();
    if (image.isNull())
        return nullptr;
    auto bitmap = Bitmap::CreateCompatible(image.width(), image.height());
    bitmap->GetData().image = image.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

} // namespace TheTovrik::platform
