/*
 * Holds each picture in a QImage kept in one of two forms, RGB32 or Format_Indexed8, and
 * bitsPerPixel_ tells which. The static makers check the size or decode the bytes, fill a Data and
 * pass it to the private constructor. For an indexed picture colorTable_ is the master copy:
 * SyncColorTable pushes it into the image, which then turns indexes into colours. Pixels take one
 * byte each even at a depth of 1 or 4, so that depth shows only in the table's size and the index
 * limit.
 */
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/QtBridge.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace TheTovrik::platform {

namespace {

bool IsBmp(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// The depth of an indexed picture: a BMP states it (offset 28 of the file); otherwise the
// smallest depth that holds the colour table.
int IndexedBits(std::span<const uint8_t> bytes, int colors) {
    constexpr size_t bitCountOffset = 28;
    if (bytes.size() >= bitCountOffset + 2 && IsBmp(bytes)) {
        // The depth is stored low byte first: bytes 4 and 0 give 4. A depth such as 24 falls
        // through to the count of colours.
        const int bits = bytes[bitCountOffset] | (bytes[bitCountOffset + 1] << 8);
        if (bits == 1 || bits == 4 || bits == 8)
            return bits;
    }
    // A PNG with 12 colours gets depth 4, and LoadFromMemory then pads its table to 16 entries.
    if (colors <= 2)
        return 1;
    return colors <= 16 ? 4 : 8;
}

// The toolkit asks every image format plug-in whether it knows the bytes before its own readers,
// loading each plug-in's library; the program's pictures are BMP, which its own reader takes
// when named. Anything else, or a BMP it refuses, goes the general way.
QImage ReadPicture(std::span<const uint8_t> bytes) {
    // Wraps the caller's bytes without copying them, so they must stay valid until decoding ends;
    // the decoded image has pixels of its own.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    if (IsBmp(bytes)) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "bmp");
        reader.setAutoDetectImageFormat(false);
        if (QImage image; reader.read(&image))
            return image;
    }
    return QImage::fromData(data);
}

} // namespace

Bitmap::Bitmap(std::unique_ptr<Data> data, int bitsPerPixel, std::vector<RGBQUAD> colorTable)
    : data_(std::move(data)), bitsPerPixel_(bitsPerPixel), colorTable_(std::move(colorTable)) {
    if (IsDibSection())
        SyncColorTable();
}

// Defined here, not in the header, because destroying data_ needs the complete BitmapData, which
// the header only forward-declares.
Bitmap::~Bitmap() = default;

std::unique_ptr<Bitmap> Bitmap::CreateCompatible(int width, int height) {
    std::unique_ptr<Bitmap> bitmap = CreateUnfilled(width, height);
    if (bitmap)
        bitmap->data_->image.fill(Qt::black);
    return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::CreateUnfilled(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto data = std::make_unique<Data>();
    data->image = QImage(width, height, QImage::Format_RGB32);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(data), 32, {}));
}

std::unique_ptr<Bitmap> Bitmap::CreateIndexed(int width, int height, int bitsPerPixel,
                                              std::vector<RGBQUAD> colorTable) {
    if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8))
        return nullptr;
    // The table always has 2^bits entries, 16 for depth 4; SetPixelIndex relies on this for its
    // limit. Added entries are black.
    colorTable.resize(size_t{1} << bitsPerPixel);
    auto data = std::make_unique<Data>();
    data->image = QImage(width, height, QImage::Format_Indexed8);
    data->image.fill(0);
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(data), bitsPerPixel, std::move(colorTable)));
}

std::unique_ptr<Bitmap> Bitmap::LoadFromMemory(std::span<const uint8_t> bytes) {
    const QImage image = ReadPicture(bytes);
    if (image.isNull())
        return nullptr;
    auto data = std::make_unique<Data>();
    // A colour table marks the decoded image as indexed; one without a table becomes 32-bit.
    if (image.colorCount() > 0 && image.colorCount() <= 256) {
        std::vector<RGBQUAD> table;
        for (QRgb rgb : image.colorTable())
            table.push_back(RGBQUAD{static_cast<uint8_t>(qBlue(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                                    static_cast<uint8_t>(qRed(rgb)), 0});
        const int bits = IndexedBits(bytes, image.colorCount());
        table.resize(size_t{1} << bits);
        data->image = image.convertToFormat(QImage::Format_Indexed8);
        return std::unique_ptr<Bitmap>(new Bitmap(std::move(data), bits, std::move(table)));
    }
    // RGB32 has no alpha channel, so a file's transparency is not kept.
    data->image = image.convertToFormat(QImage::Format_RGB32);
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(data), 32, {}));
}

