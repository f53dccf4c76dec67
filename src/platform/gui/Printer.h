#pragma once

#include "platform/gui/GuiTypes.h"
#include "platform/gui/PrintTypes.h"

#include <memory>
#include <string>

namespace TheTovrik::platform {

class Bitmap;

// The name of the default printer; empty when there is none.
std::string DefaultPrinterName();
// The printer dialog, opened on the choice given: true, with the printer or the file, when the
// user chose one.
bool ChoosePrinter(PrinterChoice& choice);
// Makes the next printer dialog choose printing into the file, as a user would (the file's name
// typed, OK pressed), for tests.
void ChoosePdfFileInNextPrinterDialog(const std::string& path);
// The page set-up dialog: the paper chosen there is the one every later print takes. True when
// the user accepted it.
bool RunPageSetupDialog();
// The paper chosen in the page set-up, empty before one was chosen.
std::string ChosenPaperName();
// Makes the next page set-up dialog accept the paper, as a user would, for tests.
void ChoosePaperInNextPageSetup(const std::string& paperName);

// Prints one page through Qt Print Support.
PrintOutcome PrintOnePage(const PrintTarget& target, const PagePainter& paint);
// The same page painted into a white picture of the given size and resolution.
std::unique_ptr<Bitmap> PaintPagePicture(SIZE size, int dpi, const PagePainter& paint);

// Tests print into a PDF file instead: it stands in for the default printer; empty restores the
// real printers.
void SetPdfPrinterForTesting(const std::string& path);

} // namespace TheTovrik::platform
