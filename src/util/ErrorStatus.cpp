/*
 * Sends an object's stored error code and text to the process-wide logger, which queues them for
 * its own thread.
 */
#include "util/ErrorStatus.h"

#include "util/ErrorNotifier.h"

#include <cerrno>

namespace TheTovrik {

void ErrorStatus::ReportError(std::string_view sourceFile, int line, std::string_view text) {
    ErrorNotifier::Instance().Report(lastError_, sourceFile, line, text);
}

void ErrorStatus::ReportLastError(std::string_view sourceFile, int line, std::string_view text) {
    // Read before logging, since the calls made there may overwrite errno.
    lastError_ = static_cast<uint32_t>(errno);
    ReportError(sourceFile, line, text);
}

} // namespace TheTovrik
