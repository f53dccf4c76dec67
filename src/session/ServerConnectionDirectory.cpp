#include "session/ServerConnectionDirectory.h"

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

} // namespace TheTovrik
