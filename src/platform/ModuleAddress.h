#pragma once

#include "platform/FaultContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace TheTovrik::platform {

inline constexpr size_t kMaxModuleName = 260;

// The loaded module (program or shared object) holding an address, the number of its loadable
// segment holding it (from 1) and the offset into that segment. False for an address inside no
// module: the name is then empty and section and offset 0. Callable from a signal handler.
bool GetLogicalAddress(uintptr_t address, char* module, size_t moduleSize, uint32_t& section,
                       uintptr_t& offset);

// The symbol covering an address, with the module's file name: a shared object's exported one, or
// any function of the program (ProgramSymbols.h). Callable from a signal handler; the name is the
// linker's (not demangled, which would allocate) and lives as long as the process.
struct SymbolInfo {
    const char* name = nullptr;
    uintptr_t displacement = 0;
    const char* module = nullptr;
};
bool FindSymbol(uintptr_t address, SymbolInfo& symbol);
// Only what the loader's tables name, which it holds already: the program's few exports and the
// shared objects' functions.
bool FindExportedSymbol(uintptr_t address, SymbolInfo& symbol);
// The same for a frame of a stack: a return address is looked up by the call before it.
bool FindSymbol(const StackFrame& frame, SymbolInfo& symbol);

// The full file name of the running program; read once, then callable from a signal handler.
const char* ProgramFileName();
// Its base name.
std::string ProgramBaseName();

// The file name of the module that contains this code.
bool GetOwnModuleFileName(char* buffer, size_t size);
std::string GetOwnModulePath();

} // namespace TheTovrik::platform
