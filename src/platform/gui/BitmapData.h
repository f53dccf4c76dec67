#pragma once

// The Qt side of Bitmap; included only by the sources of this folder.

#include <QImage>

#include <memory>

namespace TheTovrik::platform {

class Bitmap;

struct BitmapData {
    QImage image;
    // The made picture this one was loaded from, alive while any copy of it is.
    std::shared_ptr<const Bitmap> madeFrom;
};

} // namespace TheTovrik::platform
