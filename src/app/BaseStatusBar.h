#pragma once

#include "app/StatusBarDisplaySettings.h"
#include "platform/gui/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class StatusBarLink;

// The status bar of the main window, one per process: the server-corrected clock, the transfer
// rate and reply times of the link to the default server, how long it has been lost and how many
// image windows are open, the connection state as an icon, texts of the session and an activity
// icon. GUI thread only.
class BaseStatusBar {
public:
    static constexpr int kPaneCount = 5;
    static constexpr int kMessagePane = 0;
    static constexpr int kTextPane = 1;
    static constexpr int kConnectionPane = 2;
    static constexpr int kSessionPane = 3;
    static constexpr int kActivityPane = 4;
    static constexpr platform::UINT kRefreshTimer = 999;
    static constexpr platform::UINT kRefreshMs = 1000;
    // Seconds between two measurements of the link.
    static constexpr int64_t kMeasurePeriod = 5;

    // Icon resources: the activity cycle and the connection states.
    static constexpr int kIconActivityIdle = 186;
    static constexpr int kIconActivity1 = 191;
    static constexpr int kIconActivity2 = 188;
    static constexpr int kIconNotConnected = 179;
    static constexpr int kIconNegotiating = 178;
    static constexpr int kIconConnected = 177;

    // Connection states of the frame's indicator message.
    enum ConnectionState { Connected = 0, Negotiating = 1, NotConnected = 2, Lost = 3 };

    struct Pane {
        platform::UINT id;
        bool stretch;
        bool border;
        int width;
    };
    static const std::array<Pane, kPaneCount>& Panes();
    // The width the panes ask for side by side, so that none cuts its text.
    static int GetFixedWidth();

    // Where the bar finds the link it measures: the application installs it. Without one the bar
    // measures nothing and ignores state changes, as without an application object.
    class LinkSource {
    public:
        virtual ~LinkSource() = default;
        // Null while there is no connection: the bar then reads zero traffic.
        virtual StatusBarLink* GetStatusBarLink() = 0;
    };
    static void SetLinkSource(LinkSource* source);

    static BaseStatusBar& GetInstance();
    // The process's bar as a program starting finds it, without a window: for tests, whose many
    // frames and sessions in one process share it.
    static void ResetInstanceForTesting();

    BaseStatusBar();
    ~BaseStatusBar();
    BaseStatusBar(const BaseStatusBar&) = delete;
    BaseStatusBar& operator=(const BaseStatusBar&) = delete;

    const StatusBarDisplaySettings& GetDisplaySettings() const { return settings_; }
    // The flags come packed as StatusBarDisplaySettings::FromWords reads them.
    void SetDisplaySettings(int32_t backColor, int32_t foreColor, int32_t scrollDelay, uint32_t word1,
                            uint32_t word2, uint32_t word3);
    // The same from the record, as the workstation settings keep it.
    void ApplySettings(const StatusBarDisplaySettings& settings);

    // Makes the bar's window along the parent's bottom edge; false when it cannot be made.
    bool Create(platform::Window& parent);
    void DestroyWindow();
    platform::Window* GetWindow() const;
    // The height the bar takes from its frame.
    int GetHeight() const;

    void SetPaneTextAndTip(int index, const std::string& text);
    void SetConnectionState(int state);
    // The server's time arrived: take its offset and start an activity cycle.
    void OnServerTime();
    void SetWindowCount(int count);

    // The refresh of timer 999.
    void RefreshText();
    // One step of the activity icon.
    void StepActivityIcon();

    const std::string& GetPaneText(int index) const;
    const std::string& GetPaneTip(int index) const;
    int GetPaneIcon(int index) const;

private:
    class BarWindow;

    int64_t Now() const;
    void Measure(int64_t now, int64_t elapsed);
    std::string ComposeText() const;
    void SetPaneIcon(int index, int icon);
    void Repaint();

    StatusBarDisplaySettings settings_;
    std::unique_ptr<BarWindow> window_;
    std::array<std::string, kPaneCount> paneTexts_;
    std::array<std::string, kPaneCount> paneTips_;
    std::array<int, kPaneCount> paneIcons_{};

    bool connectionLost_ = false;
    bool activityDone_ = false;
    int64_t lostSince_ = 0;
    int64_t lastMeasurement_ = 0;
    int64_t activityTick_ = 0;
    int activityStep_ = 0;
    double totalBytes_ = 0;
    double totalSeconds_ = 0;
    double maxRate_ = 0;
    double avgRate_ = 0;
    double totalResponseTime_ = 0;
    int32_t minResponse_ = 0;
    int32_t maxResponse_ = 0;
    int32_t lastResponse_ = 0;
    double totalResponses_ = 0;
    double avgResponse_ = 0;
    int64_t serverOffset_ = 0;

    std::string clockText_;
    std::string currRateText_;
    std::string avgRateText_;
    std::string maxRateText_;
    std::string avgResponseText_;
    std::string curResponseText_;
    std::string maxResponseText_;
    std::string minResponseText_;
    std::string lostText_;
    std::string windowsText_ = "Windows: 0";
};

} // namespace TheTovrik
