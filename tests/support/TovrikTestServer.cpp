/*
 * Runs the scripted server as a process that a test steers from outside through signals and files.
 * Setup goes in a fixed order: arguments, signal mask, GUI application, screens, listening port,
 * optional tunnel, then the output and command files; a failure on the way prints its reason and
 * ends the program with a nonzero code. After that one loop on the main thread waits briefly for a
 * signal, runs newly appended commands, copies new transcript entries to their file and steps the
 * update script when its tick is due. The pacer, when there is one, takes over the stepping from
 * this loop.
 */
#include "platform/gui/GuiApplication.h"
#include "support/ScriptPacer.h"
#include "support/ScriptedServer.h"
#include "support/ServerCommands.h"
#include "support/TestServerCommandLine.h"
#include "support/TunnelPeer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The scripted test server as a program: serves a running workstation on 127.0.0.1 until SIGINT
// or SIGTERM, stepping its update script meanwhile and at once on SIGUSR1, and sending the next
// hostile input on SIGUSR2.
int main(int argc, char** argv) {
    using namespace TheTovrik::testing;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const TestServerCommandLine line =
        ParseTestServerCommandLine(arguments, std::getenv("TOVRIK_TEST_SERVER_PASSWORD"));
    // Looked at before the error: "--help --bogus" prints the usage and returns 0, while "--bogus
    // --help" fails on its first word and returns 2.
    if (line.help) {
        std::fputs(kTestServerUsage, stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "TovrikTestServer: %s\n%s", line.error.c_str(), kTestServerUsage);
        return 2;
    }

    // The signals are taken by sigtimedwait below, never by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    sigaddset(&stopSignals, SIGUSR2);
    // Done before the GUI application and the server start, as new threads inherit the mask. A
    // thread without it could be given a SIGUSR1, whose default action ends the process.
    // sigtimedwait needs the signals blocked as well.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The served screens' fields measure their text, which needs the GUI application; the server
    // shows nothing, so it never takes a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TheTovrik::platform::GuiApplication::Initialise(argc, argv);

    ScriptedServer server(line.server);
    if (line.screenFolder.empty()) {
        server.Screens().AddFixtureScreens();
    } else if (server.Screens().AddFolder(line.screenFolder) == 0) {
        std::fprintf(stderr, "TovrikTestServer: no screen files (Screen*.sif) in %s\n", line.screenFolder.c_str());
        return 1;
    }
    // Put in place before Start, so that the first client to connect already finds them.
    for (const auto& [application, versions] : line.clientVersions)
        server.PutClientVersions(application, versions);
    if (!server.Start()) {
        std::fprintf(stderr, "TovrikTestServer: cannot listen on %s:%u\n", ScriptedServer::kListenHost,
                     line.server.port);
        return 1;
    }
    // Written only after Start, since with port 0 the real number is not known earlier. The flush
    // brings out a write error while it can still be reported.
    if (!line.portFile.empty()) {
        std::ofstream portFile(line.portFile);
        portFile << server.GetPort() << "\n";
        if (!portFile.flush()) {
            std::fprintf(stderr, "TovrikTestServer: cannot write %s\n", line.portFile.c_str());
            return 1;
        }
    }
    std::printf("TovrikTestServer listening on %s:%u\n", ScriptedServer::kListenHost, server.GetPort());
    std::unique_ptr<TunnelPeer> tunnel;
    if (!line.tunnelPortFile.empty()) {
        tunnel = std::make_unique<TunnelPeer>(server.GetPort());
        // Set before the tunnel starts, so its first request is already checked. Empty credentials
        // mean that none are asked for.
        tunnel->RequireCredentials(line.tunnelCredentials);
        if (!tunnel->Start()) {
            std::fprintf(stderr, "TovrikTestServer: cannot start the HTTP tunnel\n");
            return 1;
        }
        std::ofstream portFile(line.tunnelPortFile);
        portFile << tunnel->GetPort() << "\n";
        if (!portFile.flush()) {
            std::fprintf(stderr, "TovrikTestServer: cannot write %s\n", line.tunnelPortFile.c_str());
            return 1;
        }
        std::printf("TovrikTestServer tunnel at %s%s\n", tunnel->Url().c_str(),
                    line.tunnelCredentials.empty() ? "" : " (wants credentials)");
    }
    // Output into a pipe or file is held in a buffer, and a script waiting for the lines above
    // would not see them until much later.
    std::fflush(stdout);

    std::ofstream transcript;
    if (!line.transcriptFile.empty()) {
        transcript.open(line.transcriptFile, std::ios::app);
        if (!transcript) {
            std::fprintf(stderr, "TovrikTestServer: cannot write %s\n", line.transcriptFile.c_str());
            return 1;
        }
    }
    // The number of entries already in the file; each pass writes just those behind it. This
    // relies on the server's transcript not being cleared while the program runs.
    size_t written = 0;
    // The transcript follows closely; the update script keeps its own pace.
    auto writeTranscript = [&] {
        if (!transcript.is_open())
            return;
        const std::vector<TranscriptEntry> entries = server.GetTranscript().Entries();
        for (; written < entries.size(); ++written) {
            const TranscriptEntry& e = entries[written];
            transcript << e.type << "/" << e.command << " " << e.body << "\n";
        }
        transcript.flush();
    };
    // The commands a test appends, read as whole lines; each answered in order.
    std::ifstream commands;
    std::ofstream answers;
    std::string partial;
    if (!line.commandFile.empty()) {
        // Creates the file when it is missing, as the reader below cannot open one that does not
        // exist. Append mode keeps commands a test has already put there.
        std::ofstream(line.commandFile, std::ios::app).flush();
        commands.open(line.commandFile);
        answers.open(line.commandFile + ".done", std::ios::app);
        if (!commands || !answers) {
            std::fprintf(stderr, "TovrikTestServer: cannot use %s\n", line.commandFile.c_str());
            return 1;
        }
    }
    std::unique_ptr<ScriptPacer> pacer;
    if (line.stepsPerSecond > 0)
        pacer = std::make_unique<ScriptPacer>(server, line.updates, line.stepsPerSecond, line.stepLogFile);
    auto runCommands = [&] {
        if (!commands.is_open())
            return;
        // The pass before ended at the end of the file, which leaves the stream failed. Without
        // this no command appended later would be read.
        commands.clear();
        char c;
        // A line may be only half written when it is read: "dr" waits in partial, and once "op"
        // and the line end arrive "drop" runs once.
        while (commands.get(c)) {
            if (c != '\n') {
                partial += c;
                continue;
            }
            // The pacer sees each line first; only a line it gives no answer for goes on to the
            // server's commands.
            const std::optional<std::string> paced = pacer ? pacer->Command(partial) : std::nullopt;
            answers << (paced ? *paced : RunServerCommand(server, partial)) << "\n";
            answers.flush();
            partial.clear();
        }
    };
    constexpr int kPollMs = 50;
    const timespec poll{0, kPollMs * 1000000L};
    int sinceStep = 0;
    size_t nextHostile = 0;
    for (;;) {
        // With no signal within 50 ms this returns -1, which matches none of the cases below, and
        // the pass goes on with the regular work.
        const int signal = sigtimedwait(&stopSignals, nullptr, &poll);
        if (signal == SIGINT || signal == SIGTERM)
            break;
        // Each signal uses up one kind; after the last one SIGUSR2 does nothing.
        if (signal == SIGUSR2 && nextHostile < line.hostile.size()) {
            const std::string& kind = line.hostile[nextHostile++];
            std::printf("TovrikTestServer sends %s: %s\n", kind.c_str(),
                        server.SendHostile(kind) ? "sent" : "unknown");
            std::fflush(stdout);
        }
        // Starting the count again gives the next regular step a full tick after this one.
        if (signal == SIGUSR1 && !line.updates.empty() && !pacer) {
            server.RunUpdateStep(line.updates);
            sinceStep = 0;
        }
        runCommands();
        writeTranscript();
        // Time is counted in passes, not read from a clock: a tick of 1000 ms is due on the 20th
        // pass. A signal ends its wait early, yet the pass counts in full.
        sinceStep += kPollMs;
        if (sinceStep >= line.tickMs) {
            sinceStep = 0;
            if (!line.updates.empty() && !pacer)
                server.RunUpdateStep(line.updates);
        }
    }
    // The pacer and the tunnel both work against the server, so they end before it does.
    pacer.reset();
    if (tunnel)
        tunnel->Stop();
    server.Stop();
    // Picks up messages that came in after the loop's last pass.
    writeTranscript();
    std::printf("TovrikTestServer stopped\n");
    return 0;
}
