#pragma once

#include "platform/Overlapped.h"

#include <cstdint>

namespace TheTovrik {

// One overlapped read or write of a transport. The completion routine finds the operation from
// its overlapped block, stores the outcome and calls Completion, on the thread that started it.
class AsynchOpBase : public platform::Overlapped {
public:
    enum Kind : int32_t { Read = 1, Write = 2 };

    explicit AsynchOpBase(Kind kind) : kind_(kind) {}
    virtual ~AsynchOpBase() = default;
    AsynchOpBase(const AsynchOpBase&) = delete;
    AsynchOpBase& operator=(const AsynchOpBase&) = delete;

    virtual void Completion() = 0;

    // The routine given to every overlapped read and write of a transport.
    static void CompletionRoutine(int error, size_t transferred, platform::Overlapped* block);

    uint32_t GetErrorCode() const { return errorCode_; }
    uint32_t GetBytesTransferred() const { return bytesTransferred_; }
    Kind GetKind() const { return kind_; }

private:
    uint32_t errorCode_ = 0;
    uint32_t bytesTransferred_ = 0;
    const Kind kind_;
};

} // namespace TheTovrik
