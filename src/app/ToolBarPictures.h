#pragma once

#include <cstdint>
#include <span>

namespace TheTovrik {

// The toolbar's button pictures, drawn by scripts/make-toolbar-pictures: a strip per toolbar size
// (resource ids 128, 139, 145, 148) and the alternate pictures of the blinking buttons. The build
// compiles them in from src/app/toolbar-pictures.
class ToolBarPictures {
public:
    struct Picture {
        int id;
        std::span<const uint8_t> bytes;
    };

    // Makes them bitmap resources "#<id>"; once.
    static void Register();
};

namespace ToolBarPictureData {
extern const ToolBarPictures::Picture kPictures[];
extern const int kPictureCount;
} // namespace ToolBarPictureData

} // namespace TheTovrik
