#pragma once

#include "interface/InterfaceTypes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace TheTovrik {

// The schema of a kind of interface: the names of its property ids, how its files are named and
// which file layout a save uses by default.
class InterfaceDefinition {
public:
    InterfaceDefinition() = default;
    InterfaceDefinition(const InterfaceDefinition&) = delete;
    InterfaceDefinition& operator=(const InterfaceDefinition&) = delete;
    virtual ~InterfaceDefinition() = default;

    virtual bool IsCustom() const = 0;
    virtual bool IsNumbered() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual const char* GetDisplayName() const = 0;
    virtual InterfaceFileLayout GetDefaultLayout() const = 0;
    virtual const char* GetFileNamePattern() const = 0;
    virtual int32_t GetPropertyCount() const = 0;
    virtual int32_t GetPropertyId(int32_t index) const = 0;
    // Exact, case-sensitive; a name listed twice gives the later id.
    virtual int32_t FindPropertyId(const char* name) const;
    virtual const char* GetPropertyName(int32_t id) const = 0;
    virtual const char* GetPropertyNameAt(int32_t index) const = 0;

    bool FormatFileNameByNumber(std::string* out, int32_t number, int32_t version) const;
    bool FormatFileNameByName(std::string* out, const char* name) const;

protected:
    // The name map is a cache over the enumeration; a definition whose enumeration changes empties it.
    void ForgetPropertyNames();

private:
    mutable std::mutex nameMapLock_;
    mutable std::unordered_map<std::string, int32_t> nameToId_;
};

} // namespace TheTovrik
