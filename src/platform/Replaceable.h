#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace TheTovrik::platform {

// A process-wide object a test may replace (a clock) while worker threads read it at any moment.
// The replaced one is destroyed by its owner as soon as the replacement returns, so Install
// returns only once no thread is still inside a call on it. The default, which is never
// destroyed, is read without counting: the program, which installs nothing, pays nothing.
template <class T> class Replaceable {
public:
    explicit Replaceable(const T& fallback) : fallback_(fallback) {}

    // Calls read with the object in use.
    template <class F> auto Read(F read) const {
        if (!installed_.load(std::memory_order_acquire))
            return read(fallback_);
        readers_.fetch_add(1, std::memory_order_seq_cst);
        const T* installed = installed_.load(std::memory_order_seq_cst);
        auto value = read(installed ? *installed : fallback_);
        readers_.fetch_sub(1, std::memory_order_release);
        return value;
    }

    // Calls a reading member of the object in use.
    template <class R> R Call(R (T::*get)() const) const {
        return Read([get](const T& object) { return (object.*get)(); });
    }

    // nullptr restores the default.
    void Install(const T* object) {
        std::lock_guard guard(installing_);
        installed_.store(object == &fallback_ ? nullptr : object, std::memory_order_seq_cst);
        const auto limit = std::chrono::steady_clock::now() + kReadersDrainLimit;
        while (readers_.load(std::memory_order_seq_cst) != 0) {
            if (std::chrono::steady_clock::now() > limit) {
                // Going on would let the caller destroy what is still being read.
                std::fputs("Replaceable: a reader of the replaced object did not finish; ending\n", stderr);
                std::abort();
            }
            std::this_thread::yield();
        }
    }

    // What Install was last given; nullptr for the default.
    const T* Installed() const { return installed_.load(std::memory_order_acquire); }

private:
    // A reader is inside one call; far longer than this means a reader that cannot go on.
    static constexpr std::chrono::seconds kReadersDrainLimit{10};

    const T& fallback_;
    std::atomic<const T*> installed_{nullptr};
    mutable std::atomic<int> readers_{0};
    std::mutex installing_;
};

} // namespace TheTovrik::platform
