#pragma once

#include "platform/gui/Window.h"

#include <memory>

namespace TheTovrik {

namespace platform {
class Bitmap;
class DC;
}

// The borderless top-most picture with the maker's notice, the program's version and its build
// date and time. At most one is shown; the next key or mouse press anywhere in the program, a
// message box or the logon dialog takes it away. GUI thread only.
class CSplashWnd final : public platform::Window {
public:
    static constexpr int kBitmapResource = 133;
    static constexpr const char* kNotice = "(c) The TOVRIK Company 1997-2026";
    // The name under which the logon and password dialogs find the picture of their upper part.
    static constexpr const char* kDialogPictureName = "SPLASH";
    // The picture area of those dialogs: the password dialog's height, the logon dialog's width.
    static constexpr int kDialogPictureWidth = 584;
    static constexpr int kDialogPictureHeight = 200;

    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(platform::Window* parent);
    static void HideSplashScreen();
    static void CloseIfShown();
    // Every key or mouse press of the program passes here first; true when it was consumed.
    static bool PreTranslateAppMessage();
    // The one shown window; null when none.
    static CSplashWnd* GetShown();
    // The picture as the window shows it, with its notice and version, at the size given.
    static std::unique_ptr<platform::Bitmap> ComposePicture(int width, int height);
    // Gives the dialogs that show the splash picture the composed one, composed when a dialog
    // first shows it.
    static void RegisterDialogPicture();

    ~CSplashWnd() override;

protected:
    void OnPaint(platform::DC& dc) override;

private:
    CSplashWnd() = default;
    bool Create(platform::Window* parent);
    static void DrawTexts(platform::DC& dc, int width, int height, bool withBuild);

    std::unique_ptr<platform::Bitmap> picture_;
};

} // namespace TheTovrik
