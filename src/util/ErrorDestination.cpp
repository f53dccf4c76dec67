/*
 * Stores a batch through Write record by record, going on past failures.
 */
#include "util/ErrorDestination.h"

#include <cerrno>

namespace TheTovrik {

size_t ErrorDestination::WriteBatch(const std::vector<const ErrorInfo*>& records) {
    size_t stored = 0;
    int error = 0;
    for (const ErrorInfo* record : records) {
        if (Write(*record))
            ++stored;
        else
            error = errno;
    }
    // A later successful write may change errno, so the last failure's value is put back.
    if (stored < records.size())
        errno = error;
    return stored;
}

} // namespace TheTovrik
