#pragma once

#include "platform/RegistryCodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TheTovrik::platform {

// One stored value: its registry type and its bytes exactly as written (a text keeps its NUL).
struct SettingsValue {
    uint32_t type = RegType::None;
    std::string data;

    friend bool operator==(const SettingsValue&, const SettingsValue&) = default;
};

// Names compare without regard to case, in the 8-bit character set of the system's texts.
std::string FoldName(std::string_view name);
bool NamesEqual(std::string_view a, std::string_view b);

// One key of a settings tree: named values and sub keys, each kept in the order first written
// and with the case first written.
class SettingsKey {
public:
    explicit SettingsKey(std::string name = {});
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    const std::string& Name() const { return name_; }

    SettingsKey* FindChild(std::string_view name);
    const SettingsKey* FindChild(std::string_view name) const;
    SettingsKey& EnsureChild(std::string_view name);
    bool RemoveChild(std::string_view name);
    size_t ChildCount() const { return children_.size(); }
    const SettingsKey& Child(size_t index) const { return *children_[index]; }

    const SettingsValue* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, SettingsValue value);
    bool RemoveValue(std::string_view name);
    size_t ValueCount() const { return values_.size(); }
    const std::pair<std::string, SettingsValue>& Value(size_t index) const { return values_[index]; }

    // The key at a path of names below this one, or null.
    SettingsKey* Find(const std::vector<std::string>& path);
    const SettingsKey* Find(const std::vector<std::string>& path) const;

private:
    void ReindexValues();
    void ReindexChildren();

    std::string name_;
    std::vector<std::pair<std::string, SettingsValue>> values_;
    std::unordered_map<std::string, size_t> valueIndex_;
    std::vector<std::unique_ptr<SettingsKey>> children_;
    std::unordered_map<std::string, size_t> childIndex_;
};

} // namespace TheTovrik::platform
