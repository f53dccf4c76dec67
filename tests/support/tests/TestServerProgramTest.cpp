/*
 * Checks the test server in two ways: the command line and update script parsers are called in
 * this process, while Program starts the built executable and reads its output through pipes. A
 * Program starts its child on construction; the test then reads lines or waits for the exit and
 * compares the exit code and text. Its destructor kills and reaps a child nobody waited for, so a
 * failed assertion leaves no server running. ListenersOf reads the kernel's socket tables to see
 * which addresses the port is really open on.
 */
#include "support/TestServerCommandLine.h"
#include "common/BoundedWait.h"
#include "../../common/BuildPaths.h"

#include <gtest/gtest.h>
#include <filesystem>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so that the child inherits the
// environment of the test.
extern char** environ;

namespace TheTovrik::testing {
namespace {

// An argument list and the exact error text the parser must give for it.
struct LineCase {
    std::vector<std::string> arguments;
    std::string error;
};

TEST(TestServerCommandLineTest, BadArgumentsAreNamed) {
    // Several values lie just outside their range, such as 65536 for a port and 0 for the receive
    // buffer. The bytes C4 B0 are UTF-8 for U+0130, a letter Windows-1252 doesn't have.
    const std::vector<LineCase> cases = {
        {{"--port", "x"}, "--port needs a number from 0 to 65535, not x"},
        {{"--port", "65536"}, "--port needs a number from 0 to 65535, not 65536"},
        {{"--port"}, "--port needs a value"},
        {{"--bogus", "1"}, "unknown argument --bogus"},
        {{"stray"}, "unknown argument stray"},
        {{"--tick-ms", "5"}, "--tick-ms needs milliseconds from 10 to 3600000, not 5"},
        {{"--heartbeat", "-1"}, "--heartbeat needs seconds from 0 to 3600, not -1"},
        {{"--receive-buffer", "0"}, "--receive-buffer needs bytes from 1 to 16777216, not 0"},
        {{"--password-file", "/nonexistent/tovrik"}, "cannot read the password file /nonexistent/tovrik"},
        {{"--user", ""}, "--user needs a name"},
        {{"--user", "\xC4\xB0pek"}, "--user needs a name of characters Windows-1252 has, not \xC4\xB0pek"},
        {{"--client-versions", "x:1.0"}, "--client-versions needs GUID:VERSION[,VERSION...], not x:1.0"},
        {{"--client-versions", "5C1E7B9A-3D42-4F6B-9A8E-2B7D4C0F1A63:"},
         "--client-versions needs GUID:VERSION[,VERSION...], not 5C1E7B9A-3D42-4F6B-9A8E-2B7D4C0F1A63:"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(ParseTestServerCommandLine(c.arguments, nullptr).error, c.error);
    }
}

TEST(TestServerCommandLineTest, ReadsEveryOption) {
    // The second parameter supplies the password, which none of these options sets. The user name
    // arrives as UTF-8, where C3 BC is one letter, and is kept as the single Windows-1252 byte FC.
    const TestServerCommandLine line =
        ParseTestServerCommandLine({"--port", "8200", "--user", "J\xC3\xBCrgen", "--compress", "--encrypt",
                                    "--heartbeat", "5", "--tick-ms", "250", "--screens", "/srv/screens",
                                    "--port-file", "/tmp/port", "--receive-buffer", "4096"},
                                   "from-environment");
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(line.server.port, 8200);
    EXPECT_EQ(line.server.user, "J\xFCrgen") << "as the logon carries it";
    EXPECT_EQ(line.server.password, "from-environment");
    EXPECT_TRUE(line.server.compress);
    EXPECT_TRUE(line.server.encrypt);
    EXPECT_EQ(line.server.heartbeatSeconds, 5);
    EXPECT_EQ(line.server.receiveBufferBytes, 4096);
    EXPECT_EQ(line.tickMs, 250);
    EXPECT_EQ(line.screenFolder, "/srv/screens");
    EXPECT_EQ(line.portFile, "/tmp/port");
    EXPECT_FALSE(line.help);
}

// The tunnel service: where its port goes, and the Basic login it wants, from the first line of a file.
TEST(TestServerCommandLineTest, TheTunnelTakesAPortFileAndALoginOfUserAndPassword) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tovrik-tunnel-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "login").string();
    const std::string bad = (folder / "nocolon").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(good) << "tunneller:open-sesame\nignored\n";
    std::ofstream(bad) << "tunneller\n";
    const TestServerCommandLine line = ParseTestServerCommandLine(
        {"--tunnel-port-file", "/tmp/tp", "--tunnel-credentials-file", good}, nullptr);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.tunnelPortFile, "/tmp/tp");
    EXPECT_EQ(line.tunnelCredentials, "tunneller:open-sesame");
    EXPECT_EQ(ParseTestServerCommandLine({"--tunnel-credentials-file", bad}, nullptr).error,
              "the tunnel credentials file needs USER:PASSWORD on its first line");
    EXPECT_EQ(ParseTestServerCommandLine({"--tunnel-credentials-file", (folder / "missing").string()}, nullptr).error,
              "cannot read the tunnel credentials file " + (folder / "missing").string());
    std::filesystem::remove_all(folder);
}

