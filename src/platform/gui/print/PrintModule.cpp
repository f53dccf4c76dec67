/*
 * Runs the toolkit's printer and page set-up dialogs and prints single pages, handed out as a
 * table of functions by the entry point at the end. The paper chosen in the set-up is kept for the
 * process and applied to later set-ups and prints, while the printer chosen goes back to the
 * caller, who passes it on as the print's target. Two presets let the next dialog of each kind
 * fill itself in and accept without a user. The state is plain globals without locking, so the
 * calls belong on the GUI thread.
 */
#include "platform/gui/print/PrintModule.h"

#include "platform/gui/QtBridge.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

namespace TheTovrik::platform::printing {

namespace {

// While not empty, the file that prints naming neither printer nor file go to; unlike the two
// presets below, it is not used up.
std::string pdfPrinter;
std::string pdfFileForNextDialog;
std::string paperForNextSetup;
// The paper of the page set-up; invalid until the user chose one.
QPageSize chosenPaper;

} // namespace

// "PDF" is only a name to show for the file set in pdfPrinter, not a printer the system knows.
std::string DefaultPrinterName() {
    if (!pdfPrinter.empty())
        return "PDF";
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? std::string{} : FromQString(info.printerName());
}

// The choice is both the dialog's starting point, a file winning over a printer name, and its
// result. Cancelling leaves it as it was; after accepting, at most one of its two fields is
// filled, and false means that neither is.
bool ChoosePrinter(PrinterChoice& choice) {
    QPrinter printer;
    if (!choice.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(choice.outputFile));
    } else if (!choice.printerName.empty()) {
        printer.setPrinterName(ToQString(choice.printerName));
    }
    QPrintDialog dialog(&printer);
    if (!pdfFileForNextDialog.empty()) {
        const QString path = ToQString(pdfFileForNextDialog);
        // Cleared before the dialog runs, so the preset serves one dialog, even one that ends in a
        // failure.
        pdfFileForNextDialog.clear();
        // The timer fires only once exec() runs its event loop, when the dialog is up; with the
        // dialog as context it cannot fire after the dialog is gone. The widgets are found by the
        // object names the toolkit gives them, and where one is absent the dialog is accepted
        // without it.
        QTimer::singleShot(0, &dialog, [&dialog, path] {
            // The dialog's own widgets, as the user fills them: the file destination, its name.
            if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
                name->setText(path);
            dialog.accept();
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // "Print to File" leaves the printer without a name: the file is the choice.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        choice.outputFile = FromQString(printer.outputFileName());
        choice.printerName.clear();
    } else {
        choice.printerName = FromQString(printer.printerName());
        choice.outputFile.clear();
    }
    return !choice.printerName.empty() || !choice.outputFile.empty();
}

bool RunPageSetupDialog() {
    QPrinter printer;
    if (chosenPaper.isValid())
        printer.setPageSize(chosenPaper);
    QPageSetupDialog dialog(&printer);
    if (!paperForNextSetup.empty()) {
        const QString wanted = ToQString(paperForNextSetup);
        paperForNextSetup.clear();
        QTimer::singleShot(0, &dialog, [&dialog, wanted] {
            if (auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
                // The first entry that begins with the name is taken, so "A4" matches whatever
                // text follows it in the list. With no match the index is -1 and the size stays as
                // it was.
                const int index = sizes->findText(wanted, Qt::MatchStartsWith);
                if (index >= 0)
                    sizes->setCurrentIndex(index);
            }
            dialog.accept();
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the paper size is kept: orientation and margins set in the dialog are dropped, and each
    // print takes its orientation from its target.
    chosenPaper = printer.pageLayout().pageSize();
    return true;
}

std::string ChosenPaperName() {
    return chosenPaper.isValid() ? FromQString(chosenPaper.name()) : std::string{};
}

void ChoosePaperInNextPageSetup(const std::string& paperName) {
    paperForNextSetup = paperName;
}

void ChoosePdfFileInNextPrinterDialog(const std::string& path) {
    pdfFileForNextDialog = path;
}

// The destination is the target's file, else the pdfPrinter file when the target names no printer,
// else the named or default printer. A named printer thus wins over pdfPrinter.
PrintOutcome PrintOnePage(const PrintTarget& target, const PainterPagePainter& paint) {
    QPrinter printer(QPrinter::HighResolution);
    if (!target.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(target.outputFile));
    } else if (!pdfPrinter.empty() && target.printerName.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdfPrinter));
    } else {
        // DefaultPrinterName cannot answer "PDF" here: with no printer named, a set pdfPrinter has
        // been taken by the branch above.
        const std::string name = target.printerName.empty() ? DefaultPrinterName() : target.printerName;
        if (name.empty())
            return PrintOutcome::kNoPrinter;
        printer.setPrinterName(ToQString(name));
    }
    printer.setDocName(ToQString(target.documentName));
    if (chosenPaper.isValid())
        printer.setPageSize(chosenPaper);
    printer.setPageOrientation(target.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Puts the painter's origin at the paper's corner instead of inside the margins, to agree with
    // the full page size passed to paint.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintOutcome::kNotStarted;
    // Measured after paper and orientation are set, as both change it: Letter at 600 dpi is 5100
    // by 6600 pixels, and 6600 by 5100 in landscape.
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    paint(painter, SIZE{page.width(), page.height()}, printer.logicalDpiX(), printer.logicalDpiY());
    // Ends the print job before success is reported.
    painter.end();
    return PrintOutcome::kPrinted;
}

// An empty path brings the system's printers back.
void SetPdfPrinterForTesting(const std::string& path) {
    pdfPrinter = path;
}

} // namespace TheTovrik::platform::printing

extern "C" __attribute__((visibility("default"))) const TheTovrik::platform::PrintModule*
TovrikPrintModule() {
    namespace printing = TheTovrik::platform::printing;
    // The functions are matched by position, and some share a signature, such as the two that
    // preset a dialog: swapping those would still compile.
    static const TheTovrik::platform::PrintModule module{printing::DefaultPrinterName,
                                                         printing::ChoosePrinter,
                                                         printing::ChoosePdfFileInNextPrinterDialog,
                                                         printing::RunPageSetupDialog,
                                                         printing::ChosenPaperName,
                                                         printing::ChoosePaperInNextPageSetup,
                                                         printing::PrintOnePage,
                                                         printing::SetPdfPrinterForTesting};
    return &module;
}
