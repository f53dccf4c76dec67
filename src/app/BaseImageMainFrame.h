#pragma once

#include "platform/Guarded.h"
#include "views/BaseFrame.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ProgressCtlDlg;
class ServerConnection;

// The main frame's base: its stored placement, its title, and the private messages through which
// other threads and the server session reach the GUI thread. GUI thread only.
class BaseImageMainFrame : public BaseFrame {
public:
    static constexpr int kDefaultSize = 500;

    BaseImageMainFrame();
    ~BaseImageMainFrame() override;

    // Creates the window with string id's title filled with "" and the profile text "Version"
    // (string 128 for the main frame); the rectangle is the stored placement.
    bool LoadFrame(int id);

    static void GetStoredPlacement(platform::POINT& position, platform::SIZE& size);
    static void StorePlacement(platform::POINT position, platform::SIZE size);

    ServerConnection* GetServerConnection() const { return serverConnection_.Get(); }
    // The client download's progress window while it is up.
    ProgressCtlDlg* GetDownloadProgress() const { return progress_.get(); }

    // "Estimated Time Left" after received of total parts in elapsed milliseconds.
    static std::string EstimatedTimeLeft(int64_t received, int64_t total, int64_t elapsedMs);

protected:
    platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    // The frame's answer to the instance probe: true once it has begun to quit.
    virtual bool IsQuitting() const = 0;

    // The client download's progress (0x413); its answer is whether to go on.
    platform::LRESULT OnDownloadProgress(intptr_t received, intptr_t total);

    // The image host owns the session and may end it while a dialog of the frame is up.
    platform::Guarded<ServerConnection> serverConnection_;
    std::string downloadVersion_;
    bool downloadShown_ = false;
    std::unique_ptr<ProgressCtlDlg> progress_;
    int64_t downloadStart_ = 0;
};

} // namespace TheTovrik
