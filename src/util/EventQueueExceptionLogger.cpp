/*
 * Sends event queue messages to the log under one source name and turns runtime type information
 * into readable names.
 */
#include "util/EventQueueExceptionLogger.h"

#include "util/Logger.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace TheTovrik {

namespace {
constexpr const char* kSourceName = "EventQueueExceptionLogger";

void Log(uint32_t id, const std::string& text) {
    if (IsLogCategoryEnabled(id))
        LogMessage(id, kSourceName, 0, text);
}
} // namespace

void EventQueueExceptionLogger::LogError(const std::string& text) {
    Log(LogId::ErrorDetail, text);
}

void EventQueueExceptionLogger::LogInfo(const std::string& text) {
    Log(LogId::Information, text);
}

std::string RuntimeTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !name || !*name)
        return "Unknown RTTI Typename";
    // The returned string copies the characters before the buffer is freed.
    return name.get();
}

} // namespace TheTovrik
