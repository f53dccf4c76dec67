#pragma once

namespace TheTovrik {

// Makes the program's dialogs and popup editors work: the modal runner of template dialogs (the
// About box, the designer's dialogs), the popup editor factory with its embedded layouts, and the
// layouts and button bitmaps of the dialogs built from fields. Called once at start-up on the GUI
// thread, after the GUI application exists; later calls do nothing more.
void InstallDialogServices();

} // namespace TheTovrik
