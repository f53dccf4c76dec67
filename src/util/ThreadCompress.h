#pragma once

#include "util/ThreadBase.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// Compresses one log archive with the machine's compression command, on a short-lived thread
// of its own that nobody holds: the object deletes itself when the command has ended.
class ThreadCompress : public ThreadBase {
public:
    static constexpr const char* kCommandKey = "Software\\TheTOVRIK\\Global";
    static constexpr const char* kCommandValue = "CompressCmd";
    // Receives the command's standard output, in the state folder.
    static constexpr const char* kOutputName = "compress.out";

    static void Launch(const std::string& archive);
    // Waits until no compression thread is left; false on time-out.
    static bool WaitUntilIdle(int64_t timeoutMs);

    // Runs the command on the archive and deletes the archive when the command succeeded.
    static void Compress(const std::string& archive);

protected:
    void Run() override;

private:
    explicit ThreadCompress(std::string archive);

    const std::string archive_;
};

} // namespace TheTovrik
