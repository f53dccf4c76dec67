#pragma once

#include <cstddef>
#include <cstdint>

namespace TheTovrik::platform {

// Fills bytes from the kernel's random source, waiting for it to be seeded if it is not yet.
// 0, or the errno of the failure; the bytes are then not to be used.
int FillRandom(uint8_t* bytes, size_t size);

// Clears key material and clear text in a way the compiler cannot drop as a dead store.
void Wipe(void* bytes, size_t size);

} // namespace TheTovrik::platform
