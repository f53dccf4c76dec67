/*
 * Shows at most one start-up window and makes the same picture available to dialogs.
 * EnableSplashScreen must allow it before ShowSplashScreen creates the window and installs a press
 * filter; the first press after that deletes the window, and its destructor removes the filter.
 * Picture supplies the background for both uses and DrawTexts the lines on top: OnPaint adds them
 * at each paint, while ComposePicture draws them into the bitmap.
 */
#include "app/CSplashWnd.h"

#include "app/ProgramVersion.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Font.h"
#include "platform/gui/GuiApplication.h"

#include <algorithm>

namespace TheTovrik {

namespace {

constexpr int kBackColor = 133;
constexpr int kTextColor = 22;
// The picture drawn when the program carries no splash bitmap.
constexpr int kPlainWidth = 480;
constexpr int kPlainHeight = 280;

bool allowed = false;
// Owns the heap-allocated window while it is up. The destructor resets it, so no other code has to
// clear it after a delete.
CSplashWnd* shown = nullptr;

platform::Font ArialFont(int height, int weight) {
    platform::LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = weight;
    logFont.lfFaceName = "ARIAL";
    return platform::Font::Create(logFont);
}

// The splash bitmap of the program centred on a picture of the size, or, without one, the title
// drawn on the splash colour.
std::unique_ptr<platform::Bitmap> Picture(int width = kPlainWidth, int height = kPlainHeight) {
    std::unique_ptr<platform::Bitmap> resource = platform::BitmapResources::Load(CSplashWnd::kBitmapResource);
    if (resource && resource->GetWidth() == width && resource->GetHeight() == height)
        return resource;
    // The default size accepts the resource at whatever size it has, so callers must read the
    // dimensions from the bitmap they get back.
    if (resource && width == kPlainWidth && height == kPlainHeight)
        return resource;
    auto bitmap = platform::Bitmap::CreateCompatible(width, height);
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    // The texts are drawn on the colour behind them, so the picture takes that colour.
    const ColorManager& colors = ColorManager::Instance();
    dc->FillRect(platform::RECT{0, 0, width, height}, platform::Brush(colors.GetColorOrDefault(kBackColor)));
    if (resource) {
        auto memory = platform::DC::CreateCompatibleDC();
        memory->SelectBitmap(resource.get());
        // Centres by cropping or by leaving a margin, axis by axis. For a width of 400, a 480-wide
        // resource is read from x = 40 and drawn at 0; a 300-wide one is read from 0 and drawn at
        // 50.
        const int shownWidth = std::min(width, resource->GetWidth());
        const int shownHeight = std::min(height, resource->GetHeight());
        dc->BitBlt((width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight, *memory,
                   (resource->GetWidth() - shownWidth) / 2, (resource->GetHeight() - shownHeight) / 2);
        memory->SelectBitmap(nullptr);
    } else {
        dc->SetBkMode(platform::TRANSPARENT);
        dc->SetTextColor(colors.GetColorOrDefault(kTextColor));
        dc->SelectFont(ArialFont(-30, platform::FW_BOLD));
        platform::RECT title{0, 40, width, 120};
        dc->DrawText("The TOVRIK Workstation", title,
                     platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
    }
    // The bitmap leaves this DC before it is handed out, because a bitmap can be selected into
    // only one DC at a time and the callers select it into their own.
    dc->SelectBitmap(nullptr);
    return bitmap;
}

} // namespace

void CSplashWnd::EnableSplashScreen(bool enable) {
    allowed = enable;
}

void CSplashWnd::ShowSplashScreen(platform::Window* parent) {
    if (!allowed || shown)
        return;
    auto* splash = new CSplashWnd();
    if (!splash->Create(parent)) {
        // The destructor finds that this window isn't the shown one, so it leaves the press filter
        // untouched.
        delete splash;
        return;
    }
    shown = splash;
    platform::GuiApplication::SetPressFilter(&PreTranslateAppMessage);
    splash->ShowWindow(true);
}

// The picture comes first because its size decides the window's. Without a parent the window sits
// at the origin; over a parent 1000 wide at x = 100, a 480-wide picture starts at 100 + 260 = 360.
bool CSplashWnd::Create(platform::Window* parent) {
    picture_ = Picture();
    if (!picture_)
        return false;
    const int width = picture_->GetWidth();
    const int height = picture_->GetHeight();
    platform::RECT rect{0, 0, width, height};
    if (parent) {
        // Centred on the main window.
        const platform::RECT owner = parent->GetWindowRect();
        rect = platform::RECT{owner.left + (owner.Width() - width) / 2,
                              owner.top + (owner.Height() - height) / 2, 0, 0};
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    SetCaptionless(true);
    return platform::Window::Create(nullptr, rect, "", false);
}

CSplashWnd::~CSplashWnd() {
    if (shown == this) {
        shown = nullptr;
        platform::GuiApplication::SetPressFilter(nullptr);
    }
    DestroyWindow();
}

void CSplashWnd::HideSplashScreen() {
    // Deleting null does nothing, so a call with no splash up is harmless; otherwise the
    // destructor clears the pointer and the filter.
    delete shown;
}

void CSplashWnd::CloseIfShown() {
    if (shown)
        HideSplashScreen();
}

// Returns true only for the press that closed the splash, which tells the caller that the press
// has been used up.
bool CSplashWnd::PreTranslateAppMessage() {
    if (!shown)
        return false;
    HideSplashScreen();
    return true;
}

CSplashWnd* CSplashWnd::GetShown() {
    return shown;
}

void CSplashWnd::OnPaint(platform::DC& dc) {
    const int width = picture_->GetWidth();
    const int height = picture_->GetHeight();
    auto memory = platform::DC::CreateCompatibleDC();
    memory->SelectBitmap(picture_.get());
    dc.BitBlt(0, 0, width, height, *memory, 0, 0);
    memory->SelectBitmap(nullptr);
    DrawTexts(dc, width, height, true);
}

// Places the lines from the bottom centre, so they follow the picture's size. At 480x280 the
// notice starts at (150, 220), the version at (170, 243) and the build line at (200, 266).
void CSplashWnd::DrawTexts(platform::DC& dc, int width, int height, bool withBuild) {
    const ColorManager& colors = ColorManager::Instance();
    dc.SetBkColor(colors.GetColorOrDefault(kBackColor));
    dc.SetTextColor(colors.GetColorOrDefault(kTextColor));
    const platform::Font old = dc.SelectFont(ArialFont(-18, 0));
    dc.ExtTextOut(width / 2 - 90, height - 60, 0, nullptr, kNotice);
    dc.ExtTextOut(width / 2 - 70, height - 37, 0, nullptr, "Version: " + ProgramVersion());
    if (withBuild) {
        dc.SelectFont(ArialFont(-9, platform::FW_NORMAL));
        dc.ExtTextOut(width / 2 - 40, height - 14, 0, nullptr, BuildDate() + "  " + BuildTime());
    }
    // Gives the DC its earlier font back, since the caller owns the DC and the fonts chosen here
    // are local to this method.
    dc.SelectFont(old);
}

std::unique_ptr<platform::Bitmap> CSplashWnd::ComposePicture(int width, int height) {
    std::unique_ptr<platform::Bitmap> picture = Picture(width, height);
    if (!picture)
        return nullptr;
    auto memory = platform::DC::CreateCompatibleDC();
    memory->SelectBitmap(picture.get());
    // The build's date and time belong to the start-up window only.
    DrawTexts(*memory, picture->GetWidth(), picture->GetHeight(), false);
    memory->SelectBitmap(nullptr);
    return picture;
}

void CSplashWnd::RegisterDialogPicture() {
    // Registers a function rather than a bitmap, so the picture is composed when the maker runs,
    // with the colours and version of that moment.
    platform::BitmapResources::RegisterPictureMaker(
        kDialogPictureName, [] { return ComposePicture(kDialogPictureWidth, kDialogPictureHeight); });
}

} // namespace TheTovrik
