#pragma once

#include "platform/Guarded.h"
#include "platform/gui/Window.h"

#include <functional>
#include <string>

namespace TheTovrik {

class BaseField;

// The count-down of a timer field: it shows the seconds left, ticks once a second and tells the
// field when the time is out.
class KQTimerCtrl : public platform::Window {
public:
    static constexpr int kControlId = 12;
    static constexpr platform::DWORD kStyle = 0x50810000;
    static constexpr platform::UINT kTimerId = 1000;
    static constexpr platform::UINT kTickMs = 1000;
    // Posted to itself on every tick of the window timer.
    static constexpr platform::UINT WM_COUNTDOWN_TICK = platform::WM_USER + 300;
    static constexpr const char* kTimeOut = "Time Out";

    KQTimerCtrl();
    ~KQTimerCtrl() override;

    // The text shown for a number of seconds left.
    static std::string FormatRemaining(int seconds);

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD extraStyle);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    // Who hears of a count-down that ran out instead of the owner's change mask and container.
    void SetTimeOutHandler(std::function<void()> handler) { onTimeOut_ = std::move(handler); }
    // Below 1 shows "Time Out" at once and stops.
    void Start(int seconds);
    void ShowRemaining(int seconds);
    // The seconds shown, as "%d Sec" whatever their size.
    void ShowSeconds();
    void SetBackColor(platform::COLORREF color);
    platform::COLORREF GetBackColor() const { return backColor_; }
    void Show(bool show) { ShowWindow(show); }
    void Enable(bool enable) { EnableWindow(enable); }
    void SetBounds(const platform::RECT& rect) { MoveWindow(rect); }
    int GetSecondsShown() const { return shown_; }
    int GetStartValue() const { return startValue_; }
    int GetRemaining() const { return remaining_; }
    bool IsRunning() const { return running_; }

protected:
    platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    void OnTimer(platform::UINT id) override;
    bool OnEraseBkgnd(platform::DC& dc) override;
    void OnPaint(platform::DC& dc) override;

private:
    void StopTimer();
    void OnTick();

    int shown_ = 0;
    int startValue_ = 0;
    int remaining_ = 0;
    std::string text_;
    platform::COLORREF backColor_;
    platform::Guarded<BaseField> owner_;
    std::function<void()> onTimeOut_;
    bool running_ = false;
};

} // namespace TheTovrik
