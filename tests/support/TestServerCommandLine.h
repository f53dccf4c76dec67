#pragma once

#include "support/ScriptedServer.h"

#include <string>
#include <utility>
#include <vector>

namespace TheTovrik::testing {

// What TovrikTestServer is told on its command line.
struct TestServerCommandLine {
    ScriptedServerOptions server;
    // Empty: the fixture screens built in code.
    std::string screenFolder;
    // Where the chosen port is written, for scripts that start the server on port 0.
    std::string portFile;
    // Where a test appends server events, one command line each (see RunServerCommand); each
    // answer goes as a line into the same name with ".done" added.
    std::string commandFile;
    // Where every received message is written as it arrives, one "type/command body" line each.
    std::string transcriptFile;
    std::vector<ScriptedServer::ScriptStep> updates;
    // The client versions served per application object.
    std::vector<std::pair<GuidString, std::vector<std::string>>> clientVersions;
    // Set: an HTTP tunnel service for the server is started and its port written here.
    std::string tunnelPortFile;
    // "user:password" the tunnel service wants (401 until given); empty: none.
    std::string tunnelCredentials;
    int tickMs = 1000;
    // Set: the update script steps only when a "steps <count>" command asks, at this many a
    // second, on a thread of its own (see ScriptPacer).
    int stepsPerSecond = 0;
    // Where each paced step's start goes, "<step> <monotonic ns>" a line.
    std::string stepLogFile;
    // Hostile inputs sent one by one, the next on each SIGUSR2 (ScriptedServer::SendHostile).
    std::vector<std::string> hostile;
    bool help = false;
    // Set when the arguments cannot be used; says why.
    std::string error;
};

inline constexpr long kMaxGridCellsPerStep = 100000;
inline constexpr long kMaxStepsPerSecond = 10000;

inline constexpr const char* kTestServerUsage =
    "Usage: TovrikTestServer [options]\n"
    "Serves the workstation's protocol for tests, on 127.0.0.1 only.\n"
    "  --port N             listen on port N (0, the default: a free port)\n"
    "  --port-file FILE     write the port listened on into FILE\n"
    "  --transcript FILE    add every message received to FILE, one line each\n"
    "  --commands FILE      run the commands appended to FILE (end, drop, restart, refuse,\n"
    "                       refuse-logons, accept-logons, unanswered-logons, silent, pend,\n"
    "                       stale, create, start, hold, release, mistype, flood, malformed), answering\n"
    "                       each in FILE.done\n"
    "  --screens DIR        serve the Screen*.sif files of DIR (default: the fixture screens)\n"
    "  --user NAME          the user who may log on, in UTF-8 (default: trader)\n"
    "  --password-file FILE the password, the first line of FILE (default: secret; also\n"
    "                       TOVRIK_TEST_SERVER_PASSWORD)\n"
    "  --compress           expect compressed connections\n"
    "  --encrypt            expect encrypted connections\n"
    "  --heartbeat SECONDS  send heartbeats every SECONDS\n"
    "  --receive-buffer BYTES\n"
    "                       the receive buffer of each connection's socket\n"
    "  --client-versions GUID:V1,V2\n"
    "                       the client versions served for the application object GUID\n"
    "  --tunnel-port-file FILE\n"
    "                       also serve the workstation's HTTP tunnel on 127.0.0.1 (its URL path\n"
    "                       /httptunnelserver/tunnel), carrying it to this server; its port goes\n"
    "                       into FILE\n"
    "  --tunnel-credentials-file FILE\n"
    "                       the tunnel answers 401 until a request carries the Basic credentials\n"
    "                       of the first line of FILE, USER:PASSWORD\n"
    "  --updates FILE       update script: lines \"screen field delta\", one step per tick; a\n"
    "                       grid field's line \"screen field delta cells [rows]\" adds delta\n"
    "                       to its next cells cells in row order (within its first rows rows)\n"
    "  --tick-ms N          milliseconds between update steps (default: 1000)\n"
    "  --steps-per-second N update steps only on the command \"steps <count>\", N a second\n"
    "  --step-log FILE      each such step's start as \"<step> <monotonic ns>\" lines\n"
    "  --hostile K1,K2      bad input to send, the next on each SIGUSR2: create-flood,\n"
    "                       huge-grid, unended\n"
    "  --help               show this text\n"
    "Runs the next update step at once on SIGUSR1; stops on SIGINT or SIGTERM.\n";

// Reads the arguments behind the program name; `password` is the environment's, or null.
TestServerCommandLine ParseTestServerCommandLine(const std::vector<std::string>& arguments,
                                                 const char* password);

// Update script lines "screen field delta", or "screen field delta cells [rows]" for a grid
// field; blank lines and lines starting with '#' are skipped.
// False, naming the line in `error`, at the first line that cannot be read.
bool ParseUpdateScript(const std::string& text, std::vector<ScriptedServer::ScriptStep>& steps,
                       std::string& error);

} // namespace TheTovrik::testing
