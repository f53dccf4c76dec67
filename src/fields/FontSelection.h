#pragma once

#include "platform/gui/Font.h"

namespace TheTovrik {

// A font taken from the font manager and selected into a device context, with the font it
// replaced. An empty selection (nothing acquired) restores nothing.
struct FontSelection {
    platform::Font previous;
    platform::Font* acquired = nullptr;

    explicit operator bool() const { return acquired != nullptr; }
};

} // namespace TheTovrik
