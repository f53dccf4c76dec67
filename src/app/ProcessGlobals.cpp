#include "app/ProcessGlobals.h"

#include "interface/InterfaceDefinitionRegistry.h"
#include "lists/StringMappingRegistry.h"
#include "net/SocketInit.h"
#include "util/CrashReporter.h"
#include "util/HolidayCalendar.h"
#include "util/SettingsReporter.h"

namespace TheTovrik {

ProcessGlobals::ProcessGlobals() {
    // What the settings store has to report, a damaged file first of all, is logged from the
    // first setting read on, which comes below.
    RouteSettingsReportsToLog();
    // The crash-report text and its settings.
    CrashReporter::EnsureConfigured();
    // The holiday calendars of the markets the program carries, from now on the markets' source
    // of holidays.
    HolidayCalendar::LoadEmbeddedCalendars();
    // The interface definition registry with its general definition (kind 1).
    CreateGeneralDefinition();
    // The socket users of the transports and of the listeners.
    SocketInit::ForTransports();
    SocketInit::ForListeners();
    // The shared string mappings, filled at start-up.
    StringMappingRegistry::Global();
}

// The registries keep their entries until the process ends: objects torn down after the entry
// point may still use them.
ProcessGlobals::~ProcessGlobals() = default;

} // namespace TheTovrik
