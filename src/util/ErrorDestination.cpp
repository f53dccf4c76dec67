#include "util/ErrorDestination.h"

#include <cerrno>

namespace TheTovrik {

bool ErrorDestination::WriteBatch(const std::vector<const ErrorInfo*>& records) {
    bool all = true;
    int error = 0;
    for (const ErrorInfo* record : records) {
        if (!Write(*record)) {
            all = false;
            error = errno;
        }
    }
    if (!all)
        errno = error;
    return all;
}

} // namespace TheTovrik
