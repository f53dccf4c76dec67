#pragma once

#include <cstdint>
#include <span>

namespace TheTovrik {

// Pictures fields show of their own, drawn by scripts/make-toolbar-pictures and compiled in from
// src/fields/field-pictures: "quorbinet", the face of a new URL button.
class FieldPictures {
public:
    struct Picture {
        int id;
        std::span<const uint8_t> bytes;
    };

    static constexpr const char* kUrlButton = "quorbinet";

    // Makes them bitmap resources under their names; once.
    static void Register();
};

namespace FieldPictureData {
extern const FieldPictures::Picture kPictures[];
extern const int kPictureCount;
} // namespace FieldPictureData

} // namespace TheTovrik
