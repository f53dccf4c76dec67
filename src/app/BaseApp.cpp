/*
 * Keeps the process-wide application pointer and the per-server maps of image hosts and view
 * managers. Lookups go through Find, which reads by key or, in single-server mode, takes the first
 * entry; SetViewManager follows the same rule when writing.
 */
#include "app/BaseApp.h"

#include "app/ServerHost.h"
#include "util/Profile.h"

namespace TheTovrik {

namespace {
// Set in the base constructor, so Get() already answers while a derived application is still being
// constructed.
BaseApp* application = nullptr;
} // namespace

BaseApp* BaseApp::Get() {
    return application;
}

BaseApp::BaseApp() {
    application = this;
}

BaseApp::~BaseApp() {
    // Clearing drops the pointers only; the objects they point to are not deleted here.
    imageHosts_.clear();
    viewManagers_.clear();
    if (application == this)
        application = nullptr;
}

int BaseApp::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const {
    // The namespace must be spelled out: the bare name would find this member and call itself
    // without end.
    return TheTovrik::GetProfileInt(section, entry, defaultValue);
}

std::string BaseApp::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view defaultValue) const {
    return TheTovrik::GetProfileString(section, entry, defaultValue);
}

bool BaseApp::GetProfileBinary(std::string_view section, std::string_view entry,
                               std::vector<uint8_t>& data) const {
    return TheTovrik::GetProfileBinary(section, entry, data);
}

template <typename T> T* BaseApp::Find(const std::map<ServerKey, T*>& map, const ServerKey& key) const {
    if (singleServer_)
        return map.empty() ? nullptr : map.begin()->second;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

ServerHost* BaseApp::GetImageHost(const ServerKey& key) const {
    return Find(imageHosts_, key);
}

ServerConnection* BaseApp::GetServerConnection(const ServerKey& key) const {
    ServerHost* host = GetImageHost(key);
    // A missing host gives a null connection.
    return host ? host->GetServerConnection() : nullptr;
}

BaseViewManager* BaseApp::GetViewManager(const ServerKey& key) const {
    return Find(viewManagers_, key);
}

void BaseApp::SetViewManager(BaseViewManager* manager, const ServerKey& key) {
    // In single-server mode every key answers with the first entry: that is the one replaced, so
    // that a restore manager filed for the server does hear of the views that go away.
    if (singleServer_ && !viewManagers_.empty())
        viewManagers_.begin()->second = manager;
    else
        viewManagers_[key] = manager;
}

const std::string& BaseApp::GetSelectedServerBankName() const {
    static const std::string none;
    return none;
}

} // namespace TheTovrik
