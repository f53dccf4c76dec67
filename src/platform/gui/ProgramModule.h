#pragma once

namespace TheTovrik::platform {

// Loads a module that lies beside the program and returns its entry point, or nullptr after
// saying on standard error why it is not available. The module stays loaded: what it registers
// with Qt lives as long as the process.
void* LoadProgramModule(const char* file, const char* entry, const char* what);

} // namespace TheTovrik::platform
