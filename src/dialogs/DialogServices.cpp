/*
 * Points ModalDialog at RunInWindow, then installs the popup editors and registers the message box
 * layout and bitmaps.
 */
#include "dialogs/DialogServices.h"

#include "controls/PopupEditorFactory.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/MessageBoxLayout.h"
#include "views/ModalDialog.h"

namespace TheTovrik {

void InstallDialogServices() {
    ModalDialog::SetRunner(&ModalDialog::RunInWindow);
    PopupEditorFactory::Install();
    MessageBoxLayout::Register();
    MessageBoxBitmaps::Register();
}

} // namespace TheTovrik
