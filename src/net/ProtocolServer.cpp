/*
 * Turns accepted connections into stacks, with two threads taking turns. The accept thread waits
 * for m_AcceptEvent, blocks in AcceptIt and posts the new handle as an item; the queue thread asks
 * the owner to build a stack on it and sets the event again. When accepting ends, the owner is
 * sent a kAcceptEnd message that carries the error code, or 0 after a requested stop.
 */
#include "net/ProtocolServer.h"

#include "net/LowLevelProtocolMsg.h"
#include "net/MessageTypes.h"
#include "platform/Process.h"
#include "util/Logger.h"
#include "util/OS.h"
#include "util/TimedWait.h"

#include <cerrno>

namespace TheTovrik {

namespace {

const char* const kStars = "NET: ****************************************************************";

} // namespace

ProtocolServer::ProtocolServer(Owner& owner, int32_t maxConnections)
    : EventQueue<ProtocolListener*>(0, kNoCom), owner_(owner), maxConnections_(maxConnections),
      acceptThread_(std::make_unique<AcceptConnectionThread>(*this)) {}

ProtocolServer::~ProtocolServer() {
    StopThreads();
}

void ProtocolServer::StopThreads() {
    // The accept thread must be gone before the queue shuts down, since it posts to that queue.
    StopAccepting();
    // Items left queued close their handles when the queue frees them.
    Shutdown(false, kDefaultShutdownMs);
}

void ProtocolServer::StopAccepting() {
    if (acceptThread_)
        acceptThread_->Stop(kStopWaitMs);
}

// When the queue does not start, the accept thread is not started either and the result is false.
bool ProtocolServer::Start() {
    SetThreadNameById(owner_.GetName(), platform::CurrentThreadId());
    // The queue first: the accept thread posts to it.
    return ThreadBase::Start() && acceptThread_->Start();
}

void ProtocolServer::AcceptLoop(platform::WaitableEvent& threadShutdown) {
    // The order gives the results their meaning: WaitObject0 is the turn to accept, WaitObject0 +
    // 1 the thread's shutdown.
    platform::WaitableEvent* events[] = {m_AcceptEvent.GetHandle(), &threadShutdown};
    while (IsRunning()) {
        const platform::WaitResult r = TimedWaitForMultipleObjects(events, kAcceptWaitMs, true);
        if (r == platform::WaitObject0 + 1)
            break;
        if (r != platform::WaitObject0) {
            KQ_LOG(LogId::MessagingTrace, "NET: m_AcceptEvent WAIT TIMED OUT< READER IS HUNG, EXITING");
            throw -1;
        }
        KQ_LOG(LogId::MessagingTrace,
               "NET: ProtoSrvr:" + std::to_string(reinterpret_cast<uintptr_t>(this)) + " Calling AcceptIt");
        const intptr_t handle = AcceptIt();
        if (handle == 0) {
            // errno is read before another call can overwrite it. Returning, rather than breaking
            // out of the loop, keeps the AcceptEnded(0) below from sending a second message.
            AcceptEnded(static_cast<uint32_t>(errno));
            return;
        }
        auto item = std::make_unique<ProtocolListener>(handle);
        if (Post(item.get(), false)) {
            // The queue owns the item once Post has succeeded and its thread may already be done
            // with it, so the pointer is only let go here, not used.
            item.release();
            KQ_LOG(LogId::MessagingTrace, "NET: New Connection Successfully Added to Listener Queue");
            continue;
        }
        KQ_LOG(LogId::MessagingTrace, kStars);
        KQ_LOG(LogId::MessagingTrace, kStars);
        KQ_LOG(LogId::MessagingTrace,
               "NET: *****ERROR**** FAILED to Add New Connection to Listener Queue***");
        KQ_LOG(LogId::MessagingTrace, kStars);
        KQ_LOG(LogId::MessagingTrace, kStars);
        // Taking the handle leaves 0 in the item, so its destructor does not close the same
        // descriptor a second time.
        CloseConnection(item->TakeHandle());
    }
    // Stopped while it was not in accept (a stack still being built, say): the owner learns all
    // the same that accepting ended and that nothing is to be restarted.
    AcceptEnded(0);
}

void ProtocolServer::AcceptEnded(uint32_t code) {
    if (code != 0)
        KQ_LOG(LogId::MessagingTrace, "NET: AcceptIt Returned Error Code: " + std::to_string(code) +
                                          " AcceptConnectionThread Exiting");
    auto message = std::make_unique<LowLevelProtocolMsg>(MessageType::kAcceptEnd, ConnectionId());
    message->WriteU32(code);
    if (owner_.PostToDispatcher(message.get())) {
        message.release();
        KQ_LOG(LogId::MessagingTrace, "NET: AcceptEnd Message SUCCESSFULLY Posted to Basic Server");
    } else {
        KQ_LOG(LogId::MessagingTrace, "NET: Failed to Post AcceptEnd Message to Basic Connection");
    }
    SetRunning(false);
    m_AcceptEvent.Set();
}

bool ProtocolServer::Process(ProtocolListener* item) {
    return CreateClient(item);
}

bool ProtocolServer::CreateClient(ProtocolListener* item) {
    // Kept in a local because TakeHandle resets the item to 0 while both log lines still need the
    // number.
    const intptr_t handle = item->GetHandle();
    // The stack owns the handle from here on, also when it fails to start.
    if (owner_.CreateConnection(handle, this)) {
        item->TakeHandle();
        KQ_LOG(LogId::MessagingTrace,
               "NET: ProtocolServer CreateClient SUCCEEDED for " + std::to_string(handle));
    } else {
        KQ_LOG(LogId::MessagingTrace, "NET: ProtocolServer CreateClient **FAILED** Closing Connection for " +
                                          std::to_string(handle));
        CloseConnection(item->TakeHandle());
    }
    // Set after success and failure alike: without it the accept thread would wait out
    // kAcceptWaitMs instead of taking the next connection.
    m_AcceptEvent.Set();
    return false;
}

} // namespace TheTovrik
