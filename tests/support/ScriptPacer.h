#pragma once

#include "support/ScriptedServer.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::testing {

// Steps an update script at a steady pace on a thread of its own, as many steps as the command
// "steps <count> [<per second>]" asks (counts asked while steps run are added on; a rate given
// holds from the next run of steps on): a live feed for benches at rates the server's own tick
// cannot keep. Each step's start goes into the step log as
// "<step> <monotonic ns>", steps numbered from 0 over the pacer's life.
class ScriptPacer {
public:
    ScriptPacer(ScriptedServer& server, std::vector<ScriptedServer::ScriptStep> steps, int perSecond,
                const std::string& logPath);
    ~ScriptPacer();
    ScriptPacer(const ScriptPacer&) = delete;
    ScriptPacer& operator=(const ScriptPacer&) = delete;

    // The answer to a command line that is the pacer's ("ok" or "ERR <why>"); empty for any other.
    std::optional<std::string> Command(const std::string& line);

private:
    void Run();

    ScriptedServer& server_;
    const std::vector<ScriptedServer::ScriptStep> steps_;
    int perSecond_;
    std::ofstream log_;
    std::mutex lock_;
    std::condition_variable wake_;
    long pending_ = 0;
    bool stopping_ = false;
    long done_ = 0;
    std::thread thread_;
};

} // namespace TheTovrik::testing
