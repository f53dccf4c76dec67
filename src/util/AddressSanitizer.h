#pragma once

// TOVRIK_ASAN is 1 in builds under AddressSanitizer (GCC or clang), whose interface is then
// included; 0 otherwise.
#if defined(__SANITIZE_ADDRESS__)
#define TOVRIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIK_ASAN 1
#endif
#endif
#ifndef TOVRIK_ASAN
#define TOVRIK_ASAN 0
#endif
#if TOVRIK_ASAN
#include <sanitizer/asan_interface.h>
#endif
