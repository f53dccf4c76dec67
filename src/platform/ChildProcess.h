#pragma once

#include "platform/ProcessHandle.h"

#include <string>
#include <vector>

namespace TheTovrik::platform {

struct ChildResult {
    // 0 when the program was started; otherwise the errno of the failure.
    int startError = 0;
    // The exit status of a program that exited; -1 when a signal ended it.
    int exitStatus = -1;
};

// Starts arguments[0] (a path; no search, no shell) with the given argument vector, standard
// input and standard error on /dev/null and standard output into outputPath, created or emptied (or /dev/null
// when that cannot be opened), and waits for it to end.
ChildResult RunChildProcess(const std::vector<std::string>& arguments, const std::string& outputPath);

// Starts arguments[0] (a path; no search, no shell) with the given argument vector and the
// caller's environment and current directory, in a session of its own, its standard streams on
// /dev/null and no other descriptor of ours open, and returns without waiting. On failure the
// handle is empty and error holds the errno.
ProcessHandle StartChildProcess(const std::vector<std::string>& arguments, int& error);

} // namespace TheTovrik::platform
