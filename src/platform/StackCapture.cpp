#include "platform/StackCapture.h"

#include "platform/ModuleAddress.h"

#include <cstring>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

namespace TheTovrik::platform {

namespace {

// Room for the frames of the handler and the unwinder above the interrupted ones.
constexpr size_t kRawFrames = FaultContext::kMaxFrames + 60;

struct RawStack {
    StackFrame frames[kRawFrames];
    size_t count = 0;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* unwind, void* data) {
    auto* stack = static_cast<RawStack*>(data);
    if (stack->count == kRawFrames)
        return _URC_END_OF_STACK;
    int beforeInstruction = 0;
    uintptr_t address = _Unwind_GetIPInfo(unwind, &beforeInstruction);
    stack->frames[stack->count++] = {address, static_cast<uintptr_t>(_Unwind_GetCFA(unwind)),
                                     beforeInstruction == 0};
    return _URC_NO_REASON;
}

void Collect(RawStack& stack) {
    _Unwind_Backtrace(CollectFrame, &stack);
}

void CopyFrom(const RawStack& stack, size_t first, FaultContext& context) {
    context.frameCount = 0;
    for (size_t i = first; i < stack.count && context.frameCount < FaultContext::kMaxFrames; ++i)
        context.frames[context.frameCount++] = stack.frames[i];
}

// Reads memory that may not be mapped without faulting: the kernel reports what it could copy.
bool ReadMemory(uintptr_t address, void* target, size_t size) {
    iovec local{target, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::syscall(SYS_process_vm_readv, ::getpid(), &local, 1UL, &remote, 1UL, 0UL) ==
           static_cast<long>(size);
}

void WalkFrameChain(FaultContext& context) {
    context.frameChain = true;
    context.frameCount = 0;
    uintptr_t address = context.address;
    uintptr_t frame = context.ebp;
    while (context.frameCount < FaultContext::kMaxFrames) {
        const bool returnAddress = context.frameCount > 0;
        context.frames[context.frameCount++] = {address, frame, returnAddress};
        uintptr_t saved[2]; // the caller's frame pointer, then the return address
        if (!ReadMemory(frame, saved, sizeof saved))
            break;
        if (saved[0] % sizeof(uintptr_t) != 0 || saved[0] <= frame)
            break;
        frame = saved[0];
        address = saved[1];
    }
}

bool IsThrowFunction(const char* name) {
    static constexpr char kThrow[] = "__cxa_throw";
    size_t length = std::strlen(name);
    return length >= sizeof kThrow - 1 && std::strcmp(name + length - (sizeof kThrow - 1), kThrow) == 0;
}

} // namespace

void ReadSignalRegisters(const void* signalContext, FaultContext& context) {
    const auto* uc = static_cast<const ucontext_t*>(signalContext);
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    context.eax = static_cast<uintptr_t>(r[REG_RAX]);
    context.ebx = static_cast<uintptr_t>(r[REG_RBX]);
    context.ecx = static_cast<uintptr_t>(r[REG_RCX]);
    context.edx = static_cast<uintptr_t>(r[REG_RDX]);
    context.esi = static_cast<uintptr_t>(r[REG_RSI]);
    context.edi = static_cast<uintptr_t>(r[REG_RDI]);
    context.eip = static_cast<uintptr_t>(r[REG_RIP]);
    context.esp = static_cast<uintptr_t>(r[REG_RSP]);
    context.ebp = static_cast<uintptr_t>(r[REG_RBP]);
#elif defined(__aarch64__)
    const auto& m = uc->uc_mcontext;
    context.eax = m.regs[0];
    context.ebx = m.regs[1];
    context.ecx = m.regs[2];
    context.edx = m.regs[3];
    context.esi = m.regs[4];
    context.edi = m.regs[5];
    context.eip = m.pc;
    context.esp = m.sp;
    context.ebp = m.regs[29];
#else
    (void)uc;
#endif
    context.address = context.eip;
}

void CaptureInterruptedStack(FaultContext& context) {
    // The unwinder reads the code at each address it meets: outside every module that faults.
    char module[kMaxModuleName];
    uint32_t section = 0;
    uintptr_t offset = 0;
    if (!GetLogicalAddress(context.address, module, sizeof module, section, offset)) {
        WalkFrameChain(context);
        return;
    }
    context.frameChain = false;
    RawStack stack;
    Collect(stack);
    for (size_t i = 0; i < stack.count; ++i) {
        if (stack.frames[i].address == context.address) {
            CopyFrom(stack, i, context);
            return;
        }
    }
    WalkFrameChain(context);
}

void CaptureThrowContext(FaultContext& context) {
    ucontext_t uc;
    ::getcontext(&uc);
    ReadSignalRegisters(&uc, context);
    context.frameChain = false;
    RawStack stack;
    Collect(stack);
    // The outermost frame of the throw machinery: a sanitizer may wrap it in one of its own. The C++
    // runtime exports it and the sanitizer its wrapper, so the loader's tables name them without the
    // program's own being read (this runs at start-up too, as a warm-up).
    size_t first = 0;
    for (size_t i = 0; i < stack.count; ++i) {
        const StackFrame& frame = stack.frames[i];
        SymbolInfo symbol;
        if (FindExportedSymbol(frame.address - (frame.returnAddress ? 1 : 0), symbol) &&
            IsThrowFunction(symbol.name))
            first = i + 1;
    }
    CopyFrom(stack, first, context);
    if (context.frameCount > 0)
        context.address = context.frames[0].address;
}

} // namespace TheTovrik::platform
