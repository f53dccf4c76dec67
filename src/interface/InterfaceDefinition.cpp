/*
 * Looks up property ids by name in a map that is filled, on the first search, from the enumeration
 * a subclass supplies, and builds file names from the definition's pattern, by number or by name
 * according to IsNumbered.
 */
#include "interface/InterfaceDefinition.h"

#include "interface/FileNamePattern.h"

namespace TheTovrik {

int32_t InterfaceDefinition::FindPropertyId(const char* name) const {
    if (!name)
        return -1;
    std::lock_guard guard(nameMapLock_);
    // An empty map means it has yet to be built, so after ForgetPropertyNames the next lookup
    // enumerates again.
    if (nameToId_.empty()) {
        const int32_t count = GetPropertyCount();
        if (count == 0)
            return -1;
        for (int32_t i = 0; i < count; ++i) {
            if (const char* propertyName = GetPropertyNameAt(i))
                nameToId_[propertyName] = GetPropertyId(i);
        }
    }
    const auto it = nameToId_.find(name);
    return it == nameToId_.end() ? -1 : it->second;
}

void InterfaceDefinition::ForgetPropertyNames() {
    std::lock_guard guard(nameMapLock_);
    nameToId_.clear();
}

bool InterfaceDefinition::FormatFileNameByNumber(std::string* out, int32_t number, int32_t version) const {
    if (!out || !IsNumbered())
        return false;
    return FormatNumberedFileName(GetFileNamePattern(), number, version, out);
}

bool InterfaceDefinition::FormatFileNameByName(std::string* out, const char* name) const {
    if (!out || IsNumbered() || !name)
        return false;
    return FormatNamedFileName(GetFileNamePattern(), name, out);
}

} // namespace TheTovrik
