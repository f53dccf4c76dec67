/*
 * Turns the test server's command-line words into one filled options structure, and update script
 * text into a list of steps. The words are walked once from left to right, an option that is no
 * plain switch taking the word after it as its value. The walk ends at the first problem, whose
 * text is left in the result for the caller to print. The files with the password, the tunnel
 * credentials and the update script are read during the walk, while the paths of output files are
 * just stored. Number checks and file reading go through two small helpers.
 */
#include "support/TestServerCommandLine.h"

#include "platform/Guid.h"
#include "platform/gui/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace TheTovrik::testing {

namespace {

// The whole text has to be the number: from_chars skips no leading blanks, and ptr == end turns
// away trailing characters, so "80x" and an empty text both fail. A number outside the range is
// still stored, so value counts only when the result is true.
bool ToInt(const std::string& text, long min, long max, long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= min && value <= max;
}

// A file that opens but is empty gives true and an empty text; text is left alone when the file
// cannot be opened.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

} // namespace

// Steps are appended in line order, and those of the lines before a bad one stay in steps when
// this returns false.
bool ParseUpdateScript(const std::string& text, std::vector<ScriptedServer::ScriptStep>& steps,
                       std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in the error is the line's place
        // in the file.
        ++number;
        std::istringstream words(line);
        std::string screen, field, delta, cells, rows, rest;
        if (!(words >> screen) || screen[0] == '#')
            continue;
        long screenId = 0, fieldId = 0, cellCount = 0, rowCount = 0;
        double value = 0;
        // True only when there is a fourth word. "42 7 0.5" leaves cells empty and ends up with 0
        // cells and 0 rows; "42 7 0.5 10 3" gives 10 cells and 3 rows.
        const bool gridLine = static_cast<bool>(words >> field >> delta >> cells);
        // The optional rows word is read inside this condition, so it must stay ahead of the check
        // of rows further down. A sixth word fails the line.
        const bool read = !field.empty() && !delta.empty() && !(gridLine && (words >> rows) && (words >> rest)) &&
                          ToInt(screen, 1, 0x7FFFFFFF, screenId) && ToInt(field, 0, 0x7FFFFFFF, fieldId) &&
                          (!gridLine || ToInt(cells, 1, kMaxGridCellsPerStep, cellCount)) &&
                          (rows.empty() || ToInt(rows, 1, 0x7FFFFFFF, rowCount));
        const char* end = delta.data() + delta.size();
        // delta is not empty once read is true, so a word that is no number leaves ptr at its
        // start, and "0.5x" stops at the x; both fall short of end.
        if (!read || std::from_chars(delta.data(), end, value).ptr != end) {
            error = "update script line " + std::to_string(number) + " is not \"screen field delta\"";
            return false;
        }
        steps.push_back({static_cast<int32_t>(screenId), static_cast<int32_t>(fieldId), value,
                         GridCellSteps{static_cast<int>(cellCount), rowCount}});
    }
    return true;
}

