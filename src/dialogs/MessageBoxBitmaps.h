#pragma once

namespace TheTovrik {

// The bitmap resources "OK" and "CANCEL" that the "%OK" and "%Cancel" buttons of the message box
// and the popup editors show, a green check mark and a red cross on the button face, and "CLEAR"
// of the editors' "%Clear" keys, a key that rubs out.
class MessageBoxBitmaps {
public:
    static constexpr const char* kOk = "OK";
    static constexpr const char* kCancel = "CANCEL";
    static constexpr const char* kClear = "CLEAR";

    // Adds them to the program's bitmaps; later calls do nothing.
    static void Register();
};

} // namespace TheTovrik
