#pragma once

namespace TheTovrik {

// The process-wide objects that exist before the application starts, made in their fixed order
// by the program's entry point. Most of them are
// reached through accessors that would otherwise make them on first use; making them here fixes
// their order. What the original platform needed and Linux does not (COM and OLE, the socket
// library's start-up, the encryption library's start-up, the error-message library) has no step.
class ProcessGlobals {
public:
    ProcessGlobals();
    ~ProcessGlobals();
    ProcessGlobals(const ProcessGlobals&) = delete;
    ProcessGlobals& operator=(const ProcessGlobals&) = delete;
};

} // namespace TheTovrik
