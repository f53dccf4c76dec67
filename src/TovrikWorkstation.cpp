#include "platform/Process.h"
#include "util/Logger.h"

#include <cstdio>

// The application shell is not built yet: the program brings up what exists and reports its
// version, without showing any screen.
int main() {
    std::printf("TovrikWorkstation %s\n", TOVRIK_VERSION);
    KQ_LOG(TheTovrik::LogId::Information,
           "TovrikWorkstation started, pid " + std::to_string(TheTovrik::platform::CurrentProcessId()));
    return 0;
}
