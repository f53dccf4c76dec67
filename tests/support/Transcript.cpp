/*
 * Keeps the received messages in one list behind a mutex, so that one thread can add while another
 * looks or waits. Readers get copies, which stay valid while more messages arrive. Each addition
 * wakes the waiting threads, which count the matches in the whole list again.
 */
#include "support/Transcript.h"

#include <algorithm>

namespace TheTovrik::testing {

void Transcript::Add(TranscriptEntry entry) {
    {
        std::lock_guard guard(lock_);
        entries_.push_back(std::move(entry));
    }
    // Sent after the lock is let go, so a woken thread does not run straight into it.
    changed_.notify_all();
}

std::vector<TranscriptEntry> Transcript::Entries() const {
    std::lock_guard guard(lock_);
    return entries_;
}

size_t Transcript::Size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

std::vector<TranscriptEntry> Transcript::Of(int32_t type, int32_t command) const {
    std::lock_guard guard(lock_);
    std::vector<TranscriptEntry> found;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(found), [&](const TranscriptEntry& e) {
        return e.type == type && (command == -1 || e.command == command);
    });
    return found;
}

void Transcript::Clear() {
    std::lock_guard guard(lock_);
    entries_.clear();
}

// The caller must hold lock_; it is not taken here.
size_t Transcript::CountLocked(const std::function<bool(const TranscriptEntry&)>& match) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), match));
}

bool Transcript::WaitFor(const std::function<bool(const TranscriptEntry&)>& match, size_t count,
                         std::chrono::milliseconds limit) const {
    std::unique_lock guard(lock_);
    // The count is taken before the first wait too, so entries already there are enough. match
    // runs with the lock held and must not call back into this object.
    return changed_.wait_for(guard, limit, [&] { return CountLocked(match) >= count; });
}

bool Transcript::WaitForMessages(int32_t type, int32_t command, size_t count,
                                 std::chrono::milliseconds limit) const {
    return WaitFor(
        [&](const TranscriptEntry& e) { return e.type == type && (command == -1 || e.command == command); },
        count, limit);
}

std::string Transcript::Describe() const {
    std::lock_guard guard(lock_);
    std::string text;
    for (const auto& e : entries_)
        text += std::to_string(e.type) + "/" + std::to_string(e.command) + " " + e.body + "\n";
    return text;
}

} // namespace TheTovrik::testing
