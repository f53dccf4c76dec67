/*
 * Installs on both stores a callback that logs their text as an error under its own prefix; the
 * once_flag makes concurrent first callers wait until both are set.
 */
#include "util/SettingsReporter.h"

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "util/Logger.h"

#include <mutex>

namespace TheTovrik {

void RouteSettingsReportsToLog() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        platform::SettingsStore::Instance().SetReporter(
            [](const std::string& text) { KQ_LOG(LogId::Error, "Settings: " + text); });
        platform::SecretStore::Instance().SetReporter(
            [](const std::string& text) { KQ_LOG(LogId::Error, "Secrets: " + text); });
    });
}

} // namespace TheTovrik
