/*
 * Composes a single bitmap from the window contents of several image views. The constructors fill
 * the list of views, SetHeaderText has to run before Render if a caption is wanted, and Render
 * measures the views, computes the layout, then paints background, caption, header and views in
 * that order. The layout's offset ties the steps together, since it turns screen positions into
 * picture positions. The finished bitmap goes either to the caller's target or into bitmap_, from
 * where TakeBitmap hands it on.
 */
#include "views/ScreenSnapshot.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/FontManager.h"
#include "util/Profile.h"
#include "util/SystemClock.h"
#include "views/BaseImageView.h"

#include <algorithm>
#include <ctime>

namespace TheTovrik {

namespace {

constexpr const char* kFace = "Arial";
constexpr int kBold = 8;
constexpr int kCaptionFontSize = 16;
constexpr int kFirstLineFontSize = 15;
constexpr int kVersionFontSize = 12;
// Header lines below the header's top.
constexpr int kFirstLineY = 5;
constexpr int kVersionLineY = 17;
constexpr int kDateLineY = 41;

const platform::Brush kBlack{platform::RGB(0, 0, 0)};

// A font of the shared manager, released when done.
class SharedFont {
public:
    // Without a font from the manager the DC keeps the one it has, and the destructor then has
    // nothing to restore or release.
    SharedFont(platform::DC& dc, int size)
        : dc_(dc), font_(FontManager::Instance().AcquireFont(kFace, size, kBold, 0)) {
        if (font_)
            previous_ = dc_.SelectFont(*font_);
    }
    ~SharedFont() {
        if (!font_)
            return;
        // The old font goes back into the DC before the release, so the DC does not hold a font
        // that has been given back.
        dc_.SelectFont(previous_);
        FontManager::Instance().ReleaseFont(font_);
    }
    SharedFont(const SharedFont&) = delete;
    SharedFont& operator=(const SharedFont&) = delete;

private:
    platform::DC& dc_;
    platform::Font* font_;
    platform::Font previous_;
};

// Text in colours of the colour table, opaque and clipped to the box; the DC's state restored.
void DrawBoxedText(platform::DC& dc, const platform::RECT& box, platform::POINT at, int back, int fore,
                   const std::string& text) {
    const ColorManager& colors = ColorManager::Instance();
    const platform::UINT align = dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    const platform::COLORREF bk = dc.SetBkColor(colors.GetColor(back));
    const platform::COLORREF fg = dc.SetTextColor(colors.GetColor(fore));
    // ETO_OPAQUE fills the whole box with the background colour, so the text needs no separate
    // fill, and ETO_CLIPPED cuts off text that is too long for it.
    dc.ExtTextOut(at.x, at.y, platform::ETO_CLIPPED | platform::ETO_OPAQUE, &box, text);
    dc.SetTextColor(fg);
    dc.SetBkColor(bk);
    dc.SetTextAlign(align);
}

platform::RECT Moved(platform::RECT rect, platform::POINT by) {
    return platform::RECT{rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

} // namespace

// For bounds 100, 50, 500, 350, a 60 by 60 logo and a caption, the header is 330 by 70 and the
// picture 400 wide (the larger of 400 and 330) and 300 + 20 + 70 = 390 high. The offset is then
// (-100, 40), which puts the screen point (100, 50) at (0, 90), just below the header.
ScreenSnapshot::Layout ScreenSnapshot::ComputeLayout(const platform::RECT& bounds, platform::SIZE logo,
                                                     bool caption) {
    Layout layout;
    layout.caption = caption ? kCaptionHeight : 0;
    // The header goes with the caption, and only when there is a logo to head it.
    if (caption && logo.cx > 0 && logo.cy > 0)
        layout.header = platform::SIZE{logo.cx + kHeaderTextWidth, logo.cy + kHeaderMargin};
    layout.picture = platform::SIZE{std::max(bounds.Width(), layout.header.cx),
                                    bounds.Height() + layout.caption + layout.header.cy};
    layout.offset = platform::POINT{-bounds.left, layout.caption + layout.header.cy - bounds.top};
    return layout;
}

ScreenSnapshot::ScreenSnapshot(std::unique_ptr<platform::Bitmap>* target, BaseImageView* view)
    : target_(target), background_(ColorManager::Instance().GetColor(kBackgroundColor)) {
    // Marked as selected because GetBoundingRect skips unselected entries, and Render would then
    // find no size.
    views_.Add(std::make_unique<SelectionItemView>(view, true));
}

ScreenSnapshot::ScreenSnapshot(std::unique_ptr<platform::Bitmap>* target, const SelectionItemViewContainer& selection)
    : target_(target), background_(ColorManager::Instance().GetColor(kBackgroundColor)) {
    views_.Assign(selection);
    // Works on its own copy, so the caller's selection keeps its unselected entries and its order.
    views_.RemoveItemsWithFlag(false);
    // Render paints in list order; with the bottom frame first, upper frames cover lower ones as
    // on the screen.
    views_.SortByZOrder(true);
}

ScreenSnapshot::~ScreenSnapshot() = default;

void ScreenSnapshot::SetHeaderText(std::string_view format, std::string_view valueName) {
    const std::string value = GetProfileString("", valueName, "");
    std::string text(format);
    // Just the first %s is replaced, and a format without one becomes the caption as it stands. An
    // empty result makes Render leave out both the caption strip and the header.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    caption_ = std::move(text);
}

std::unique_ptr<platform::Bitmap> ScreenSnapshot::TakeBitmap() {
    return std::move(bitmap_);
}

std::string ScreenSnapshot::DateLine() const {
    // A time given through SetHeaderTime is used unchanged; the server offset is added to the
    // local clock's time alone.
    const std::time_t now = static_cast<std::time_t>(
        headerTime_ ? *headerTime_ : static_cast<int64_t>(std::time(nullptr)) + SystemClock::ServerOffsetSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    // strftime returns 0 when the text does not fit the buffer, whose contents are then
    // unspecified, so the line is left empty.
    return std::strftime(text, sizeof text, kDateFormat, &local) ? std::string(text) : std::string();
}

void ScreenSnapshot::DrawCaption(platform::DC& dc, int width) {
    SharedFont font(dc, kCaptionFontSize);
    dc.FrameRect(platform::RECT{0, 0, width, kCaptionHeight}, kBlack);
    DrawBoxedText(dc, platform::RECT{2, 2, width - 2, kCaptionHeight - 2}, platform::POINT{2, 2},
                  kCaptionBackColor, kCaptionForeColor, caption_);
}

void ScreenSnapshot::DrawHeader(platform::DC& dc, const platform::Bitmap& logo, const std::string& firstLine,
                                const std::string& version) {
    std::unique_ptr<platform::DC> source = platform::DC::CreateCompatibleDC();
    source->SelectBitmap(const_cast<platform::Bitmap*>(&logo));
    dc.BitBlt(0, kCaptionHeight, logo.GetWidth(), logo.GetHeight(), *source, 0, 0);
    source->SelectBitmap(nullptr);
    const int x = logo.GetWidth() + kHeaderMargin;
    const platform::UINT align = dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    // Transparent mode keeps the picture's background visible behind the header texts.
    const int mode = dc.SetBkMode(platform::TRANSPARENT);
    {
        SharedFont font(dc, kFirstLineFontSize);
        dc.ExtTextOut(x, kCaptionHeight + kFirstLineY, 0, nullptr, firstLine);
        dc.ExtTextOut(x, kCaptionHeight + kDateLineY, 0, nullptr, DateLine());
    }
    {
        SharedFont font(dc, kVersionFontSize);
        dc.ExtTextOut(x, kCaptionHeight + kVersionLineY, 0, nullptr,
                      "Version " + version + "  " + __DATE__ + "  " + __TIME__);
    }
    dc.SetBkMode(mode);
    dc.SetTextAlign(align);
}

void ScreenSnapshot::DrawView(platform::DC& dc, BaseImageView& view, platform::POINT offset) {
    // A view without a parent is its own frame; its title bar then has no height, because frame
    // and view share the same top.
    const platform::Window* frameWindow = view.GetParent() ? view.GetParent() : &view;
    const platform::RECT viewRect = Moved(ScreenRectOf(view), offset);
    const platform::RECT frame = Moved(ScreenRectOf(*frameWindow), offset);
    const platform::RECT titleBar{frame.left, frame.top, frame.right, viewRect.top};
    {
        SharedFont font(dc, kCaptionFontSize);
        DrawBoxedText(dc, titleBar, platform::POINT{titleBar.left, titleBar.top + 2}, kHeadingBackColor,
                      kHeadingForeColor, view.GetTitle());
    }
    dc.FrameRect(frame, kBlack);
    dc.FrameRect(titleBar, kBlack);
    std::unique_ptr<platform::Bitmap> pixels = platform::Bitmap::CreateCompatible(viewRect.Width(), viewRect.Height());
    // When the contents cannot be had, the title and the borders already drawn stay in the
    // picture.
    if (!pixels || !view.PrintWindow(*pixels))
        return;
    std::unique_ptr<platform::DC> source = platform::DC::CreateCompatibleDC();
    source->SelectBitmap(pixels.get());
    const int saved = dc.SaveDC();
    // Leaves one pixel free at the left, right and bottom, so the view's pixels do not paint over
    // the frame's border.
    dc.IntersectClipRect(platform::RECT{frame.left + 1, viewRect.top, frame.right - 1, frame.bottom - 1});
    dc.BitBlt(viewRect.left, viewRect.top, viewRect.Width(), viewRect.Height(), *source, 0, 0);
    dc.RestoreDC(saved);
    source->SelectBitmap(nullptr);
}

bool ScreenSnapshot::Render(bool keep, const std::string& firstLine, const std::string& version, int logoId) {
    const platform::RECT bounds = views_.GetBoundingRect(true);
    // Also the way out when every view has gone, since the bounding rectangle is then empty.
    if (bounds.Width() <= 0 || bounds.Height() <= 0)
        return false;
    std::unique_ptr<platform::Bitmap> logo = platform::BitmapResources::Load(logoId);
    // A logo that did not load counts as 0 by 0, which gives a header height of 0; this is why the
    // logo can be dereferenced below without another check.
    const platform::SIZE logoSize = logo ? platform::SIZE{logo->GetWidth(), logo->GetHeight()} : platform::SIZE{0, 0};
    const Layout layout = ComputeLayout(bounds, logoSize, !caption_.empty());
    std::unique_ptr<platform::Bitmap> picture = platform::Bitmap::CreateCompatible(layout.picture.cx, layout.picture.cy);
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    if (!picture || !dc)
        return false;
    ColorManager::Instance().SelectPalette(*dc);
    dc->SelectBitmap(picture.get());
    dc->FillRect(platform::RECT{0, 0, layout.picture.cx, layout.picture.cy}, platform::Brush(background_));
    if (layout.caption > 0)
        DrawCaption(*dc, layout.picture.cx);
    if (layout.header.cy > 0)
        DrawHeader(*dc, *logo, firstLine, version);
    for (const auto& item : views_.GetItems()) {
        if (item->data)
            DrawView(*dc, *item->data, layout.offset);
    }
    // The bitmap leaves the DC before its ownership moves on, so the new owner can select it into
    // another DC.
    dc->SelectBitmap(nullptr);
    // Without a target the picture is kept even if keep is false.
    if (!keep && target_)
        *target_ = std::move(picture);
    else
        bitmap_ = std::move(picture);
    return true;
}

} // namespace TheTovrik
