/*
 * Keeps one process-wide pointer to the directory in use and sends the static lookups through it
 * to that object's virtual methods. Until one is installed, pointer lookups give null.
 */
#include "session/ServerConnectionDirectory.h"

#include "interface/KQInterfaceList.h"

namespace TheTovrik {

namespace {
ServerConnectionDirectory* installed = nullptr;
} // namespace

ServerConnectionDirectory* ServerConnectionDirectory::Get() {
    return installed;
}

void ServerConnectionDirectory::Install(ServerConnectionDirectory* directory) {
    installed = directory;
}

CommandConnection* ServerConnectionDirectory::Find(const ServerKey& key) {
    return installed ? installed->GetServerConnection(key) : nullptr;
}

KQInterfaceList& ServerConnectionDirectory::GetInterfaceCache() {
    return KQInterfaceList::Instance();
}

// Returns a reference, so it has no null to give: with no directory installed it falls back to the
// same list that the default GetInterfaceCache returns.
KQInterfaceList& ServerConnectionDirectory::FindInterfaceCache() {
    return installed ? installed->GetInterfaceCache() : KQInterfaceList::Instance();
}

ServerImages* ServerConnectionDirectory::FindImageHost(const ServerKey& key) {
    return installed ? installed->GetImageHost(key) : nullptr;
}

BaseViewManager* ServerConnectionDirectory::FindViewManager(const ServerKey& key) {
    return installed ? installed->GetViewManager(key) : nullptr;
}

// With no directory installed the call does nothing, and a later FindViewManager will not return
// this manager.
void ServerConnectionDirectory::StoreViewManager(BaseViewManager* manager, const ServerKey& key) {
    if (installed)
        installed->SetViewManager(manager, key);
}

} // namespace TheTovrik
