#include "util/ApplicationLog.h"
#include "util/CrashReporter.h"
#include "util/ErrorNotifier.h"
#include "util/HolidayCalendar.h"
#include "util/Logger.h"

#include <cstdio>

// The application shell is not built yet: the program brings up the services that exist (crash
// reports, the process logger with its log file, the holiday calendars it carries), reports its
// version and ends, without showing any screen.
int main() {
    using namespace TheTovrik;
    InstallSehTranslator();
    ErrorNotifier& logger = ErrorNotifier::Instance();
    const bool logging = InstallApplicationLog();
    HolidayCalendar::LoadEmbeddedCalendars();

    std::printf("TovrikWorkstation %s\n", TOVRIK_VERSION);
    if (logging)
        std::printf("Log: %s\n", ApplicationLogPath().c_str());
    std::fflush(stdout);
    KQ_LOG(LogId::Information, std::string("TovrikWorkstation ") + TOVRIK_VERSION + " started");

    // Everything accepted reaches the log before the process ends.
    logger.Shutdown(true, ErrorNotifier::kShutdownMs);
    return 0;
}
