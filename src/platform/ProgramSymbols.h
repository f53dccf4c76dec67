#pragma once

#include <cstdint>

namespace TheTovrik::platform {

// A function (or object) of the program itself, named from the full symbol table kept in its file:
// the program exports next to nothing, so the loader's dynamic table cannot name it.
struct ProgramSymbol {
    const char* name = nullptr;
    // Where it starts, as the file's addresses count (before the load bias).
    uintptr_t start = 0;
};

// The symbol whose extent holds the file address. The file is mapped at the first lookup and kept
// for the life of the process, so the name stays valid. Callable from a signal handler: it only
// opens, maps and reads. False when the file has no symbol table (stripped) or none covers it.
bool FindProgramSymbol(uintptr_t fileAddress, ProgramSymbol& symbol);

} // namespace TheTovrik::platform
