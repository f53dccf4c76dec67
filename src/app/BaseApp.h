#pragma once

#include "net/ServerKey.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

class BaseViewManager;
class MainWindow;
class ServerConnection;
class ServerHost;
class WorkspaceManager;

// The application object's base: the directory of the per-server objects and the profile readers
// (the user's value first, then the machine's, then the default). There is one per process.
class BaseApp {
public:
    static constexpr ServerKey kDefaultServer{1, 0};

    // The application object; null when there is none.
    static BaseApp* Get();

    BaseApp();
    virtual ~BaseApp();
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue) const;
    bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<uint8_t>& data) const;

    // In single-server mode every lookup answers with the first entry, whatever the key.
    ServerHost* GetImageHost(const ServerKey& key) const;
    ServerConnection* GetServerConnection(const ServerKey& key) const;
    BaseViewManager* GetViewManager(const ServerKey& key) const;
    // In single-server mode it replaces the manager every key answers with; null keeps the key
    // with no manager.
    void SetViewManager(BaseViewManager* manager, const ServerKey& key);

    // What the windows below the application ask of it; the application answers.
    virtual bool IsFloatingMode() const { return false; }
    virtual bool IsServerConnected() const { return false; }
    // Null while there is none.
    virtual WorkspaceManager* GetWorkspaceManager() const { return nullptr; }
    virtual MainWindow* GetMainWindow() const { return nullptr; }
    // The server bank the command line chose; an empty name when it chose none.
    virtual int GetSelectedServerBank() const { return 0; }
    virtual const std::string& GetSelectedServerBankName() const;

protected:
    void SetSingleServer(bool single) { singleServer_ = single; }
    // Entries do not own: the application deletes the objects itself.
    void AddImageHost(const ServerKey& key, ServerHost* host) { imageHosts_[key] = host; }
    void AddViewManager(const ServerKey& key, BaseViewManager* manager) { viewManagers_[key] = manager; }
    void ClearImageHosts() { imageHosts_.clear(); }

private:
    template <typename T> T* Find(const std::map<ServerKey, T*>& map, const ServerKey& key) const;

    std::map<ServerKey, ServerHost*> imageHosts_;
    std::map<ServerKey, BaseViewManager*> viewManagers_;
    bool singleServer_ = false;
};

} // namespace TheTovrik
