#pragma once

namespace TheTovrik {

// Sends the reports of the settings and secret stores (damaged or unwritable files) to the
// process log. Every
// settings entry point of this layer calls it; only the first call does anything.
void RouteSettingsReportsToLog();

} // namespace TheTovrik
