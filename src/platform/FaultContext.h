#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace TheTovrik::platform {

// The codes under which faults are reported, numbered as the reports have always named them.
namespace FaultCode {
inline constexpr uint32_t DatatypeMisalignment = 0x80000002;
inline constexpr uint32_t Breakpoint = 0x80000003;
inline constexpr uint32_t SingleStep = 0x80000004;
inline constexpr uint32_t AccessViolation = 0xC0000005;
inline constexpr uint32_t InPageError = 0xC0000006;
inline constexpr uint32_t IllegalInstruction = 0xC000001D;
inline constexpr uint32_t ArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t FltDivideByZero = 0xC000008E;
inline constexpr uint32_t FltInexactResult = 0xC000008F;
inline constexpr uint32_t FltInvalidOperation = 0xC0000090;
inline constexpr uint32_t FltOverflow = 0xC0000091;
inline constexpr uint32_t FltUnderflow = 0xC0000093;
inline constexpr uint32_t IntDivideByZero = 0xC0000094;
inline constexpr uint32_t IntOverflow = 0xC0000095;
inline constexpr uint32_t PrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t StackOverflow = 0xC00000FD;
// A throw of the program that nobody caught.
inline constexpr uint32_t CppException = 0xE06D7363;
} // namespace FaultCode

struct StackFrame {
    uintptr_t address = 0;
    // The frame's base: its canonical frame address, or the frame pointer in a frame-chain walk.
    uintptr_t frame = 0;
    // The address is where a call returns to, which may lie past the end of the calling function.
    bool returnAddress = false;
};

// One thread at one moment (a fault, a throw nobody caught, a stop for a stack dump): its
// registers and its stack. The stack is read on the thread itself, at that moment.
struct FaultContext {
    static constexpr size_t kMaxFrames = 100;

    uint32_t code = 0;
    uint32_t threadId = 0;
    // The instruction that faulted or was interrupted.
    uintptr_t address = 0;
    // Named as the reports name them; each holds the whole register of this machine.
    uintptr_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, eip = 0, esp = 0, ebp = 0;
    std::array<StackFrame, kMaxFrames> frames{};
    size_t frameCount = 0;
    // The unwinder could not reach the interrupted frame, so the frames follow the frame-pointer
    // chain instead.
    bool frameChain = false;
};

} // namespace TheTovrik::platform
