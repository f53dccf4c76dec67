#pragma once

#include "dialogs/TextCanvas.h"

#include <memory>

namespace TheTovrik {

class BaseImageView;

// The screen of a view as character cells: titles right-aligned in their title areas, values as
// their fields justify them, horizontal lines as "-" rows and vertical lines as "|" columns that
// never hide text; rows without text are dropped. Null when the view has no fields.
std::unique_ptr<TextCanvas> RenderViewAsText(const BaseImageView& view);

} // namespace TheTovrik
