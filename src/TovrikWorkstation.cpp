#include "app/ProcessGlobals.h"
#include "app/TovrikApp.h"
#include "platform/HeapPolicy.h"
#include "platform/gui/GuiApplication.h"
#include "util/ErrorNotifier.h"
#include "util/Logger.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace TheTovrik;
    platform::KeepLargeBlocksOutOfHeap();
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("TovrikWorkstation %s\n", TOVRIK_VERSION);
        return 0;
    }
    ErrorNotifier& logger = ErrorNotifier::Instance();
    int exitCode = 0;
    {
        ProcessGlobals globals;
        platform::GuiApplication::Initialise(argc, argv);
        TovrikApp app(std::vector<std::string>(argv, argv + argc));
        KQ_LOG(LogId::Information, std::string("TovrikWorkstation ") + TOVRIK_VERSION + " started");
        if (app.InitInstance())
            exitCode = app.Run();
        else
            exitCode = app.WasSecondInstanceDeclined() ? 0 : 1;
    }
    // Everything accepted reaches the log before the process ends; what is written to standard
    // error from here on goes to the real one.
    logger.StopCapturingStderr();
    logger.Shutdown(true, ErrorNotifier::kShutdownMs);
    return exitCode;
}
