#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace TheTovrik::platform {

// The program's resources: byte blocks compiled into the binary and registered at start-up, found
// by type and by number or name as resources of an executable are.
class EmbeddedResources {
public:
    // The resources of the program itself.
    static EmbeddedResources& Program();

    // Registers a block that lives for the whole program (static data). A later block with the same
    // type and key replaces the earlier one.
    void AddNumbered(uint16_t type, int32_t number, std::span<const uint8_t> bytes);
    void AddNamed(uint16_t type, const char* name, std::span<const uint8_t> bytes);

    // "#12" addresses the block numbered 12; any other text a block by name, compared without
    // regard to case. An empty span when there is none.
    std::span<const uint8_t> Find(uint16_t type, const char* name) const;

private:
    struct Entry {
        uint16_t type;
        int32_t number; // -1 for named blocks
        std::string name;
        std::span<const uint8_t> bytes;
    };

    void Add(Entry entry);

    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

// Declared at namespace scope in the file that embeds the bytes, so they are registered before
// main runs.
class EmbeddedResourceRegistrar {
public:
    EmbeddedResourceRegistrar(uint16_t type, int32_t number, std::span<const uint8_t> bytes) {
        EmbeddedResources::Program().AddNumbered(type, number, bytes);
    }
    EmbeddedResourceRegistrar(uint16_t type, const char* name, std::span<const uint8_t> bytes) {
        EmbeddedResources::Program().AddNamed(type, name, bytes);
    }
};

} // namespace TheTovrik::platform
