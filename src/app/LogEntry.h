#pragma once

#include "app/OleDateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik {

// One record of the client log, and its line in the log file:
// number|type|timestamp|user|server|text|level
class LogEntry {
public:
    static constexpr int32_t kMisc = 1;
    static constexpr int32_t kNetMessageIn = 2;
    static constexpr int32_t kNetMessageOut = 4;

    // An empty record, to be filled by Parse.
    LogEntry() = default;
    // Stamped with the current local time. A server or user not given is taken from the default
    // server's connection.
    LogEntry(uint16_t stringId, int32_t type, int32_t level, std::optional<std::string> server = std::nullopt,
             std::optional<std::string> user = std::nullopt);
    LogEntry(std::string text, int32_t type, int32_t level, std::optional<std::string> server = std::nullopt,
             std::optional<std::string> user = std::nullopt);

    // "misc", "netmsg in", "netmsg out", or empty for any other type.
    static const char* GetTypeName(int32_t type);

    // The record's file line with its line break.
    std::string Format() const;
    std::string GetTimestampText() const { return Timestamp.Format(); }
    // Reads a file line (without its line break); false when it has fewer than six "|".
    static bool Parse(std::string_view line, LogEntry& entry);
    // Parse, and the line has a whole number and a valid timestamp as this program writes them.
    // Only such a record may date the file: a damaged line (a number lost to a torn write) can
    // carry any date, and an ancient one would have the whole file reduced away.
    static bool ParseIntact(std::string_view line, LogEntry& entry);

    int32_t Number = 0;
    int32_t Type = 0;
    OleDateTime Timestamp;
    std::string Server;
    std::string User;
    std::string Text;
    int32_t Level = 0;
};

} // namespace TheTovrik
