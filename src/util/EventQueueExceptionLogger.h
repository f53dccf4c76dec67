#pragma once

#include <string>
#include <typeinfo>

namespace TheTovrik {

// The one way event queues write to the log.
class EventQueueExceptionLogger {
public:
    static void LogError(const std::string& text);
    static void LogInfo(const std::string& text);
};

// The readable name of a type, or "Unknown RTTI Typename" when it cannot be made.
std::string RuntimeTypeName(const std::type_info& type);

} // namespace TheTovrik
