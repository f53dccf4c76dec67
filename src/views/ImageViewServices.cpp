/*
 * Keeps the one process-wide services pointer that Install sets and Get returns, unowned.
 */
#include "views/ImageViewServices.h"

namespace TheTovrik {

namespace {
ImageViewServices* installed = nullptr;
} // namespace

ImageViewServices* ImageViewServices::Get() {
    return installed;
}

void ImageViewServices::Install(ImageViewServices* services) {
    installed = services;
}

} // namespace TheTovrik
