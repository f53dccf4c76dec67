/*
 * Holds its own bitmaps, each stretched to the list's size when added, in a vector whose index is
 * the picture's position. Loading by id and copying a list both go through Add, so an empty
 * picture keeps its place there too.
 */
#include "platform/gui/ImageList.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/BitmapResources.h"

namespace TheTovrik::platform {

namespace {

std::unique_ptr<Bitmap> Scaled(const Bitmap& bitmap, int width, int height) {
    auto copy = Bitmap::CreateCompatible(width, height);
    // The proportions are not kept: a 32x16 picture in a 16x16 list is squeezed to half its width.
    copy->GetData().image = bitmap.GetData()
                                .image.convertToFormat(QImage::Format_ARGB32)
                                .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

} // namespace

ImageList::ImageList(int width, int height) : width_(width), height_(height) {}

ImageList::~ImageList() = default;

ImageList::ImageList(const ImageList& other) : width_(other.width_), height_(other.height_) {
    for (const auto& image : other.images_)
        Add(image.get());
}

int ImageList::AddResource(int32_t id) {
    // Just the low 16 bits name the resource: 0x10005 loads number 5.
    const std::unique_ptr<Bitmap> bitmap = BitmapResources::Load(id & 0xFFFF);
    return Add(bitmap.get());
}

int ImageList::Add(const Bitmap* bitmap) {
    images_.push_back(bitmap ? Scaled(*bitmap, width_, height_) : nullptr);
    return GetImageCount() - 1;
}

void ImageList::RemoveAll() {
    images_.clear();
}

const Bitmap* ImageList::GetImage(int index) const {
    if (index < 0 || index >= GetImageCount())
        return nullptr;
    return images_[static_cast<size_t>(index)].get();
}

} // namespace TheTovrik::platform
