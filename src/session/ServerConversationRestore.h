#pragma once

#include "platform/gui/KQTimer.h"
#include "session/ViewRestoreManager.h"

#include <map>
#include <memory>
#include <string>

namespace TheTovrik {

class BaseViewManager;

// Brings the views of the application's server back after its connection was lost: made at the
// loss with the views then open, woken every 2 seconds after the next logon, it waits for the
// server's image lists, has a restore manager re-attach every view, waits until none is still
// opening, and tells the user what could not be restored. At most one exists; it deletes itself
// at the end. Window thread only.
class ServerConversationRestore : public KQTimer {
public:
    // 2 seconds of 100 ms ticks.
    static constexpr int kInterval = 20;
    // Ticks of the timer, once the stock list has rows, before the restore starts without the
    // active list (30 seconds).
    static constexpr int kActiveListWaitTicks = 15;
    static constexpr const char* kFailuresHeading = "The folllowing images could not be opened\n on server %1:";
    static constexpr const char* kAllRestoredFormat = "All images were restored on %1 successfully.";
    static constexpr const char* kNotHandledPrefix = "Image  ";
    static constexpr const char* kNotHandledSuffix = " is not handled";
    static constexpr const char* kNotAllHandled = "NOT ALL IMAGES ARE HANDLED ";

    // Discards the current restore and prepares a new one; false (and none made) without views.
    static bool Start();
    // After a logon: the current restore waits for the lists again. False without one.
    static bool Resume();
    // Stops the current restore's timer; false without one.
    static bool Pause();
    static void Discard();
    // The program is closing: a restore that has every answer it waits for tells what it found
    // now rather than at a tick that would come too late. One still waiting tells nothing.
    static void TellIfAnswered();
    // Null when none.
    static ServerConversationRestore* GetCurrent();

    ~ServerConversationRestore() override;

    void OnTimer() override;
    // One step of the restore.
    virtual void CheckProgress();

    // The views to restore and the restore manager, filed as the server's view manager.
    bool Prepare();
    bool BeginRestore();
    bool IsStarted() const { return started_; }
    ViewRestoreManager* GetRestoreManager() const { return restoreManager_.get(); }

private:
    ServerConversationRestore() = default;
    // Deletes this object.
    void End();

    std::unique_ptr<ViewRestoreManager> restoreManager_;
    // The view manager the restore manager stands in for while it runs.
    BaseViewManager* previousManager_ = nullptr;
    bool started_ = false;
    int waitedTicks_ = 0;
};

// The per-server form of the controller: a restore manager for each server key, of which the
// current key's is worked every 2 seconds as above; at the end the timer only stops. Each session
// holds one. The program runs single-server: nothing files managers with it, sets its key or
// starts it. Window thread only.
class MultiServerConversationRestore {
public:
    MultiServerConversationRestore() = default;
    virtual ~MultiServerConversationRestore();
    MultiServerConversationRestore(const MultiServerConversationRestore&) = delete;
    MultiServerConversationRestore& operator=(const MultiServerConversationRestore&) = delete;

    virtual void OnTimer() { CheckProgress(); }
    // One step of the current server's restore.
    virtual void CheckProgress();

    // The caller keeps the manager alive while it is filed here.
    void SetRestoreManager(const ServerKey& key, ViewRestoreManager* manager) { managers_[key] = manager; }
    void SetCurrentServer(const ServerKey& key) { currentKey_ = key; }
    const ServerKey& GetCurrentServer() const { return currentKey_; }
    // The current server's restore waits for its lists again.
    void Resume();
    bool IsStarted() const { return started_; }
    bool IsRunning() const { return timer_.IsRunning(); }

private:
    ViewRestoreManager* CurrentManager() const;

    std::map<ServerKey, ViewRestoreManager*> managers_;
    KQTimerAdaptor<MultiServerConversationRestore> timer_{*this, &MultiServerConversationRestore::OnTimer};
    bool started_ = true;
    ServerKey currentKey_{0, 0};
    int waitedTicks_ = 0;
};

} // namespace TheTovrik
