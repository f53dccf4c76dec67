/*
 * Creates the main frame at its stored place and answers the private messages that reach it.
 * Status messages go on to the single BaseStatusBar, the probe reports IsQuitting, and download
 * reports drive a progress window whose state becomes the reply to the sender. Messages it does
 * not know go to BaseFrame.
 */
#include "app/BaseImageMainFrame.h"

#include "app/BaseStatusBar.h"
#include "app/MainFrameMessage.h"
#include "app/ProgramVersion.h"
#include "platform/gui/MessageBox.h"
#include "platform/Clock.h"
#include "session/ProgressCtlDlg.h"
#include "util/Profile.h"

#include <algorithm>
#include <memory>

namespace TheTovrik {

namespace {

constexpr const char* kPlacementSection = "WindowPlacement";

} // namespace

BaseImageMainFrame::BaseImageMainFrame() = default;

BaseImageMainFrame::~BaseImageMainFrame() = default;

bool BaseImageMainFrame::LoadFrame(int id) {
    const std::string title = FormatTitle(id, GetProfileString("", "Version", ""));
    platform::POINT position;
    platform::SIZE size;
    GetStoredPlacement(position, size);
    // The placement kept is the outer rectangle: the title bar comes back where it was.
    SetOuterPlacement(true);
    // The stored values are a corner and a size, so right and bottom are sums: without a stored
    // placement this gives 0, 0, 500, 500.
    return Create(nullptr, platform::RECT{position.x, position.y, position.x + size.cx, position.y + size.cy},
                  title, false);
}

void BaseImageMainFrame::GetStoredPlacement(platform::POINT& position, platform::SIZE& size) {
    position.x = GetProfileInt(kPlacementSection, "WindowPosX", 0);
    position.y = GetProfileInt(kPlacementSection, "WindowPosY", 0);
    size.cx = GetProfileInt(kPlacementSection, "WindowSizeX", kDefaultSize);
    size.cy = GetProfileInt(kPlacementSection, "WindowSizeY", kDefaultSize);
}

void BaseImageMainFrame::StorePlacement(platform::POINT position, platform::SIZE size) {
    WriteProfileInt(kPlacementSection, "WindowPosX", position.x);
    WriteProfileInt(kPlacementSection, "WindowPosY", position.y);
    WriteProfileInt(kPlacementSection, "WindowSizeX", size.cx);
    WriteProfileInt(kPlacementSection, "WindowSizeY", size.cy);
}

platform::LRESULT BaseImageMainFrame::DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                                    platform::LPARAM lParam) {
    namespace M = MainFrameMessage;
    switch (message) {
    case M::ConnectionIndicator:
        BaseStatusBar::GetInstance().SetConnectionState(static_cast<int>(wParam));
        return 0;
    case M::StatusStatistics:
        BaseStatusBar::GetInstance().OnServerTime();
        return 0;
    case M::InstanceProbe:
        return IsQuitting() ? 1 : 0;
    case M::DownloadProgress:
        return OnDownloadProgress(static_cast<intptr_t>(wParam), lParam);
    case M::RunClientInstaller:
        // The user was told where the new client lies; this version the server no longer takes
        // closes. What was downloaded is never started from here.
        PostMessage(platform::WM_CLOSE, 0, 1);
        return 0;
    default:
        return BaseFrame::DefWindowProc(message, wParam, lParam);
    }
}

// One download is a series of calls: received 0 opens the window, later counts update it, and -1
// with total -1 closes it. The reply is 1 to go on and 0 to stop; a count that arrives with no
// window open is answered 0.
platform::LRESULT BaseImageMainFrame::OnDownloadProgress(intptr_t received, intptr_t total) {
    if (received == 0) {
        const std::string title = "Downloading Client Version " + downloadVersion_;
        downloadShown_ = true;
        // The window gets the address of downloadShown_, so this frame must outlive it.
        progress_ = std::make_unique<ProgressCtlDlg>(this, title, &downloadShown_);
        progress_->SetProgressRange(0, static_cast<int>(total));
        progress_->SetProgressPos(0);
        progress_->SetStatusText("Estimated Time Left: ");
        downloadStart_ = platform::GetClock().NowMs();
    } else if (received == -1 && total == -1) {
        // The last part is in: the answer still says whether the user let it finish.
        progress_.reset();
        return downloadShown_ ? 1 : 0;
    } else if (progress_ && progress_->Exists()) {
        // Messages handled here may close the window or change downloadShown_, so both are tested
        // again before the window is updated.
        progress_->PumpWaitingMessages();
        if (downloadShown_ && progress_->Exists()) {
            const int64_t elapsed = platform::GetClock().NowMs() - downloadStart_;
            progress_->SetStatusText(EstimatedTimeLeft(received, total, elapsed));
            progress_->SetProgressPos(static_cast<int>(received));
        }
    }
    // A window that has gone ends the download: the flag is cleared so that this reply and later
    // ones are 0 until a new start.
    if (!progress_ || !progress_->Exists()) {
        downloadShown_ = false;
        progress_.reset();
    }
    return downloadShown_ ? 1 : 0;
}

// Assumes the rest comes at the average pace so far. With 25 of 100 parts after 30000 ms the whole
// takes 120000 ms, so 90000 ms remain: "1 minutes and 30 seconds". Nothing received gives no
// estimate, which also avoids dividing by zero.
std::string BaseImageMainFrame::EstimatedTimeLeft(int64_t received, int64_t total, int64_t elapsedMs) {
    if (received <= 0)
        return "Estimated Time Left: ";
    const int64_t remaining = std::max<int64_t>(0, total * elapsedMs / received - elapsedMs);
    int64_t minutes = remaining / 60000;
    // Part seconds round up, so 59500 ms left over would read as 60 seconds; that is carried into
    // the minutes below.
    int64_t seconds = (remaining % 60000 + 999) / 1000;
    if (seconds == 60) {
        ++minutes;
        seconds = 0;
    }
    if (minutes == 0)
        return "Estimated Time Left : " + std::to_string(seconds) + " seconds";
    if (seconds == 0)
        return "Estimated Time Left : " + std::to_string(minutes) + " minutes";
    return "Estimated Time Left : " + std::to_string(minutes) + " minutes and " + std::to_string(seconds) +
           " seconds";
}

} // namespace TheTovrik
