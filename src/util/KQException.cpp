/*
 * Builds the texts of the exception family: the lock owner's description for a timeout, and the
 * common log line from the ids and throw site.
 */
#include "util/KQException.h"

#include "util/KQLockInfo.h"

namespace TheTovrik {

// The timeout in milliseconds travels as the exception id. The owner is described here, at the
// throw, so the text keeps the holder seen then.
TimeoutException::TimeoutException(const KQLockInfo& owner, int32_t timeoutMs, const char* file, int32_t line)
    : KQException(kTimeoutExceptionClass, timeoutMs, file, line), std::logic_error("Lock timed out:" +
                                                                                   owner.Describe()) {}

std::string FormatException(const KQException& e) {
    return "ClassID: " + std::to_string(e.GetClassId()) +
           ", ExceptionID: " + std::to_string(e.GetExceptionId()) + ", FILE: " + e.GetFile() +
           ", LINE: " + std::to_string(e.GetLine()) + ". ";
}

std::string FormatCaughtException(const KQException& e) {
    return "KQException Exception caught. " + FormatException(e);
}

} // namespace TheTovrik
