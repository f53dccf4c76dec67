#pragma once

// The Qt side of Font; included only by the sources of this folder.

#include "platform/gui/LogFont.h"

#include <QFont>

namespace TheTovrik::platform {

class Font;

struct FontData {
    LOGFONT logFont;
    QFont font;
};

// The Qt font of a Font scaled for a mapping mode (yScale device pixels per logical unit).
QFont ScaledQFont(const Font& font, double yScale);

} // namespace TheTovrik::platform
