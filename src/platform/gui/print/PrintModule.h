#pragma once

#include "platform/gui/PrintTypes.h"

#include <functional>
#include <memory>
#include <string>

class QPainter;

namespace TheTovrik::platform {

// Draws a page through the printer's painter, at its size and resolution. The program's own code
// draws it: the module links nothing of the program, which exports nothing.
using PainterPagePainter = std::function<void(QPainter& painter, SIZE pageSize, int dpiX, int dpiY)>;

// The printing operations of Printer.h, built apart as a module of their own (with Qt Print
// Support under it) and loaded when the program first prints or asks about printers.
struct PrintModule {
    std::string (*defaultPrinterName)();
    bool (*choosePrinter)(PrinterChoice& choice);
    void (*choosePdfFileInNextPrinterDialog)(const std::string& path);
    bool (*runPageSetupDialog)();
    std::string (*chosenPaperName)();
    void (*choosePaperInNextPageSetup)(const std::string& paperName);
    PrintOutcome (*printOnePage)(const PrintTarget& target, const PainterPagePainter& paint);
    void (*setPdfPrinterForTesting)(const std::string& path);
};

// The module's one entry point, looked up by this name.
inline constexpr const char* kPrintModuleEntry = "TovrikPrintModule";
inline constexpr const char* kPrintModuleFile = "libtovrik_print.so";

} // namespace TheTovrik::platform
