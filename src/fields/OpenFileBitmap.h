#pragma once

namespace TheTovrik {

// The picture a file field shows by default, registered as the bitmap resource "OPENFILE": an
// open folder, drawn at start-up rather than shipped as a file.
class OpenFileBitmap {
public:
    static constexpr const char* kName = "OPENFILE";
    // Later calls do nothing more.
    static void Register();
};

} // namespace TheTovrik
