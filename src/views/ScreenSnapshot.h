#pragma once

#include "platform/gui/GuiTypes.h"
#include "views/SelectionItemViewContainer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik {

namespace platform {
class Bitmap;
class DC;
}

// One picture of image views as they lie on the screen: each frame at its place relative to the
// others with a title bar of its own, under a caption strip and a header with a logo, the
// program's version and build and the date. Used for printing, mail and the clipboard.
class ScreenSnapshot {
public:
    // Colour-table entries.
    static constexpr int kBackgroundColor = 97;
    static constexpr int kCaptionBackColor = 98;
    static constexpr int kCaptionForeColor = 99;
    static constexpr int kHeadingBackColor = 100;
    static constexpr int kHeadingForeColor = 101;
    static constexpr int kCaptionHeight = 20;
    // The header beside the logo.
    static constexpr int kHeaderTextWidth = 270;
    static constexpr int kHeaderMargin = 10;
    static constexpr const char* kDateFormat = "%b %d %Y %X %z";

    // Where the parts of the picture go.
    struct Layout {
        platform::SIZE picture{0, 0};
        // The caption strip's height, 0 without a caption.
        int caption = 0;
        // The header under it: the logo and its texts; 0 by 0 without a logo or a caption.
        platform::SIZE header{0, 0};
        // Added to a screen position to place it in the picture.
        platform::POINT offset{0, 0};
    };
    static Layout ComputeLayout(const platform::RECT& bounds, platform::SIZE logo, bool caption);

    // The target receives the picture when Render does not keep it; it may be null.
    ScreenSnapshot(std::unique_ptr<platform::Bitmap>* target, BaseImageView* view);
    // The selected entries, the bottom frame first.
    ScreenSnapshot(std::unique_ptr<platform::Bitmap>* target, const SelectionItemViewContainer& selection);
    ~ScreenSnapshot();
    ScreenSnapshot(const ScreenSnapshot&) = delete;
    ScreenSnapshot& operator=(const ScreenSnapshot&) = delete;

    // The caption: the format with the application's profile text of the value name in it.
    void SetHeaderText(std::string_view format, std::string_view valueName);
    // False, and no picture, when nothing selected has a size or the picture cannot be made.
    bool Render(bool keep, const std::string& firstLine, const std::string& version, int logoId);

    const std::string& GetCaption() const { return caption_; }
    const SelectionItemViewContainer& GetViews() const { return views_; }
    // The kept picture; null after a hand-over to the target.
    platform::Bitmap* GetBitmap() const { return bitmap_.get(); }
    std::unique_ptr<platform::Bitmap> TakeBitmap();
    // The header's moment in seconds since 1970; the clock's, moved as the status bar's, by default.
    void SetHeaderTime(int64_t seconds) { headerTime_ = seconds; }

private:
    void DrawCaption(platform::DC& dc, int width);
    void DrawHeader(platform::DC& dc, const platform::Bitmap& logo, const std::string& firstLine,
                    const std::string& version);
    void DrawView(platform::DC& dc, BaseImageView& view, platform::POINT offset);
    std::string DateLine() const;

    std::unique_ptr<platform::Bitmap>* target_;
    SelectionItemViewContainer views_;
    platform::COLORREF background_;
    std::string caption_;
    std::unique_ptr<platform::Bitmap> bitmap_;
    std::optional<int64_t> headerTime_;
};

} // namespace TheTovrik
