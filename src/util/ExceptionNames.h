#pragma once

#include <cstdint>

namespace TheTovrik {

// The name of a fault in the report of the GUI thread's translator; empty for a code it does not
// know.
const char* SehExceptionName(uint32_t code);

// The name of an exception in the unhandled-exception record; "Unknown exception" for a code it
// does not know.
const char* ExceptionCodeName(uint32_t code);

} // namespace TheTovrik
