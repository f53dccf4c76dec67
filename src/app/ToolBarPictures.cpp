/*
 * Walks the compiled-in picture table under a once_flag, so repeated or concurrent calls register
 * a picture, say id 128 as "#128", a single time.
 */
#include "app/ToolBarPictures.h"

#include "platform/gui/BitmapResources.h"

#include <mutex>
#include <string>

namespace TheTovrik {

void ToolBarPictures::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < ToolBarPictureData::kPictureCount; ++i) {
            const Picture& picture = ToolBarPictureData::kPictures[i];
            platform::BitmapResources::Register("#" + std::to_string(picture.id), picture.bytes);
        }
    });
}

} // namespace TheTovrik
