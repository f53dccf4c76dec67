/*
 * Names an address of the running program from the symbol table in its own executable. The first
 * lookup maps the file, checks its headers and leaves a SymbolTable pointing into the mapping;
 * later lookups scan that table from end to end. An atomic state picks the one thread that reads
 * the file, and the table may be used only once that state is kRead.
 */
#include "platform/ProgramSymbols.h"

#include <atomic>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

struct SymbolTable {
    const ElfW(Sym)* symbols = nullptr;
    size_t count = 0;
    const char* names = nullptr;
    size_t namesSize = 0;
};

// The last two states are final: a failed read is not tried again.
enum TableState : int { kUnread, kReading, kRead, kUnreadable };

std::atomic<int> tableState{kUnread};
// Written once, by the lookup that moved the state to kReading, before it publishes kRead.
SymbolTable table;

bool Within(uint64_t offset, uint64_t length, uint64_t fileSize) {
    // Subtracting avoids the wrap of offset + length: with offset 16 and length 2^64 - 8 the sum
    // would be 8 and pass for a 100-byte file, while here the length is compared with 84.
    return offset <= fileSize && length <= fileSize - offset;
}

bool IsNativeElf(const unsigned char* file, size_t size) {
    constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    return size >= sizeof(ElfW(Ehdr)) && std::memcmp(file, ELFMAG, SELFMAG) == 0 &&
           file[EI_CLASS] == kNativeClass;
}

// Every offset and length is checked against the file before the table is trusted.
SymbolTable TableOf(const unsigned char* file, size_t size) {
    if (!IsNativeElf(file, size))
        return {};
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(file);
    // The entry size must match because the headers are indexed as an array below.
    if (header->e_shentsize != sizeof(ElfW(Shdr)) ||
        !Within(header->e_shoff, uint64_t{header->e_shnum} * sizeof(ElfW(Shdr)), size))
        return {};
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(file + header->e_shoff);
    for (ElfW(Half) i = 0; i < header->e_shnum; ++i) {
        const ElfW(Shdr)& symbols = sections[i];
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_link >= header->e_shnum)
            continue;
        const ElfW(Shdr)& names = sections[symbols.sh_link];
        // The names must end in a null byte, so that a name starting anywhere inside them also
        // ends inside; their size is tested for zero first because that check reads the last byte.
        if (symbols.sh_entsize != sizeof(ElfW(Sym)) || symbols.sh_offset % alignof(ElfW(Sym)) != 0 ||
            !Within(symbols.sh_offset, symbols.sh_size, size) || names.sh_size == 0 ||
            !Within(names.sh_offset, names.sh_size, size) ||
            file[names.sh_offset + names.sh_size - 1] != '\0')
            return {};
        return {reinterpret_cast<const ElfW(Sym)*>(file + symbols.sh_offset),
                symbols.sh_size / sizeof(ElfW(Sym)), reinterpret_cast<const char*>(file + names.sh_offset),
                names.sh_size};
    }
    return {};
}

// The running program's own file, even when a newer build has replaced it on disk since.
bool ReadTable() {
    int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    void* file = MAP_FAILED;
    // An empty file cannot be mapped, and the mapping outlives the descriptor closed next.
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        file = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (file == MAP_FAILED)
        return false;
    table = TableOf(static_cast<const unsigned char*>(file), static_cast<size_t>(status.st_size));
    // On success the mapping must stay, since the table points into it; otherwise nothing refers
    // to it and it is released.
    if (table.symbols)
        return true;
    ::munmap(file, static_cast<size_t>(status.st_size));
    return false;
}

// A lookup racing the first one on another thread does not wait for it: its address goes unnamed.
bool TableRead() {
    int state = tableState.load(std::memory_order_acquire);
    // A thread that loses the exchange gets the current state back in state, so it can still use a
    // table that was finished in the meantime.
    if (state == kUnread && tableState.compare_exchange_strong(state, kReading, std::memory_order_acquire)) {
        state = ReadTable() ? kRead : kUnreadable;
        // The release pairs with the acquire loads above: whoever sees kRead also sees the filled
        // table.
        tableState.store(state, std::memory_order_release);
    }
    return state == kRead;
}

bool IsNamed(const ElfW(Sym)& symbol) {
    const unsigned type = ELF64_ST_TYPE(symbol.st_info);
    // Undefined symbols have no address here, and the bound on st_name keeps the name inside the
    // mapped strings.
    return (type == STT_FUNC || type == STT_GNU_IFUNC || type == STT_OBJECT) &&
           symbol.st_shndx != SHN_UNDEF && symbol.st_name != 0 && symbol.st_name < table.namesSize;
}

} // namespace

bool FindProgramSymbol(uintptr_t fileAddress, ProgramSymbol& symbol) {
    if (!TableRead())
        return false;
    const ElfW(Sym)* best = nullptr;
    for (size_t i = 0; i < table.count; ++i) {
        const ElfW(Sym)& candidate = table.symbols[i];
        // Extents are half open: a symbol at 0x1000 of size 0x20 covers 0x1000 to 0x101f, and one
        // of size 0 covers nothing.
        if (fileAddress < candidate.st_value || fileAddress - candidate.st_value >= candidate.st_size ||
            !IsNamed(candidate))
            continue;
        // The innermost of nested extents.
        if (!best || candidate.st_value > best->st_value)
            best = &candidate;
    }
    if (!best)
        return false;
    symbol.name = table.names + best->st_name;
    symbol.start = best->st_value;
    return true;
}

} // namespace TheTovrik::platform