TEST(TestServerCommandLineTest, UpdateScriptsNameTheLineThatCannotBeRead) {
    std::vector<ScriptedServer::ScriptStep> steps;
    std::string error;
    // The comment and the blank line yield no step, so steps[1] comes from the fourth line of the
    // text.
    EXPECT_TRUE(ParseUpdateScript("# quotes\n42 10 0.125\n\n42 11 -1\n", steps, error));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].screenId, 42);
    EXPECT_EQ(steps[1].fieldId, 11);
    EXPECT_DOUBLE_EQ(steps[1].delta, -1.0);
    EXPECT_FALSE(ParseUpdateScript("42 10 0.125\n42 ten 1\n", steps, error));
    EXPECT_EQ(error, "update script line 2 is not \"screen field delta\"");
    // A fourth field is allowed only as a number of cells, as the grid test below shows, so a word
    // there fails the line.
    EXPECT_FALSE(ParseUpdateScript("42 10 1 extra\n", steps, error));
}

TEST(TestServerCommandLineTest, AGridLineNamesTheCellsEachStepChangesAndTheRowsTheyLieIn) {
    std::vector<ScriptedServer::ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(ParseUpdateScript("46 30 0.0625 100 40\n44 30 1 7\n", steps, error)) << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].grid.cells, 100);
    EXPECT_EQ(steps[0].grid.rows, 40);
    // The second line gives cells but no rows, which leaves rows at 0; an explicit 0 is refused
    // below.
    EXPECT_EQ(steps[1].grid.cells, 7);
    EXPECT_EQ(steps[1].grid.rows, 0);
    // In turn: no cells, no rows, a word too many, and too many cells. They all report the same
    // text as a malformed plain line.
    for (const char* bad : {"46 30 1 0\n", "46 30 1 10 0\n", "46 30 1 10 40 more\n", "46 30 1 100001\n"}) {
        steps.clear();
        EXPECT_FALSE(ParseUpdateScript(bad, steps, error)) << bad;
        EXPECT_EQ(error, "update script line 1 is not \"screen field delta\"") << bad;
    }
}

// The program with its standard output and error read through pipes.
class Program {
public:
    // Starts the child with its standard output and error on two pipes. If a pipe can't be made,
    // pid_ stays -1 and both streams stay null, which the reading methods treat as no output.
    explicit Program(const std::vector<std::string>& arguments) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The child has no use for the read ends, which belong to this process.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> all{TOVRIK_TEST_SERVER_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // posix_spawn wants a null-terminated array of char pointers. They point into the strings
        // of all, which therefore must be complete before this loop and outlive the call.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // On failure the value of pid_ is unspecified, so it is set back to -1 to keep the
        // destructor from signalling some other process.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // The write ends are closed here as well: while this process held a copy, reading to the
        // end of the output would block even after the child had exited.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = ::fdopen(out[0], "r");
        err_ = ::fdopen(err[0], "r");
    }
    ~Program() {
        // Once waited for, the process id may be given to another process, so only a child not yet
        // reaped is killed.
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_)
            std::fclose(out_);
        if (err_)
            std::fclose(err_);
    }

    // One line of standard output; empty at its end.
    std::string ReadLine() {
        char buffer[512];
        // fgets keeps the newline, so expected lines end in \n, and it splits a line longer than
        // 511 characters.
        return out_ && std::fgets(buffer, sizeof buffer, out_) ? std::string(buffer) : std::string();
    }
    // Reads until every write end is closed, so it blocks while the child runs and keeps its
    // output open.
    std::string ReadAll(FILE* file) {
        std::string text;
        char buffer[512];
        size_t n;
        while (file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        return text;
    }
    std::string Output() { return ReadAll(out_); }
    std::string Errors() { return ReadAll(err_); }
    int Wait() {
        int status = 0;
        WaitForChild(pid_, &status, "the test server");
        waited_ = true;
        // A child ended by a signal has no exit code and gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    FILE* out_ = nullptr;
    FILE* err_ = nullptr;
};

TEST(TestServerProgramTest, HelpSucceedsAndABadArgumentSaysWhatToDoAndFails) {
    Program help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    // The pipe keeps what was written after the child is gone, so reading after Wait works as long
    // as the text fits the pipe's buffer.
    EXPECT_EQ(help.Output(), kTestServerUsage);

    Program bad({"--port", "eighty"});
    EXPECT_NE(bad.Wait(), 0);
    EXPECT_EQ(bad.Errors(),
              std::string("TovrikTestServer: --port needs a number from 0 to 65535, not eighty\n") + kTestServerUsage);
    EXPECT_EQ(bad.Output(), "");
}

// Listening sockets of the port in /proc/net/tcp and /proc/net/tcp6, as "address:port" in the
// kernel's hexadecimal form.
std::vector<std::string> ListenersOf(unsigned port) {
    char wanted[8];
    // The tables print the port as four upper-case hex digits: 8080 becomes 1F90.
    std::snprintf(wanted, sizeof wanted, "%04X", port);
    std::vector<std::string> found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first row holds the column headings.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            // State 0A is a listening socket. The local column is address:port, so its last four
            // characters are the port.
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == wanted)
                found.push_back(local);
        }
    }
    return found;
}

TEST(TestServerProgramTest, ListensOnLoopbackOnlyAndStopsOnSigterm) {
    // Port 0 lets the system choose a free port, which the test learns from the first line of
    // output.
    Program server({"--port", "0"});
    const std::string line = server.ReadLine();
    const std::string prefix = "TovrikTestServer listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const unsigned port = static_cast<unsigned>(std::stoul(line.substr(prefix.size())));
    char loopback[16];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X", port);
    // The whole list is compared, so a further listener on another address, or in the IPv6 table,
    // fails the test.
    EXPECT_EQ(ListenersOf(port), std::vector<std::string>{loopback});

    ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
    // Exit code 0 shows that the program handled the signal; the default action would end it by
    // signal and give -1.
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(server.ReadLine(), "TovrikTestServer stopped\n");
}

} // namespace
} // namespace TheTovrik::testing
