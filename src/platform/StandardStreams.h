#pragma once

#include <string_view>

namespace TheTovrik::platform {

// Writes straight to the process's standard output descriptor, unbuffered: the channel of last
// resort for failures of the logging machinery, which must never report into the log itself.
void WriteStandardOutput(std::string_view text);

// Turns the process's standard error into a pipe whose read end the caller consumes, and puts
// the original standard error back later.
class StderrCapture {
public:
    enum class Result { Redirected, PipeFailed, DuplicateFailed };

    StderrCapture() = default;
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Flushes and saves standard error, then makes a new pipe's write end its descriptor.
    Result Redirect();
    // The pipe's read end; the caller takes it over (and closes it).
    int TakeReadEnd();
    // Flushes and puts the saved standard error back, which closes the pipe's write end. False
    // when the saved descriptor could not be duplicated back.
    bool Restore();
    bool IsRedirected() const { return savedStderr_ >= 0; }

private:
    int savedStderr_ = -1;
    int readEnd_ = -1;
};

} // namespace TheTovrik::platform
