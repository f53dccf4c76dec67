/*
 * Builds log records and turns them into lines of the log file and back. A new record takes the
 * current time and, where the caller gives none, the server and user of the default connection.
 * Format writes seven fields parted by "|"; Parse reads them back leniently, with 0 for an
 * unreadable number, while ParseIntact builds on Parse and accepts only lines whose number and
 * timestamp are sound.
 */
#include "app/LogEntry.h"

#include "app/AppStrings.h"
#include "app/ConnectionIdentity.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace TheTovrik {

namespace {

constexpr char kSeparator = '|';
constexpr size_t kSeparatorCount = 6;

std::string DefaultServer() {
    const ConnectionIdentity* connection = ConnectionIdentity::GetDefault();
    if (!connection)
        return AppStrings::Load(AppStrings::kServerUnknown);
    std::string server;
    std::string host;
    int32_t port = 0;
    connection->GetServerAddress(server, host, port);
    return server + " " + host + ":" + std::to_string(port);
}

std::string DefaultUser() {
    const ConnectionIdentity* connection = ConnectionIdentity::GetDefault();
    return connection ? connection->GetLogonUserName() : AppStrings::Load(AppStrings::kUserUnknown);
}

// A line break inside a field would end the record early and let the rest pass for a record of
// its own, so breaks are written as blanks.
std::string OneLine(std::string text) {
    // Works on its own copy, so the record in memory keeps its breaks. Each break character
    // becomes one blank, so a carriage return with a line feed gives two.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The leading decimal number of a field, 0 when it has none.
int32_t LeadingInteger(std::string_view field) {
    // std::from_chars takes neither leading blanks nor a plus sign, so both are skipped first. It
    // stops at the first character that is not a digit: " +12ab" gives 12. A number too big for 32
    // bits gives 0.
    size_t start = 0;
    while (start < field.size() && (field[start] == ' ' || field[start] == '\t'))
        ++start;
    if (start < field.size() && field[start] == '+')
        ++start;
    int32_t value = 0;
    const auto result = std::from_chars(field.data() + start, field.data() + field.size(), value);
    return result.ec == std::errc() ? value : 0;
}

} // namespace

LogEntry::LogEntry(uint16_t stringId, int32_t type, int32_t level, std::optional<std::string> server,
                   std::optional<std::string> user)
    : LogEntry(AppStrings::Load(stringId), type, level, std::move(server), std::move(user)) {}

// Only a missing server or user is filled in; an empty string given by the caller is kept. Number
// stays 0 here.
LogEntry::LogEntry(std::string text, int32_t type, int32_t level, std::optional<std::string> server,
                   std::optional<std::string> user)
    : Type(type), Timestamp(OleDateTime::Now()), Server(server ? std::move(*server) : DefaultServer()),
      User(user ? std::move(*user) : DefaultUser()), Text(std::move(text)), Level(level) {}

const char* LogEntry::GetTypeName(int32_t type) {
    switch (type) {
    case kMisc:
        return "misc";
    case kNetMessageIn:
        return "netmsg in";
    case kNetMessageOut:
        return "netmsg out";
    default:
        return "";
    }
}

std::string LogEntry::Format() const {
    return std::to_string(Number) + kSeparator + std::to_string(Type) + kSeparator +
           OneLine(GetTimestampText()) + kSeparator + OneLine(User) + kSeparator + OneLine(Server) +
           kSeparator + OneLine(Text) + kSeparator + std::to_string(Level) + "\n";
}

bool LogEntry::Parse(std::string_view line, LogEntry& entry) {
    std::array<std::string_view, kSeparatorCount + 1> fields;
    size_t start = 0;
    for (size_t i = 0; i < kSeparatorCount; ++i) {
        const size_t end = line.find(kSeparator, start);
        if (end == std::string_view::npos)
            return false;
        fields[i] = line.substr(start, end - start);
        start = end + 1;
    }
    // entry is first changed below this point, so a line refused in the loop leaves it as it was.
    fields[kSeparatorCount] = line.substr(start);
    entry.Number = LeadingInteger(fields[0]);
    entry.Type = LeadingInteger(fields[1]);
    entry.Timestamp = OleDateTime::Parse(fields[2]);
    entry.User = fields[3];
    entry.Server = fields[4];
    entry.Text = fields[5];
    entry.Level = LeadingInteger(fields[6]);
    return true;
}

bool LogEntry::ParseIntact(std::string_view line, LogEntry& entry) {
    if (!Parse(line, entry) || entry.Timestamp.GetStatus() != OleDateTime::Valid)
        return false;
    // Parse has read the number already, but leniently: "12x" gave 12. Here the digits must fill
    // the whole field, so "12x", " 12", "+12" and an empty field are refused.
    const std::string_view number = line.substr(0, line.find(kSeparator));
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && end == number.data() + number.size();
}

} // namespace TheTovrik
