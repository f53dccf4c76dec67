#pragma once

#include "platform/gui/Printer.h"

#include <memory>
#include <string>

namespace TheTovrik::platform {

// The printing operations of Printer.h, built apart as a module of their own (with Qt Print
// Support under it) and loaded when the program first prints or asks about printers.
struct PrintModule {
    std::string (*defaultPrinterName)();
    bool (*choosePrinter)(PrinterChoice& choice);
    void (*choosePdfFileInNextPrinterDialog)(const std::string& path);
    bool (*runPageSetupDialog)();
    std::string (*chosenPaperName)();
    void (*choosePaperInNextPageSetup)(const std::string& paperName);
    PrintOutcome (*printOnePage)(const PrintTarget& target, const PagePainter& paint);
    void (*setPdfPrinterForTesting)(const std::string& path);
};

// The module's one entry point, looked up by this name.
inline constexpr const char* kPrintModuleEntry = "TovrikPrintModule";
inline constexpr const char* kPrintModuleFile = "libtovrik_print.so";

} // namespace TheTovrik::platform
