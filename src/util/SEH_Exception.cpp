/*
 * Writes a fault context out as a text report: exception code and name, fault address, then the
 * call stack in one of two layouts. SehReport does the formatting, into a buffer its caller
 * supplies. The SEH_Exception constructor runs the same function over a temporary buffer and keeps
 * the text as a string, so what() has nothing left to format.
 */
#include "util/SEH_Exception.h"

#include "platform/ModuleAddress.h"
#include "util/ExceptionNames.h"

#include <vector>

namespace TheTovrik {

namespace {

using platform::SignalSafeText;

constexpr size_t kReportCapacity = 64 * 1024;

struct LogicalAddress {
    char module[platform::kMaxModuleName] = {};
    uint32_t section = 0;
    uintptr_t offset = 0;
};

// The fields start as zeros and an empty name, so whatever the lookup leaves unset prints as
// section 0, offset 0 and no module.
LogicalAddress LogicalAddressOf(uintptr_t address) {
    LogicalAddress logical;
    platform::GetLogicalAddress(address, logical.module, sizeof logical.module, logical.section,
                                logical.offset);
    return logical;
}

void AddLogicalAddress(SignalSafeText& report, const LogicalAddress& logical, int sectionWidth) {
    report.Hex(logical.section, sectionWidth).Add(':').Hex(logical.offset, 8);
}

// Prints a frame as name plus decimal displacement when a symbol is found, else as section:offset
// and module, so that a frame without a symbol still gets its line.
void SymbolicStack(const platform::FaultContext& context, SignalSafeText& report) {
    report.Add("\nCall stack:\n").Add("Address   Frame\n");
    for (size_t i = 0; i < context.frameCount; ++i) {
        const platform::StackFrame& frame = context.frames[i];
        report.Hex(frame.address, 8).Add(' ').Hex(frame.frame, 8).Add(' ');
        platform::SymbolInfo symbol;
        if (platform::FindSymbol(frame, symbol)) {
            report.Add(symbol.name).Add('+').Dec(static_cast<int64_t>(symbol.displacement));
        } else {
            LogicalAddress logical = LogicalAddressOf(frame.address);
            AddLogicalAddress(report, logical, 4);
            report.Add(' ').Add(logical.module);
        }
        report.Add('\n');
    }
}

// Looks up no symbols. The widths fit the heading: 8 digits and 2 spaces make 10 columns, twice,
// then 4 + 1 + 8 characters and a space make 14.
void FrameChainStack(const platform::FaultContext& context, SignalSafeText& report) {
    report.Add("\nCall stack:\n").Add("Address   Frame     Logical addr  Module\n");
    for (size_t i = 0; i < context.frameCount; ++i) {
        const platform::StackFrame& frame = context.frames[i];
        LogicalAddress logical = LogicalAddressOf(frame.address);
        report.Hex(frame.address, 8).Add("  ").Hex(frame.frame, 8).Add("  ");
        AddLogicalAddress(report, logical, 4);
        report.Add(' ').Add(logical.module).Add('\n');
    }
}

} // namespace

SEH_Exception::SEH_Exception(const platform::FaultContext& context) {
    // The buffer dies with the constructor, so the text has to be copied into report_.
    std::vector<char> buffer(kReportCapacity);
    SignalSafeText report(buffer.data(), buffer.size());
    SehReport(context, report);
    report_ = report.View();
}

void SehReport(const platform::FaultContext& context, SignalSafeText& report) {
    report.Add("//=====================================================\n");
    report.Add("Exception code: ")
        .Hex(context.code, 8)
        .Add(' ')
        .Add(SehExceptionName(context.code))
        .Add('\n');
    LogicalAddress fault = LogicalAddressOf(context.address);
    report.Add("Fault address: ").Hex(context.address, 8).Add(' ');
    AddLogicalAddress(report, fault, 2);
    report.Add(' ').Add(fault.module).Add('\n');
    if (context.frameChain)
        FrameChainStack(context, report);
    else
        SymbolicStack(context, report);
}

} // namespace TheTovrik
