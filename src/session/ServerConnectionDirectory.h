#pragma once

#include "net/ServerKey.h"

namespace TheTovrik {

class BaseViewManager;
class CommandConnection;
class KQInterfaceList;
class ServerImages;

// Finds the session of a server key. The application installs its own at start-up; commands
// resolve their connection through it on the window thread.
class ServerConnectionDirectory {
public:
    ServerConnectionDirectory() = default;
    virtual ~ServerConnectionDirectory() = default;
    ServerConnectionDirectory(const ServerConnectionDirectory&) = delete;
    ServerConnectionDirectory& operator=(const ServerConnectionDirectory&) = delete;

    // Null when no session is filed under the key.
    virtual CommandConnection* GetServerConnection(const ServerKey& key) = 0;
    // The image host of the server; null when there is none.
    virtual ServerImages* GetImageHost(const ServerKey&) { return nullptr; }
    // The view manager that opens the server's screens into views; null when there is none.
    virtual BaseViewManager* GetViewManager(const ServerKey&) { return nullptr; }
    // Files the manager under the key; null leaves the key without one.
    virtual void SetViewManager(BaseViewManager*, const ServerKey&) {}
    // The cache of screen definitions the image commands use; the process-wide one unless the
    // application names another.
    virtual KQInterfaceList& GetInterfaceCache();

    // The installed directory; null before the application installed one.
    static ServerConnectionDirectory* Get();
    // The caller keeps it alive while installed; null uninstalls.
    static void Install(ServerConnectionDirectory* directory);

    // Resolves through the installed directory; null when none is installed.
    static CommandConnection* Find(const ServerKey& key);
    static ServerImages* FindImageHost(const ServerKey& key);
    static BaseViewManager* FindViewManager(const ServerKey& key);
    static void StoreViewManager(BaseViewManager* manager, const ServerKey& key);
    static KQInterfaceList& FindInterfaceCache();
};

} // namespace TheTovrik
