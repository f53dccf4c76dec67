/*
 * Runs the configured compression command over one log archive on a worker that deletes itself,
 * and removes the archive once the command has exited with 0. Launch counts the thread and starts
 * it; Run does the work through Compress, destroys the object and takes the count back. The count
 * lives at file scope under its own lock, so WaitUntilIdle can follow threads whose objects nobody
 * holds.
 */
#include "util/ThreadCompress.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/StandardStreams.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace TheTovrik {

namespace {

std::mutex runningLock;
std::condition_variable runningChanged;
int runningCount = 0;

void ChangeRunning(int delta) {
    std::lock_guard guard(runningLock);
    runningCount += delta;
    runningChanged.notify_all();
}

template <class... Args> void Print(const char* format, Args... args) {
    char text[1024];
    const int size = std::snprintf(text, sizeof text, format, args...);
    // snprintf returns the length the full text would have had, so a 2000-character message is cut
    // to the 1023 characters that fit; a negative result prints nothing.
    if (size > 0)
        platform::WriteStandardOutput(
            std::string_view(text, std::min(static_cast<size_t>(size), sizeof text - 1)));
}

// The command comes from the machine's settings only: a user must not choose what runs here.
std::string ReadCompressCommand() {
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    platform::RegKey key = 0;
    if (store.OpenKey(platform::kHKeyLocalMachine, ThreadCompress::kCommandKey, platform::RegAccess::Read,
                      key) != platform::RegStatus::Success)
        return {};
    platform::SettingsValue value;
    const long status = store.QueryValue(key, ThreadCompress::kCommandValue, value);
    store.CloseKey(key);
    if (status != platform::RegStatus::Success ||
        (value.type != platform::RegType::Sz && value.type != platform::RegType::ExpandSz))
        return {};
    // Cuts at the first NUL, so data stored with a terminator gives the bare command; without one,
    // find returns npos and the whole value is kept.
    return value.data.substr(0, value.data.find('\0'));
}

} // namespace

// The base is initialised before archive_, so it still sees the text that is then moved away.
ThreadCompress::ThreadCompress(std::string archive) : ThreadBase(archive), archive_(std::move(archive)) {
    // It waits for the command without running thread tasks; the watchdog would take that for a hang.
    SetHangTimeout(kNotWatched);
}

void ThreadCompress::Launch(const std::string& archive) {
    // Counted before the thread exists: a fast thread could otherwise lower the count first, and
    // WaitUntilIdle could report idle in between.
    ChangeRunning(1);
    auto* thread = new ThreadCompress(archive);
    if (!thread->Start()) {
        delete thread;
        ChangeRunning(-1);
    }
}

bool ThreadCompress::WaitUntilIdle(int64_t timeoutMs) {
    std::unique_lock guard(runningLock);
    return runningChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                   [] { return runningCount == 0; });
}

void ThreadCompress::Run() {
    Compress(archive_);
    // Nothing after this may touch a member. The count drops last, so that WaitUntilIdle does not
    // return before the destructor has finished.
    delete this;
    ChangeRunning(-1);
}

void ThreadCompress::Compress(const std::string& archive) {
    const std::string command = ReadCompressCommand();
    if (command.empty()) {
        platform::WriteStandardOutput(
            "Reg<Software\\TheTOVRIK\\Global\\CompressCmd> not set, NO COMPRESSION logfile\n");
        return;
    }
    // Shown in messages only: the command gets its arguments as separate words, never through a shell.
    const std::string commandLine = command + " -r " + archive;
    const std::string folder = platform::StateFolder();
    platform::MakeFolders(folder, 0700);
    const platform::ChildResult result =
        platform::RunChildProcess({command, "-r", archive}, folder + "/" + kOutputName);
    if (result.startError != 0) {
        Print(" CreateProcess %s fail, err = %d\n", commandLine.c_str(), result.startError);
        return;
    }
    if (result.exitStatus != 0) {
        Print(" %s ended with status %d, archive kept\n", commandLine.c_str(), result.exitStatus);
        return;
    }
    if (::unlink(archive.c_str()) != 0)
        Print(" DeletFile %s failed, err = %d\n", archive.c_str(), errno);
}

} // namespace TheTovrik
