#include "platform/gui/Printer.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/DC.h"
#include "platform/gui/QtBridge.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

namespace TheTovrik::platform {

namespace {

std::string pdfPrinter;
std::string pdfFileForNextDialog;
std::string paperForNextSetup;
// The paper of the page set-up; invalid until the user chose one.
QPageSize chosenPaper;

class QtPrinterPage final : public PrinterPage {
public:
    QtPrinterPage(QPainter& painter, SIZE pageSize, int x, int y) : painter_(painter), dc_(painter, true) {
        size = pageSize;
        dpiX = x;
        dpiY = y;
    }
    DC& GetDC() override { return dc_; }
    void DrawBitmap(const RECT& target, const Bitmap& bitmap) override {
        painter_.drawImage(ToQRect(target), bitmap.GetData().image);
    }

private:
    QPainter& painter_;
    DC dc_;
};

} // namespace

std::string DefaultPrinterName() {
    if (!pdfPrinter.empty())
        return "PDF";
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? std::string{} : FromQString(info.printerName());
}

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
        pdfFileForNextDialog.clear();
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
                const int index = sizes->findText(wanted, Qt::MatchStartsWith);
                if (index >= 0)
                    sizes->setCurrentIndex(index);
            }
            dialog.accept();
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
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

PrintOutcome PrintOnePage(const PrintTarget& target, const PagePainter& paint) {
    QPrinter printer(QPrinter::HighResolution);
    if (!target.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(target.outputFile));
    } else if (!pdfPrinter.empty() && target.printerName.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdfPrinter));
    } else {
        const std::string name = target.printerName.empty() ? DefaultPrinterName() : target.printerName;
        if (name.empty())
            return PrintOutcome::kNoPrinter;
        printer.setPrinterName(ToQString(name));
    }
    printer.setDocName(ToQString(target.documentName));
    if (chosenPaper.isValid())
        printer.setPageSize(chosenPaper);
    printer.setPageOrientation(target.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintOutcome::kNotStarted;
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    {
        QtPrinterPage sheet(painter, SIZE{page.width(), page.height()}, printer.logicalDpiX(), printer.logicalDpiY());
        paint(sheet);
    }
    painter.end();
    return PrintOutcome::kPrinted;
}

std::unique_ptr<Bitmap> PaintPagePicture(SIZE size, int dpi, const PagePainter& paint) {
    std::unique_ptr<Bitmap> picture = Bitmap::CreateCompatible(size.cx, size.cy);
    QImage& image = picture->GetData().image;
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        QtPrinterPage sheet(painter, size, dpi, dpi);
        paint(sheet);
    }
    painter.end();
    return picture;
}

void SetPdfPrinterForTesting(const std::string& path) {
    pdfPrinter = path;
}

} // namespace TheTovrik::platform
