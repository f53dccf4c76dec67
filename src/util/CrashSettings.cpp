/*
 * Looks up a program's two crash switches under its own key in the local-machine settings. Each
 * lookup falls back to its own default, so a bad value in one leaves the other as configured.
 */
#include "util/CrashSettings.h"

#include "platform/SettingsAccess.h"

#include <cstring>

namespace TheTovrik {

namespace {

constexpr const char* kDebuggingKey = "Software\\TheTOVRIK\\Debugging\\";
constexpr const char* kDumpStacks = "Dump Stacks";
constexpr const char* kCrashAction = "Crash Action";

uint32_t ReadDword(const std::string& keyPath, const char* name, uint32_t defaultValue) {
    std::optional<platform::SettingsValue> value =
        platform::QuerySetting(platform::kHKeyLocalMachine, keyPath, name);
    // The type check has to come before the copy below, which takes four bytes from the value
    // whatever it holds.
    if (!value || !platform::IsDwordValue(*value))
        return defaultValue;
    uint32_t result = 0;
    std::memcpy(&result, value->data.data(), sizeof result);
    return result;
}

} // namespace

std::string CrashSettings::KeyPath(const std::string& programBaseName) {
    // The constant ends in a backslash, so the name is appended as is: "viewer" gives
    // Software\TheTOVRIK\Debugging\viewer.
    return kDebuggingKey + programBaseName;
}

CrashSettings CrashSettings::Read(const std::string& programBaseName) {
    const std::string keyPath = KeyPath(programBaseName);
    CrashSettings settings;
    settings.dumpStacks = ReadDword(keyPath, kDumpStacks, kDefaultDumpStacks);
    settings.crashAction = ReadDword(keyPath, kCrashAction, kDefaultCrashAction);
    return settings;
}

} // namespace TheTovrik
