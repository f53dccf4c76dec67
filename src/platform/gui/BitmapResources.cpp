#include "platform/gui/BitmapResources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace TheTovrik::platform {

namespace {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::span<const uint8_t>, NoCaseLess>& Resources() {
    static std::map<std::string, std::span<const uint8_t>, NoCaseLess> resources;
    return resources;
}

// The bytes of the pictures made at run time; a replaced picture's bytes stay until the process
// ends, since a span of them may have been handed out.
std::vector<std::vector<uint8_t>>& MadePictures() {
    static std::vector<std::vector<uint8_t>> pictures;
    return pictures;
}

} // namespace

bool BitmapResources::RegisterPicture(std::string_view name, const Bitmap& picture) {
    std::vector<uint8_t> bytes = picture.EncodePng();
    if (bytes.empty())
        return false;
    std::lock_guard guard(Lock());
    MadePictures().push_back(std::move(bytes));
    Resources()[std::string(name)] = std::span<const uint8_t>(MadePictures().back());
    return true;
}

void BitmapResources::Register(std::string_view name, std::span<const uint8_t> bytes) {
    std::lock_guard guard(Lock());
    Resources()[std::string(name)] = bytes;
}

std::unique_ptr<Bitmap> BitmapResources::Load(std::string_view name) {
    std::span<const uint8_t> bytes;
    {
        std::lock_guard guard(Lock());
        auto it = Resources().find(std::string(name));
        if (it == Resources().end())
            return nullptr;
        bytes = it->second;
    }
    return Bitmap::LoadFromMemory(bytes);
}

std::unique_ptr<Bitmap> BitmapResources::Load(int id) {
    std::string name = "#";
    name += std::to_string(id);
    return Load(name);
}

} // namespace TheTovrik::platform
