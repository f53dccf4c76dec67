/*
 * Asks the user for a colour with Qt's modal dialog, or lets an installed handler answer in its
 * place.
 */
#include "platform/gui/ColorDialog.h"

#include <QColorDialog>

namespace TheTovrik::platform {

namespace {

ColorDialogHandler handler = nullptr;

} // namespace

bool ChooseColor(COLORREF& color) {
    if (handler)
        return handler(color);
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor picked = dialog.selectedColor();
    // Reached only after OK, so a cancelled dialog leaves the caller's colour as it was.
    color = RGB(picked.red(), picked.green(), picked.blue());
    return true;
}

void SetColorDialogHandler(ColorDialogHandler replacement) {
    handler = replacement;
}

} // namespace TheTovrik::platform
