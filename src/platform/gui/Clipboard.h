#pragma once

#include <memory>
#include <string>

namespace TheTovrik::platform {

class Bitmap;

// The system clipboard. Each call replaces whatever it held.
bool SetClipboardText(const std::string& cp1252);
bool SetClipboardBitmap(const Bitmap& bitmap);
// What the clipboard holds now: its text, or a copy of its picture (null when it holds none).
std::string GetClipboardText();
std::unique_ptr<Bitmap> GetClipboardBitmap();

} // namespace TheTovrik::platform
