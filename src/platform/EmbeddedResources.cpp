/*
 * Keeps a list of byte blocks under a type and a number or name, and searches it from front to
 * back. Registration and lookup share one lock; the bytes themselves are not copied, only the
 * spans to them.
 */
#include "platform/EmbeddedResources.h"

#include <charconv>
#include <cstring>
#include <strings.h>

namespace TheTovrik::platform {

namespace {

// "#%d" names a numbered block; anything else is a name.
bool ParseNumber(const char* name, int32_t* number) {
    // Requiring a digit turns away a sign, so "#-1" is a name and cannot match the -1 that marks
    // named blocks. "#12a" and numbers too large for int32_t are names as well.
    if (name[0] != '#' || name[1] < '0' || name[1] > '9')
        return false;
    const char* end = name + std::strlen(name);
    const auto result = std::from_chars(name + 1, end, *number);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

EmbeddedResources& EmbeddedResources::Program() {
    // Built on first use, so registrars in other files can run before main in whatever order.
    static EmbeddedResources resources;
    return resources;
}

void EmbeddedResources::AddNumbered(uint16_t type, int32_t number, std::span<const uint8_t> bytes) {
    Add({type, number, std::string(), bytes});
}

void EmbeddedResources::AddNamed(uint16_t type, const char* name, std::span<const uint8_t> bytes) {
    Add({type, -1, name ? name : "", bytes});
}

void EmbeddedResources::Add(Entry entry) {
    std::lock_guard guard(lock_);
    for (Entry& existing : entries_) {
        // One test serves both kinds: numbered blocks have empty names, and named blocks share the
        // number -1.
        if (existing.type == entry.type && existing.number == entry.number &&
            strcasecmp(existing.name.c_str(), entry.name.c_str()) == 0) {
            existing.bytes = entry.bytes;
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

std::span<const uint8_t> EmbeddedResources::Find(uint16_t type, const char* name) const {
    if (!name || !*name)
        return {};
    int32_t number = -1;
    const bool numbered = ParseNumber(name, &number);
    std::lock_guard guard(lock_);
    for (const Entry& entry : entries_) {
        if (entry.type != type)
            continue;
        if (numbered ? entry.number == number
                     : (entry.number == -1 && strcasecmp(entry.name.c_str(), name) == 0))
            return entry.bytes;
    }
    return {};
}

} // namespace TheTovrik::platform
