/*
 * Turns a numeric exception code into a fixed name by searching one of two tables. The two lookups
 * share the search but not the names: 0xC0000005 gives ACCESS_VIOLATION from one and
 * STATUS_ACCESS_VIOLATION from the other. The tables also cover different codes, so an entry added
 * to one leaves the other lookup as it was.
 */
#include "util/ExceptionNames.h"

#include <cstddef>

namespace TheTovrik {

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

constexpr CodeName kSehNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

constexpr CodeName kRecordNames[] = {
    {0x40010005, "DBG_CONTROL_C"},
    {0x40010008, "DBG_CONTROL_BREAK"},
    {0x80000002, "STATUS_DATATYPE_MISALIGNMENT"},
    {0x80000003, "STATUS_BREAKPOINT"},
    {0x80000004, "STATUS_SINGLE_STEP"},
    {0xC0000005, "STATUS_ACCESS_VIOLATION"},
    {0xC0000006, "STATUS_IN_PAGE_ERROR"},
    {0xC000001D, "STATUS_ILLEGAL_INSTRUCTION"},
    {0xC0000094, "STATUS_INTEGER_DIVIDE_BY_ZERO"},
    {0xC0000096, "STATUS_PRIVILEGED_INSTRUCTION"},
    {0xC00000FD, "STATUS_STACK_OVERFLOW"},
    {0xE06D7363, "EXCEPTION_MICROSOFT_CPP"},
};

// Taking the array by reference lets its length be deduced, so an added entry is searched without
// further change. The order of entries matters only if a code appears twice, when the first wins.
template <size_t N> const char* Find(const CodeName (&table)[N], uint32_t code, const char* otherwise) {
    for (const CodeName& entry : table) {
        if (entry.code == code)
            return entry.name;
    }
    return otherwise;
}

} // namespace

// The result points to a string literal, so it must not be freed, and an unknown code gives an
// empty string, not null.
const char* SehExceptionName(uint32_t code) {
    return Find(kSehNames, code, "");
}

const char* ExceptionCodeName(uint32_t code) {
    return Find(kRecordNames, code, "Unknown exception");
}

} // namespace TheTovrik
