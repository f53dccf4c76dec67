#pragma once

#include "platform/gui/GuiTypes.h"

#include <functional>
#include <string>

namespace TheTovrik::platform {

class Bitmap;
class DC;

// One printed page as the drawing code sees it: a DC in device pixels marked as printing, the
// page's size and resolution.
class PrinterPage {
public:
    virtual ~PrinterPage() = default;
    virtual DC& GetDC() = 0;
    SIZE size{0, 0};
    int dpiX = 72;
    int dpiY = 72;
    // Draws the bitmap scaled into the device rectangle.
    virtual void DrawBitmap(const RECT& target, const Bitmap& bitmap) = 0;
};

// Where and how a page is printed: into the file when one is named, else on the printer; an
// empty printer name is the default printer.
struct PrintTarget {
    std::string printerName;
    std::string documentName;
    bool landscape = false;
    std::string outputFile;
};

// What the user chose in the printer dialog: a printer, or a PDF file to print into.
struct PrinterChoice {
    std::string printerName;
    std::string outputFile;
};

enum class PrintOutcome { kPrinted, kNoPrinter, kNotStarted };

using PagePainter = std::function<void(PrinterPage& page)>;

} // namespace TheTovrik::platform
