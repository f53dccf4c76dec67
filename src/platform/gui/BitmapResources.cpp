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

// The bytes of the indexed pictures made at run time; a replaced picture's bytes stay until the
// process ends, since a span of them may have been handed out.
std::vector<std::vector<uint8_t>>& MadePictures() {
    static std::vector<std::vector<uint8_t>> pictures;
    return pictures;
}

// The screen-like pictures made at run time, kept as they are: encoding one as a file only to
// decode it again when it is first shown cost start-up a picture's compression.
std::map<std::string, std::unique_ptr<Bitmap>, NoCaseLess>& KeptPictures() {
    static std::map<std::string, std::unique_ptr<Bitmap>, NoCaseLess> pictures;
    return pictures;
}

} // namespace

bool BitmapResources::RegisterPicture(std::string_view name, const Bitmap& picture) {
    if (!picture.IsDibSection()) {
        std::unique_ptr<Bitmap> kept = picture.Clone();
        std::lock_guard guard(Lock());
        Resources().erase(std::string(name));
        KeptPictures()[std::string(name)] = std::move(kept);
        return true;
    }
    // An indexed picture goes through a file as a resource would, so that it loads as one.
    std::vector<uint8_t> bytes = picture.EncodePng();
    if (bytes.empty())
        return false;
    std::lock_guard guard(Lock());
    KeptPictures().erase(std::string(name));
    MadePictures().push_back(std::move(bytes));
    Resources()[std::string(name)] = std::span<const uint8_t>(MadePictures().back());
    return true;
}

void BitmapResources::Register(std::string_view name, std::span<const uint8_t> bytes) {
    std::lock_guard guard(Lock());
    KeptPictures().erase(std::string(name));
    Resources()[std::string(name)] = bytes;
}

std::unique_ptr<Bitmap> BitmapResources::Load(std::string_view name) {
    std::span<const uint8_t> bytes;
    {
        std::lock_guard guard(Lock());
        if (auto kept = KeptPictures().find(std::string(name)); kept != KeptPictures().end())
            return kept->second->Clone();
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
