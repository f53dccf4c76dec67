#pragma once

#include "platform/gui/Bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// Bitmaps embedded in the program, found by name or by number ("#%d"); names compare without
// regard to case.
class BitmapResources {
public:
    // The bytes (a BMP or PNG file) must live as long as the process: arrays compiled into it.
    static void Register(std::string_view name, std::span<const uint8_t> bytes);
    // A picture made while the program runs, kept (as a copy) under the name from now on; false
    // when it cannot be kept.
    static bool RegisterPicture(std::string_view name, const Bitmap& picture);
    // A picture made by the maker when it is loaded, and kept while a copy loaded from it lives
    // (an indexed one is kept as RegisterPicture keeps one): what start-up may never show costs
    // nothing until it is shown, and nothing once it is no longer shown.
    static void RegisterPictureMaker(std::string_view name, std::function<std::unique_ptr<Bitmap>()> maker);
    // Null when there is no such resource or it is not a picture.
    static std::unique_ptr<Bitmap> Load(std::string_view name);
    static std::unique_ptr<Bitmap> Load(int id);
};

// Registers a resource during static initialisation.
struct BitmapResourceRegistration {
    BitmapResourceRegistration(std::string_view name, std::span<const uint8_t> bytes) {
        BitmapResources::Register(name, bytes);
    }
};

} // namespace TheTovrik::platform
