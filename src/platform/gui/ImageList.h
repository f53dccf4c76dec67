#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace TheTovrik::platform {

class Bitmap;

// Small pictures of one size, addressed by their position, as tree items show them.
class ImageList {
public:
    ImageList(int width, int height);
    ~ImageList();
    ImageList(const ImageList& other);
    ImageList& operator=(const ImageList&) = delete;

    // The picture of a program resource by number, scaled to the list's size. A missing resource
    // takes its position all the same, empty, so the positions after it stay in step with the ids.
    int AddResource(int32_t id);
    // The picture scaled to the list's size; null adds an empty position. Its position.
    int Add(const Bitmap* bitmap);
    void RemoveAll();
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    // Null for an empty position or one outside the list.
    const Bitmap* GetImage(int index) const;
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<std::unique_ptr<Bitmap>> images_;
};

} // namespace TheTovrik::platform
