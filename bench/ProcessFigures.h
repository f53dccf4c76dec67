#pragma once

// What the benches that start the real program and a plain toolkit program as processes of their
// own read of them: memory, CPU time, the moments they report, medians and percentiles.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

inline double Microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The value below which the share of the values lies (0.5 the median, 0.99 the 99th percentile).
inline double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// Resident memory of a process in kB; 0 when unknown.
inline double ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

// CPU time (user and system) in microseconds of a process, or of one of its threads when tid is
// given (the main thread's id is the process's); 0 when unknown.
inline double CpuMicroseconds(pid_t pid, pid_t tid = 0) {
    const std::string path = "/proc/" + std::to_string(pid) + (tid ? "/task/" + std::to_string(tid) : "") + "/stat";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stod(field);
    return ticks * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time a thread of a process ran, in microseconds, from the scheduler's nanosecond count: the
// ticks CpuMicroseconds counts are 10 ms, more than a click costs; CpuMicroseconds where the
// kernel keeps no such count.
inline double ThreadRunMicroseconds(pid_t pid, pid_t tid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
    double nanoseconds = 0;
    if (!(in >> nanoseconds) || nanoseconds <= 0)
        return CpuMicroseconds(pid, tid);
    return nanoseconds / 1000;
}

// A moment another process reported as nanoseconds of the monotonic clock (steady_clock is that
// clock); empty when the text is not one.
inline std::optional<Clock::time_point> ReportedTime(const std::string& text) {
    char* end = nullptr;
    const long long nanoseconds = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || nanoseconds <= 0)
        return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

// Polls every millisecond until the condition holds; false at the limit.
template <class Done> bool Poll(Done done, Clock::duration limit = std::chrono::seconds(30)) {
    const Clock::time_point end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace TheTovrik::bench
