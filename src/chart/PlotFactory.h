#pragma once

#include <cstdint>

namespace TheTovrik {

class PlotImp;

// The plot factory: a new body of the kind of a stored plot type, over a placeholder series and a
// new default axis; null for an unknown type. It knows every kind, so no kind reaches it: the
// editor hands it to Plot::LoadFrom.
PlotImp* MakePlotBody(int32_t type);

} // namespace TheTovrik
