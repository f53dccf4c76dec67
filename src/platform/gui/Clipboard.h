#pragma once

#include <memory>
#include <string>

namespace TheTovrik::platform {

class Bitmap;

// The desktop clipboard. Text is held as the program's text (Windows-1252) and handed to other
// programs as Unicode. GUI thread only.
namespace Clipboard {

// Replaces the clipboard's contents; false when the clipboard is not available.
bool SetText(const std::string& text);
// The clipboard's text; empty when it holds none.
std::string GetText();
bool SetBitmap(const Bitmap& bitmap);
// The clipboard's picture as a screen-compatible bitmap; null when it holds none.
std::unique_ptr<Bitmap> GetBitmap();

} // namespace Clipboard

} // namespace TheTovrik::platform
