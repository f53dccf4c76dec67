/*
 * Reads the program's path, its command line and the machine's name, and looks up the program path
 * of other processes. The process's own names are filled at first use by function-local statics,
 * which the language initialises once even when threads race.
 */
#include "platform/ProcessIdentity.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

std::string ReadLink(const std::string& link) {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length; failure gives
    // an empty one.
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string ReadCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Each argument ends in a null byte: "a\0b\0" first loses its last null, then becomes "a b".
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char& c : text) {
        if (c == '\0')
            c = ' ';
    }
    return text;
}

std::string ReadComputerName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte stays zero, so even a cut name is terminated.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

// The process's names are never destroyed: a thread still logging while the process exits reads
// them after the static destructors have run.
const std::string& ExecutablePath() {
    static const std::string& path = *new std::string(ReadLink("/proc/self/exe"));
    return path;
}

const std::string& CommandLineText() {
    static const std::string& text = *new std::string(ReadCommandLine());
    return text;
}

const std::string& ComputerName() {
    static const std::string& name = *new std::string(ReadComputerName());
    return name;
}

bool ProcessExecutablePath(unsigned processId, std::string& path) {
    path = ReadLink("/proc/" + std::to_string(processId) + "/exe");
    return !path.empty();
}

} // namespace TheTovrik::platform
