/*
 * Keeps settings in two maps, one for profile strings and one for binary values, and is the
 * installed store from its construction to its destruction. Tests fill or read the maps directly.
 */
#pragma once

#include "platform/gui/ProfileStore.h"

#include <map>
#include <utility>

namespace TheTovrik::platform {

// An in-memory settings store, installed for the lifetime of the object.
class FakeProfileStore final : public ProfileStore {
public:
    FakeProfileStore() { SetProfileStore(this); }
    // Leaves no store installed, not the previous one, so two of these should not overlap.
    ~FakeProfileStore() override { SetProfileStore(nullptr); }

    std::map<std::pair<std::string, std::string>, std::string> profile;
    std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> binaries;
    // When set, SetUserBinary returns false and leaves the map as it was.
    bool failWrites = false;

    std::optional<std::string> GetProfileString(std::string_view section, std::string_view entry,
                                                std::string_view defaultValue) override {
        auto it = profile.find({std::string(section), std::string(entry)});
        // A missing entry gives the default, whereas a missing binary below gives nullopt.
        return it == profile.end() ? std::string(defaultValue) : it->second;
    }
    std::optional<std::vector<uint8_t>> GetUserBinary(std::string_view keyPath,
                                                      std::string_view valueName) override {
        auto it = binaries.find({std::string(keyPath), std::string(valueName)});
        if (it == binaries.end())
            return std::nullopt;
        return it->second;
    }
    bool SetUserBinary(std::string_view keyPath, std::string_view valueName,
                       std::span<const uint8_t> bytes) override {
        if (failWrites)
            return false;
        // Adds the value or replaces all its old bytes.
        binaries[{std::string(keyPath), std::string(valueName)}].assign(bytes.begin(), bytes.end());
        return true;
    }
};

} // namespace TheTovrik::platform
