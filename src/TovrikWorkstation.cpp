#include "app/ProcessGlobals.h"
#include "app/TovrikApp.h"
#include "platform/HeapPolicy.h"
#include "platform/Sockets.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/TestControl.h"
#include "util/ApplicationLog.h"
#include "util/ErrorNotifier.h"
#include "util/Logger.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace TheTovrik;

constexpr std::string_view kCannotStart = "TovrikWorkstation cannot start: ";

void WriteStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// A start that cannot go on ends in order: what the process wrote to standard error and what the
// logger kept of its first moments (a damaged settings file's report among them) go where the log
// goes, and the terminal is told why in one line. Before the log is open, nothing else would ever
// write them down.
void EndFailedStart(const std::string& reason) {
    ErrorNotifier& logger = ErrorNotifier::Instance();
    // The reader passes on what the pipe still holds; standard error is the terminal again.
    logger.StopCapturingStderr();
    const std::string text = std::string(kCannotStart) + reason;
    KQ_LOG(LogId::Error, text);
    // As its first destination, the log gets what the logger kept until then.
    const bool logged = InstallApplicationLog();
    logger.Shutdown(true, ErrorNotifier::kShutdownMs);
    WriteStandardError(text + (logged ? " (log: " + ApplicationLogPath() + ")" : std::string()) + "\n");
}

// The toolkit found no platform to run on (no display to connect to): it aborts as soon as this
// returns, with objects half made, so the process ends here, exit handlers and all left out.
[[noreturn]] void EndWithoutPlatform(const std::string& reason) {
    EndFailedStart(reason);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    using namespace TheTovrik;
    platform::KeepLargeBlocksOutOfHeap();
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("TovrikWorkstation %s\n", TOVRIK_VERSION);
        return 0;
    }
    TovrikApp::TakeDateOrderFromUserLocale();
    ErrorNotifier& logger = ErrorNotifier::Instance();
    int exitCode = 0;
    {
        ProcessGlobals globals;
        platform::GuiApplication::Initialise(argc, argv, EndWithoutPlatform);
        TovrikApp app(std::vector<std::string>(argv, argv + argc));
        KQ_LOG(LogId::Information, std::string("TovrikWorkstation ") + TOVRIK_VERSION + " started");
        bool started = false;
        try {
            started = app.InitInstance();
        } catch (...) {
            EndFailedStart(TovrikApp::DescribeUnhandled(std::current_exception()));
            return 1;
        }
        if (started) {
            exitCode = app.Run();
        } else if (app.WasSecondInstanceDeclined()) {
            exitCode = 0;
        } else {
            // The one other way the start-up gives up, before the log was opened.
            EndFailedStart("its main window could not be made");
            exitCode = 1;
        }
    }
    // The window has gone: a new start made now has its log at once, beside this process's last
    // lines. The closes still under way have their time, and what they log of their end reaches
    // the log, as everything accepted does, before the process ends; what is written to standard
    // error from then on goes to the real one.
    platform::TestControlServer::HoldAt("window-gone");
    LetGoOfApplicationLog();
    platform::TestControlServer::HoldAt("log-let-go");
    platform::WaitForGracefulCloses();
    logger.StopCapturingStderr();
    logger.Shutdown(true, ErrorNotifier::kShutdownMs);
    return exitCode;
}
