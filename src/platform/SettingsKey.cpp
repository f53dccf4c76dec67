/*
 * Keeps a tree of named keys in memory, with lookups that ignore case. The entries of a key sit in
 * vectors in the order first written, and a hash map beside each vector leads from the folded name
 * to the position. Setting or ensuring an entry searches first and appends only when the name is
 * new, which keeps folded names unique within a key. Removal closes the gap in the vector and then
 * rebuilds the map.
 */
#include "platform/SettingsKey.h"

namespace TheTovrik::platform {

namespace {

// Upper-case letters of Windows-1252 and their lower-case partners.
unsigned char FoldChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    // 0xD7 is the multiplication sign, which has no case; adding 0x20 would make it equal to the
    // division sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

} // namespace

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(FoldChar(static_cast<unsigned char>(c)));
    return folded;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(static_cast<unsigned char>(a[i])) != FoldChar(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

SettingsKey::SettingsKey(std::string name) : name_(std::move(name)) {}

SettingsKey* SettingsKey::FindChild(std::string_view name) {
    auto found = childIndex_.find(FoldName(name));
    return found == childIndex_.end() ? nullptr : children_[found->second].get();
}

const SettingsKey* SettingsKey::FindChild(std::string_view name) const {
    return const_cast<SettingsKey*>(this)->FindChild(name);
}

SettingsKey& SettingsKey::EnsureChild(std::string_view name) {
    if (SettingsKey* existing = FindChild(name))
        return *existing;
    // The index entry takes the size before the push, which is the position the new child gets:
    // the third child is entered as 2.
    childIndex_.emplace(FoldName(name), children_.size());
    // Children are held by pointer, so a reference returned here stays good when later siblings
    // make the vector move its elements.
    children_.push_back(std::make_unique<SettingsKey>(std::string(name)));
    return *children_.back();
}

bool SettingsKey::RemoveChild(std::string_view name) {
    auto found = childIndex_.find(FoldName(name));
    if (found == childIndex_.end())
        return false;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(found->second));
    // The positions behind the removed child have dropped by one, so the index is stale until it
    // is rebuilt.
    ReindexChildren();
    return true;
}

// The pointer leads into the value vector itself, so adding or removing a value of this key can
// leave it dangling.
const SettingsValue* SettingsKey::FindValue(std::string_view name) const {
    auto found = valueIndex_.find(FoldName(name));
    return found == valueIndex_.end() ? nullptr : &values_[found->second].second;
}

void SettingsKey::SetValue(std::string_view name, SettingsValue value) {
    auto found = valueIndex_.find(FoldName(name));
    if (found != valueIndex_.end()) {
        values_[found->second].second = std::move(value);
        return;
    }
    valueIndex_.emplace(FoldName(name), values_.size());
    values_.emplace_back(std::string(name), std::move(value));
}

bool SettingsKey::RemoveValue(std::string_view name) {
    auto found = valueIndex_.find(FoldName(name));
    if (found == valueIndex_.end())
        return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(found->second));
    ReindexValues();
    return true;
}

SettingsKey* SettingsKey::Find(const std::vector<std::string>& path) {
    // An empty path gives this key itself.
    SettingsKey* key = this;
    for (const std::string& name : path) {
        key = key->FindChild(name);
        if (!key)
            return nullptr;
    }
    return key;
}

const SettingsKey* SettingsKey::Find(const std::vector<std::string>& path) const {
    return const_cast<SettingsKey*>(this)->Find(path);
}

void SettingsKey::ReindexValues() {
    valueIndex_.clear();
    for (size_t i = 0; i < values_.size(); ++i)
        valueIndex_.emplace(FoldName(values_[i].first), i);
}

void SettingsKey::ReindexChildren() {
    childIndex_.clear();
    for (size_t i = 0; i < children_.size(); ++i)
        childIndex_.emplace(FoldName(children_[i]->Name()), i);
}

} // namespace TheTovrik::platform
