#pragma once

namespace TheTovrik {

// The bitmap resources "OK" and "CANCEL" that the message box's "%OK" and "%Cancel" buttons show:
// a green check mark and a red cross on the button face.
class MessageBoxBitmaps {
public:
    static constexpr const char* kOk = "OK";
    static constexpr const char* kCancel = "CANCEL";

    // Adds both to the program's bitmaps; later calls do nothing.
    static void Register();
};

} // namespace TheTovrik
