#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace TheTovrik {

// Writes a file field's bytes for opening or mailing: only under the field's own base name,
// inside a temporary folder private to the process, and never as a program or script.
class FieldFileWriter {
public:
    // The base name a field's file name gives; empty when it names no plain file (".", "..",
    // nothing after the last separator).
    static std::string SafeBaseName(const std::string& name);
    // Whether the name's type is one the desktop would run rather than open.
    static bool IsExecutableType(const std::string& baseName);
    // The process's private folder, made on first use (owner-only access); empty when it cannot
    // be made.
    static std::string PrivateFolder();
    // The path written, or nothing when the name is refused, there are no bytes or writing fails.
    static std::optional<std::string> Write(const std::string& name, const uint8_t* bytes, int length);
};

} // namespace TheTovrik
