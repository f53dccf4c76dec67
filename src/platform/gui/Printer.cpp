/*
 * Forwards the printing calls to a separately loaded module and paints page pictures without it.
 * Each forwarding function fetches the module's function table through Module() and falls back to
 * an empty name, false, kNotStarted or doing nothing when there is none. Printed pages and
 * pictures both go through PaintThroughPainter, so the same PagePainter serves either.
 */
#include "platform/gui/Printer.h"

#include "platform/gui/PainterPage.h"
#include "platform/gui/ProgramModule.h"
#include "platform/gui/print/PrintModule.h"

#include <QImage>

namespace TheTovrik::platform {

namespace {

// Qt Print Support (and the printer services under it) is loaded when printing is first asked
// for, not at start-up: most sessions never print.
const PrintModule* Module() {
    // The static is initialised once, also when threads race for it; a failed load is kept as null
    // and not tried again in this process.
    static const PrintModule* module = []() -> const PrintModule* {
        auto entry = reinterpret_cast<const PrintModule* (*)()>(
            LoadProgramModule(kPrintModuleFile, kPrintModuleEntry, "Printing"));
        return entry ? entry() : nullptr;
    }();
    return module;
}

void PaintThroughPainter(QPainter& painter, SIZE pageSize, int dpiX, int dpiY, const PagePainter& paint) {
    PainterPage sheet(painter, pageSize, dpiX, dpiY);
    paint(sheet);
}

} // namespace

std::string DefaultPrinterName() {
    const PrintModule* module = Module();
    return module ? module->defaultPrinterName() : std::string{};
}

bool ChoosePrinter(PrinterChoice& choice) {
    const PrintModule* module = Module();
    return module && module->choosePrinter(choice);
}

void ChoosePdfFileInNextPrinterDialog(const std::string& path) {
    if (const PrintModule* module = Module())
        module->choosePdfFileInNextPrinterDialog(path);
}

bool RunPageSetupDialog() {
    const PrintModule* module = Module();
    return module && module->runPageSetupDialog();
}

std::string ChosenPaperName() {
    const PrintModule* module = Module();
    return module ? module->chosenPaperName() : std::string{};
}

void ChoosePaperInNextPageSetup(const std::string& paperName) {
    if (const PrintModule* module = Module())
        module->choosePaperInNextPageSetup(paperName);
}

PrintOutcome PrintOnePage(const PrintTarget& target, const PagePainter& paint) {
    const PrintModule* module = Module();
    if (!module)
        return PrintOutcome::kNotStarted;
    // The callback holds paint by reference, so it is valid only until PrintOnePage returns and
    // must not be kept for later.
    return module->printOnePage(target, [&paint](QPainter& painter, SIZE pageSize, int dpiX, int dpiY) {
        PaintThroughPainter(painter, pageSize, dpiX, dpiY, paint);
    });
}

std::unique_ptr<Bitmap> PaintPagePicture(SIZE size, int dpi, const PagePainter& paint) {
    std::unique_ptr<Bitmap> picture = Bitmap::CreateCompatible(size.cx, size.cy);
    QImage& image = picture->GetData().image;
    image.fill(Qt::white);
    QPainter painter(&image);
    // The one dpi serves both axes, and the page size is the picture's size in pixels.
    PaintThroughPainter(painter, size, dpi, dpi, paint);
    // Painting is finished before the picture is handed out, so no painter is still active on its
    // image.
    painter.end();
    return picture;
}

void SetPdfPrinterForTesting(const std::string& path) {
    if (const PrintModule* module = Module())
        module->setPdfPrinterForTesting(path);
}

} // namespace TheTovrik::platform
