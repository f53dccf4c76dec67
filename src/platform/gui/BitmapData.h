#pragma once

// The Qt side of Bitmap; included only by the sources of this folder.

#include "platform/gui/Bitmap.h"

#include <QImage>

namespace TheTovrik::platform {

struct Bitmap::Data {
    QImage image;
};

} // namespace TheTovrik::platform