TestServerCommandLine ParseTestServerCommandLine(const std::vector<std::string>& arguments,
                                                 const char* password) {
    TestServerCommandLine line;
    // Set before the options are read, so a --password-file replaces the environment's password.
    // With null the default of the options stays.
    if (password)
        line.server.password = password;
    for (size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        const std::string& option = arguments[i];
        // Any other option takes the next word whatever it looks like: "--port --help" tries
        // "--help" as the port and fails.
        const bool flag = option == "--help" || option == "--compress" || option == "--encrypt";
        if (!flag && i + 1 >= arguments.size()) {
            line.error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown argument " + option;
            break;
        }
        const std::string value = flag ? std::string() : arguments[i + 1];
        // Steps over the value, so that the loop's own step lands on the next option.
        if (!flag)
            ++i;
        long number = 0;
        std::string text;
        if (option == "--help") {
            line.help = true;
        } else if (option == "--compress") {
            line.server.compress = true;
        } else if (option == "--encrypt") {
            line.server.encrypt = true;
        } else if (option == "--port") {
            if (ToInt(value, 0, 65535, number))
                line.server.port = static_cast<uint16_t>(number);
            else
                line.error = "--port needs a number from 0 to 65535, not " + value;
        } else if (option == "--port-file") {
            line.portFile = value;
        } else if (option == "--commands") {
            line.commandFile = value;
        } else if (option == "--client-versions") {
            const size_t colon = value.find(':');
            platform::GUID guid;
            // The colon is looked for first because the last test adds 1 to its position. That
            // test turns away a GUID with nothing behind the colon.
            if (colon == std::string::npos || !platform::UuidFromString(value.substr(0, colon), guid) ||
                colon + 1 == value.size()) {
                line.error = "--client-versions needs GUID:VERSION[,VERSION...], not " + value;
                return line;
            }
            std::vector<std::string> versions;
            std::string rest = value.substr(colon + 1);
            // The end of the text counts as a last comma. For "A,B" at runs 0, 2, 4 and stops past
            // size 3, giving "A" and "B"; "A," gives "A" and an empty version.
            for (size_t at = 0; at <= rest.size();) {
                const size_t comma = std::min(rest.find(',', at), rest.size());
                versions.push_back(rest.substr(at, comma - at));
                at = comma + 1;
            }
            line.clientVersions.emplace_back(GuidString(guid), std::move(versions));
        } else if (option == "--tunnel-port-file") {
            line.tunnelPortFile = value;
        } else if (option == "--tunnel-credentials-file") {
            // When the file cannot be read text stays empty, and the steps below run on it
            // harmlessly; the test of line.error keeps the read error from being replaced by the
            // one about USER:PASSWORD.
            if (!ReadFile(value, text))
                line.error = "cannot read the tunnel credentials file " + value;
            line.tunnelCredentials = text.substr(0, text.find_first_of("\r\n"));
            if (line.error.empty() && line.tunnelCredentials.find(':') == std::string::npos)
                line.error = "the tunnel credentials file needs USER:PASSWORD on its first line";
        } else if (option == "--transcript") {
            line.transcriptFile = value;
        } else if (option == "--screens") {
            line.screenFolder = value;
        } else if (option == "--user") {
            // Given as the command line has it, in UTF-8; the logon carries it in Windows-1252.
            line.server.user = platform::Utf8ToCp1252(value);
            // The name is converted back and compared with what was typed, so a name that does not
            // survive the round trip is refused rather than logged on with altered.
            if (value.empty())
                line.error = "--user needs a name";
            else if (platform::Cp1252ToUtf8(line.server.user) != value)
                line.error = "--user needs a name of characters Windows-1252 has, not " + value;
        } else if (option == "--password-file") {
            if (!ReadFile(value, text))
                line.error = "cannot read the password file " + value;
            // Cut at the first line end of either kind, so a file with "\r\n" line ends works too.
            // Blanks in the line stay part of the password.
            line.server.password = text.substr(0, text.find_first_of("\r\n"));
        } else if (option == "--heartbeat") {
            if (ToInt(value, 0, 3600, number))
                line.server.heartbeatSeconds = static_cast<int32_t>(number);
            else
                line.error = "--heartbeat needs seconds from 0 to 3600, not " + value;
        } else if (option == "--receive-buffer") {
            if (ToInt(value, 1, 1 << 24, number))
                line.server.receiveBufferBytes = static_cast<int32_t>(number);
            else
                line.error = "--receive-buffer needs bytes from 1 to 16777216, not " + value;
        } else if (option == "--tick-ms") {
            if (ToInt(value, 10, 3600000, number))
                line.tickMs = static_cast<int>(number);
            else
                line.error = "--tick-ms needs milliseconds from 10 to 3600000, not " + value;
        } else if (option == "--hostile") {
            // Split at the commas as the client versions are. The kinds are not checked here; an
            // unknown one shows up only when it is sent.
            for (size_t start = 0; start <= value.size();) {
                const size_t comma = std::min(value.find(',', start), value.size());
                line.hostile.push_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (option == "--steps-per-second") {
            if (ToInt(value, 1, kMaxStepsPerSecond, number))
                line.stepsPerSecond = static_cast<int>(number);
            else
                line.error = "--steps-per-second needs a number from 1 to " + std::to_string(kMaxStepsPerSecond) +
                             ", not " + value;
        } else if (option == "--step-log") {
            line.stepLogFile = value;
        } else if (option == "--updates") {
            // ParseUpdateScript writes its message straight into line.error, which ends the loop,
            // so its result is not needed.
            if (!ReadFile(value, text))
                line.error = "cannot read the update script " + value;
            else
                ParseUpdateScript(text, line.updates, line.error);
        } else {
            line.error = "unknown argument " + option;
        }
    }
    return line;
}

} // namespace TheTovrik::testing
