#pragma once

#include "views/BaseFrame.h"

#include <string>

namespace TheTovrik {

class ServerConnection;

// The main frame's base: its stored placement, its title, and the private messages through which
// other threads and the server session reach the GUI thread. GUI thread only.
class BaseImageMainFrame : public BaseFrame {
public:
    static constexpr int kDefaultSize = 500;

    // Creates the window with string id's title filled with "" and the profile text "Version"
    // (string 128 for the main frame); the rectangle is the stored placement.
    bool LoadFrame(int id);

    static void GetStoredPlacement(platform::POINT& position, platform::SIZE& size);
    static void StorePlacement(platform::POINT position, platform::SIZE size);

    ServerConnection* GetServerConnection() const { return serverConnection_; }

protected:
    platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    // The frame's answer to the instance probe: true once it has begun to quit.
    virtual bool IsQuitting() const = 0;

    ServerConnection* serverConnection_ = nullptr;
    std::string downloadVersion_;
    bool downloadShown_ = false;
};

} // namespace TheTovrik
