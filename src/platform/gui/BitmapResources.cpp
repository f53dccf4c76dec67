#include "platform/gui/BitmapResources.h"

#include "platform/gui/BitmapData.h"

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

// Pictures made when loaded. A made picture stays only while a copy loaded from it is alive (the
// logon dialog's picture is half a megabyte, and the dialog is gone once logged on); its maker
// makes it again when it is next loaded.
struct PictureMaker {
    std::function<std::unique_ptr<Bitmap>()> make;
    std::weak_ptr<const Bitmap> made;
};

std::map<std::string, PictureMaker, NoCaseLess>& PictureMakers() {
    static std::map<std::string, PictureMaker, NoCaseLess> makers;
    return makers;
}

std::unique_ptr<Bitmap> CopyOf(const std::shared_ptr<const Bitmap>& made) {
    std::unique_ptr<Bitmap> copy = made->Clone();
    copy->GetData().madeFrom = made;
    return copy;
}

} // namespace

bool BitmapResources::RegisterPicture(std::string_view name, const Bitmap& picture) {
    if (!picture.IsDibSection()) {
        std::unique_ptr<Bitmap> kept = picture.Clone();
        std::lock_guard guard(Lock());
        PictureMakers().erase(std::string(name));
        Resources().erase(std::string(name));
        KeptPictures()[std::string(name)] = std::move(kept);
        return true;
    }
    // An indexed picture goes through a file as a resource would, so that it loads as one.
    std::vector<uint8_t> bytes = picture.EncodePng();
    if (bytes.empty())
        return false;
    std::lock_guard guard(Lock());
    PictureMakers().erase(std::string(name));
    KeptPictures().erase(std::string(name));
    MadePictures().push_back(std::move(bytes));
    Resources()[std::string(name)] = std::span<const uint8_t>(MadePictures().back());
    return true;
}

void BitmapResources::Register(std::string_view name, std::span<const uint8_t> bytes) {
    std::lock_guard guard(Lock());
    KeptPictures().erase(std::string(name));
    PictureMakers().erase(std::string(name));
    Resources()[std::string(name)] = bytes;
}

void BitmapResources::RegisterPictureMaker(std::string_view name, std::function<std::unique_ptr<Bitmap>()> maker) {
    std::lock_guard guard(Lock());
    KeptPictures().erase(std::string(name));
    Resources().erase(std::string(name));
    PictureMakers()[std::string(name)] = PictureMaker{std::move(maker), {}};
}

std::unique_ptr<Bitmap> BitmapResources::Load(std::string_view name) {
    std::span<const uint8_t> bytes;
    std::function<std::unique_ptr<Bitmap>()> maker;
    {
        std::lock_guard guard(Lock());
        if (auto kept = KeptPictures().find(std::string(name)); kept != KeptPictures().end())
            return kept->second->Clone();
        if (auto it = Resources().find(std::string(name)); it != Resources().end()) {
            bytes = it->second;
        } else if (auto made = PictureMakers().find(std::string(name)); made != PictureMakers().end()) {
            if (std::shared_ptr<const Bitmap> picture = made->second.made.lock())
                return CopyOf(picture);
            maker = made->second.make;
        } else {
            return nullptr;
        }
    }
    if (!maker)
        return Bitmap::LoadFromMemory(bytes);
    // Made outside the lock: the maker may load other pictures.
    std::shared_ptr<const Bitmap> picture = maker();
    if (!picture)
        return nullptr;
    // An indexed picture is kept as resource bytes, so that it loads as one.
    if (picture->IsDibSection())
        return RegisterPicture(name, *picture) ? Load(name) : nullptr;
    std::lock_guard guard(Lock());
    if (auto made = PictureMakers().find(std::string(name)); made != PictureMakers().end())
        made->second.made = picture;
    return CopyOf(picture);
}

std::unique_ptr<Bitmap> BitmapResources::Load(int id) {
    std::string name = "#";
    name += std::to_string(id);
    return Load(name);
}

} // namespace TheTovrik::platform
