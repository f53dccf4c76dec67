#pragma once

#include "util/HolidayCalcDef.h"

#include <string_view>
#include <vector>

namespace TheTovrik {

// The holiday rules the program carries for a market code; null when it carries none (the
// other markets' calendars are installation data, read from their ".hdf" files).
const std::vector<HolidayCalcDef>* EmbeddedHolidayRules(std::string_view marketCode);

} // namespace TheTovrik
