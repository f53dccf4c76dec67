#include "platform/SecretBytes.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace TheTovrik::platform {

int FillRandom(uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Requests above 256 bytes may come back short when a signal arrives.
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return 0;
}

void Wipe(void* bytes, size_t size) {
    ::explicit_bzero(bytes, size);
}

} // namespace TheTovrik::platform