std::unique_ptr<Bitmap> Bitmap::LoadFromFile(const std::string& path) {
    QImage image;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return LoadFromMemory(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
}

// The copied Data includes madeFrom, so a clone also keeps the made picture alive. The QImage copy
// shares its pixels until one side is written to, which makes cloning cheap.
std::unique_ptr<Bitmap> Bitmap::Clone() const {
    return std::unique_ptr<Bitmap>(new Bitmap(std::make_unique<Data>(*data_), bitsPerPixel_, colorTable_));
}

int Bitmap::GetWidth() const {
    return data_->image.width();
}

int Bitmap::GetHeight() const {
    return data_->image.height();
}

int Bitmap::SetDIBColorTable(int start, std::span<const RGBQUAD> entries) {
    if (!IsDibSection() || start < 0 || static_cast<size_t>(start) >= colorTable_.size())
        return 0;
    // Entries past the end of the table are dropped: with 16 entries, start 10 and 20 given, 6 are
    // written and 6 is returned.
    const size_t count = std::min(entries.size(), colorTable_.size() - static_cast<size_t>(start));
    std::copy_n(entries.begin(), count, colorTable_.begin() + start);
    // The pixels keep their indexes, so those that use a changed entry take on the new colour
    // without being rewritten.
    SyncColorTable();
    return static_cast<int>(count);
}

// Must follow every change of colorTable_, or the image goes on showing the old colours. The
// reserved byte has no place in a QRgb and lives on in colorTable_ alone.
void Bitmap::SyncColorTable() {
    QList<QRgb> table;
    for (const RGBQUAD& q : colorTable_)
        table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    data_->image.setColorTable(table);
}

std::unique_ptr<Bitmap> Bitmap::Stretch(int width, int height) const {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto data = std::make_unique<Data>();
    data->image = data_->image.convertToFormat(QImage::Format_RGB32)
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (data->image.isNull())
        return nullptr;
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(data), 32, {}));
}

void Bitmap::CopyRect(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY) {
    // QPainter cannot paint on an indexed image. An indexed source is fine, as its colours are
    // looked up while drawing.
    if (IsDibSection())
        return;
    QPainter painter(&data_->image);
    painter.setClipRect(QRect(x, y, width, height));
    painter.drawImage(QPoint(x, y), source.data_->image, QRect(sourceX, sourceY, width, height));
}

void Bitmap::InvertRect(int x, int y, int width, int height) {
    // On a 100 by 50 bitmap, a 20 by 20 rectangle at (90, 40) shrinks to 10 by 10.
    const QRect area = QRect(x, y, width, height).intersected(data_->image.rect());
    if (area.isEmpty() || IsDibSection())
        return;
    // Works on a copy of the area because invertPixels acts on a whole image. Each channel v
    // becomes 255 - v, so 10 turns into 245 and a second call restores the picture.
    QImage part = data_->image.copy(area);
    part.invertPixels();
    QPainter painter(&data_->image);
    painter.drawImage(area.topLeft(), part);
}

int Bitmap::GetPixelIndex(int x, int y) const {
    // The 0 returned here is also a valid index, so a caller cannot tell a refusal from a pixel of
    // index 0.
    if (!IsDibSection() || !data_->image.valid(x, y))
        return 0;
    return data_->image.pixelIndex(x, y);
}

void Bitmap::SetPixelIndex(int x, int y, int index) {
    // The limit is the table, not the byte that holds the pixel: at depth 4, index 15 is taken and
    // 16 is ignored.
    if (!IsDibSection() || !data_->image.valid(x, y) || index < 0 ||
        static_cast<size_t>(index) >= colorTable_.size())
        return;
    data_->image.setPixel(x, y, static_cast<uint>(index));
}

COLORREF Bitmap::GetPixel(int x, int y) const {
    if (!data_->image.valid(x, y))
        return 0;
    // For an indexed picture pixel() looks the colour up in the table, so both forms give a colour
    // here.
    return FromQColor(QColor(data_->image.pixel(x, y)));
}

bool Bitmap::SaveAsPng(const std::string& path) const {
    return data_->image.save(QString::fromStdString(path), "PNG");
}

// BitmapResources keeps indexed pictures in this form and takes an empty result as failure. PNG
// has no room for the reserved bytes, so they come back as 0.
std::vector<uint8_t> Bitmap::EncodePng() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !data_->image.save(&buffer, "PNG"))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// JPEG is lossy: a picture read back need not pass SamePixels.
bool Bitmap::SaveAsJpeg(const std::string& path) const {
    return data_->image.save(QString::fromStdString(path), "JPEG");
}

// Compares colours, not indexes: an indexed picture can equal a 32-bit one, or one whose table is
// in another order.
bool Bitmap::SamePixels(const Bitmap& other) const {
    const QImage a = data_->image.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.data_->image.convertToFormat(QImage::Format_RGB32);
    return a.size() == b.size() && a == b;
}

} // namespace TheTovrik::platform
