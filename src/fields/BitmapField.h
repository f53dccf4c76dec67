#pragma once

#include "fields/BaseField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

namespace platform {
class Bitmap;
}

// A bitmap resource of the program named by the field's title (type 49); "%" characters in the
// title are not part of the name. It takes no input. GUI thread only.
class BitmapField : public BaseField {
public:
    BitmapField(int32_t id, FieldList* list);
    ~BitmapField() override;

    // A copy has no bitmap until its title is set again.
    std::unique_ptr<BaseField> Clone() const override;
    // Always true: stores the title, then loads the bitmap it names.
    bool SetTitle(const char* title) override;
    void AcceptWidgetValue(platform::Window*) override {}
    void Paint(platform::DC& dc) override;

    // A name that loads no bitmap leaves the field without one and with no name, so that the
    // same name is tried again the next time.
    void LoadBitmapByName(const char* text);
    void GetBitmapSize(int& width, int& height) const;
    const std::string& GetBitmapName() const { return name_; }
    bool HasBitmap() const { return bitmap_ != nullptr; }
    // The bitmap of size w by h in the area: a wider area shows it at its left, a higher one
    // centred, both filling the rest with the background colour; a smaller area shows the part
    // the justification picks horizontally and the bottom of the image.
    static void DrawPlaced(platform::DC& dc, platform::Bitmap& bitmap, int w, int h,
                           const platform::RECT& area, int justify);

protected:
    BitmapField(const BitmapField& other);

private:
    void ReleaseBitmap();
    // The bitmap in the transform colours, made on the first paint while disabled.
    platform::Bitmap* DisabledBitmap();

    std::string name_;
    std::unique_ptr<platform::Bitmap> bitmap_;
    std::unique_ptr<platform::Bitmap> disabled_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace TheTovrik
