/*
 * Passes the outcome of a finished overlapped read or write to the operation whose block it was.
 */
#include "net/AsynchOpBase.h"

namespace TheTovrik {

void AsynchOpBase::CompletionRoutine(int error, size_t transferred, platform::Overlapped* block) {
    auto* op = static_cast<AsynchOpBase*>(block);
    op->errorCode_ = static_cast<uint32_t>(error);
    op->bytesTransferred_ = static_cast<uint32_t>(transferred);
    op->Completion();
}

} // namespace TheTovrik
