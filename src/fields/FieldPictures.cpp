#include "fields/FieldPictures.h"

#include "platform/gui/BitmapResources.h"

#include <mutex>

namespace TheTovrik {

namespace {

// The name each picture is found by; its file ends in its number.
struct NamedPicture {
    int id;
    const char* name;
};
constexpr NamedPicture kNames[] = {{1, FieldPictures::kUrlButton}};

} // namespace

void FieldPictures::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < FieldPictureData::kPictureCount; ++i) {
            const Picture& picture = FieldPictureData::kPictures[i];
            for (const NamedPicture& named : kNames)
                if (named.id == picture.id)
                    platform::BitmapResources::Register(named.name, picture.bytes);
        }
    });
}

} // namespace TheTovrik
