/*
 * Maps an address to its module, segment and offset by walking the loader's program headers, and
 * to a symbol through dladdr1, with the program's own table as a second source. The loader lists
 * the program under an empty name, so both ways substitute ProgramFileName. That name is read on
 * first use into static storage; call it once in normal context before a signal handler depends on
 * it.
 */
#include "platform/ModuleAddress.h"

#include "platform/ProgramSymbols.h"

#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

// Truncates to fit and always terminates unless size is 0, when nothing is written. "libc" into 4
// bytes gives "lib"; a null name gives an empty string.
void CopyName(const char* name, char* buffer, size_t size) {
    if (size == 0)
        return;
    size_t i = 0;
    for (; name && name[i] && i + 1 < size; ++i)
        buffer[i] = name[i];
    buffer[i] = '\0';
}

// Carries the address into the dl_iterate_phdr callback and the result out. A module still null
// after the walk means that no segment matched.
struct SegmentSearch {
    uintptr_t address;
    const char* module = nullptr;
    uint32_t section = 0;
    uintptr_t offset = 0;
};

// Called once per loaded module; returning 1 ends the walk, 0 goes on to the next. The section
// number counts PT_LOAD headers only, so it is not the index in the header table.
int FindSegment(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<SegmentSearch*>(data);
    uint32_t loadable = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        ++loadable;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        // Testing the start first keeps the subtraction from wrapping, and comparing the offset
        // avoids computing an end that could overflow. With start 0x1000 and size 0x200, 0x11ff
        // matches and 0x1200 does not.
        if (search->address >= start && search->address - start < header.p_memsz) {
            search->module = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : ProgramFileName();
            search->section = loadable;
            search->offset = search->address - start;
            return 1;
        }
    }
    return 0;
}

// The loader names what a module exports; the program's other functions are named from its own
// table, when asked for.
bool NameAddress(uintptr_t address, SymbolInfo& symbol, bool programTable) {
    Dl_info info{};
    link_map* module = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&module),
                  RTLD_DL_LINKMAP) == 0)
        return false;
    // The program itself has no name in the loader's list.
    const bool program = !module || !module->l_name || !*module->l_name;
    // Set before a symbol is found, so a false result can still carry the module's name.
    symbol.module = program ? ProgramFileName() : module->l_name;
    if (info.dli_sname && info.dli_saddr) {
        symbol.name = info.dli_sname;
        symbol.displacement = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
        return true;
    }
    // The program's table is searched by addresses relative to the load base. With base 0x4000,
    // address 0x5010 is looked up as 0x1010; a function starting at 0x1000 then gives displacement
    // 0x10.
    ProgramSymbol own;
    if (!programTable || !program || !module || !FindProgramSymbol(address - module->l_addr, own))
        return false;
    symbol.name = own.name;
    symbol.displacement = address - module->l_addr - own.start;
    return true;
}

const char* ReadProgramFileName() {
    static char name[PATH_MAX];
    // readlink does not terminate its result, hence the byte held back; a failure leaves an empty
    // name.
    ssize_t n = ::readlink("/proc/self/exe", name, sizeof name - 1);
    name[n > 0 ? n : 0] = '\0';
    return name;
}

} // namespace

bool GetLogicalAddress(uintptr_t address, char* module, size_t moduleSize, uint32_t& section,
                       uintptr_t& offset) {
    SegmentSearch search{address};
    ::dl_iterate_phdr(FindSegment, &search);
    CopyName(search.module, module, moduleSize);
    section = search.section;
    offset = search.offset;
    return search.module != nullptr;
}

bool FindExportedSymbol(uintptr_t address, SymbolInfo& symbol) {
    return NameAddress(address, symbol, false);
}

bool FindSymbol(uintptr_t address, SymbolInfo& symbol) {
    return NameAddress(address, symbol, true);
}

bool FindSymbol(const StackFrame& frame, SymbolInfo& symbol) {
    // Address 0 is looked up as it stands, since subtracting 1 would wrap to the highest address.
    if (!frame.returnAddress || frame.address == 0)
        return FindSymbol(frame.address, symbol);
    // A call can be the last instruction of its function, which puts the return address in the
    // next one. For a function at 0x100 to 0x1ff and return address 0x200, 0x1ff is looked up and
    // displacement 0xff is raised back to 0x100.
    bool found = FindSymbol(frame.address - 1, symbol);
    ++symbol.displacement;
    return found;
}

const char* ProgramFileName() {
    static const char* name = ReadProgramFileName();
    return name;
}

std::string ProgramBaseName() {
    std::string name = ProgramFileName();
    // Without a slash, npos + 1 wraps to 0 and the whole name is returned.
    return name.substr(name.find_last_of('/') + 1);
}

bool GetOwnModuleFileName(char* buffer, size_t size) {
    uint32_t section = 0;
    uintptr_t offset = 0;
    return GetLogicalAddress(reinterpret_cast<uintptr_t>(&GetOwnModuleFileName), buffer, size, section,
                             offset);
}

std::string GetOwnModulePath() {
    char name[PATH_MAX];
    return GetOwnModuleFileName(name, sizeof name) ? std::string(name) : std::string();
}

} // namespace TheTovrik::platform
