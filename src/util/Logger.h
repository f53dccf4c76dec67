#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// Log message ids in the layout of a message table: bits 31-30 severity (0 success,
// 1 informational, 2 warning, 3 error), bit 29 set, bits 27-24 group, bits 23-16 0xFF,
// bits 15-0 the code. The id is also the record's category.
namespace LogId {
inline constexpr uint32_t MessagingTrace = 0x63FF0004;
inline constexpr uint32_t Information = 0x67FF0001;
inline constexpr uint32_t Error = 0xE7FF0002;
inline constexpr uint32_t ErrorDetail = 0xE7FF0004;
inline constexpr uint32_t DetailedTrace = 0x27FF000D;
inline constexpr uint32_t InterfaceError = 0xE3FF0003;
inline constexpr uint32_t InterfaceInformation = 0x62FF0001;
// The category of texts made only on demand (the detailed traces).
inline constexpr uint32_t AllCategories = 0xFFFFFFFF;

inline constexpr uint32_t Severity(uint32_t id) {
    return id >> 30;
}
inline constexpr uint32_t Group(uint32_t id) {
    return (id >> 24) & 0x0F;
}
inline constexpr uint32_t Code(uint32_t id) {
    return id & 0xFFFF;
}
} // namespace LogId

// Where log records go. The process logger installs itself here; until then records are
// written to standard error at once.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool IsCategoryEnabled(uint32_t id) = 0;
    // Must not block on slow destinations.
    virtual void Post(uint32_t id, const char* file, int line, std::string text) = 0;
};

// Installs a sink (nullptr restores standard error). Returns once the calls other threads were
// making into the sink it replaces are done (waiting 2 s at most), so that sink may go then; not
// to be called from inside a sink's own calls.
void SetLogSink(LogSink* sink);

bool IsLogCategoryEnabled(uint32_t id);
void LogMessage(uint32_t id, const char* file, int line, std::string text);

} // namespace TheTovrik

#define KQ_LOG(id, text)                                                                                     \
    do {                                                                                                     \
        if (::TheTovrik::IsLogCategoryEnabled(id))                                                           \
            ::TheTovrik::LogMessage((id), __FILE_NAME__, __LINE__, (text));                                  \
    } while (0)
