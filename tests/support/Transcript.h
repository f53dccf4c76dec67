#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// One message the scripted server received, as tests assert on it.
struct TranscriptEntry {
    uint64_t connection = 0;
    int32_t type = 0;
    int32_t command = 0;
    // The transaction id as "GUID#number"; empty for messages without a transaction.
    std::string transaction;
    // The decoded body, e.g. "Create Image sid 42 version 1 flags 0x10008 name Quotes"; never a
    // password digest.
    std::string body;
};

// Every message the server received, in the order of arrival; shared by the server's dispatcher
// thread and the test.
class Transcript {
public:
    static constexpr std::chrono::seconds kDefaultWait{20};

    void Add(TranscriptEntry entry);
    std::vector<TranscriptEntry> Entries() const;
    size_t Size() const;
    // Entries of one type (and command, unless -1), in order.
    std::vector<TranscriptEntry> Of(int32_t type, int32_t command = -1) const;
    void Clear();

    // Waits until `count` entries match; false when the time ran out first.
    bool WaitFor(const std::function<bool(const TranscriptEntry&)>& match, size_t count,
                 std::chrono::milliseconds limit = kDefaultWait) const;
    bool WaitForMessages(int32_t type, int32_t command, size_t count,
                         std::chrono::milliseconds limit = kDefaultWait) const;

    // "type/command body" per entry, one per line: a readable order for test failures.
    std::string Describe() const;

private:
    size_t CountLocked(const std::function<bool(const TranscriptEntry&)>& match) const;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<TranscriptEntry> entries_;
};

} // namespace TheTovrik::testing
