#pragma once

#include "net/ProtocolListener.h"
#include "util/ErrorStatus.h"
#include "util/EventQueue.h"
#include "util/Locks.h"
#include "util/ThreadBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class MessageObject;
class StackElement;

// A listener: its accept thread takes one connection at a time and posts it to the listener
// queue, whose thread has the owning endpoint build a stack on it. The next connection is
// accepted only after the previous one was dealt with, so every accepted stack is built, and its
// I/O completes, on the queue thread.
//
// Neither thread runs before Start, which the owner calls on the finished object; a subclass is
// final and calls StopThreads first in its destructor, since both threads call its overrides.
// StopAccepting and StopThreads may be called more than once.
class ProtocolServer : public EventQueue<ProtocolListener*>, public virtual ErrorStatus {
public:
    static constexpr int64_t kAcceptWaitMs = 50000;
    static constexpr int64_t kStopWaitMs = 60000;

    // The endpoint that listens (BasicServer), as its listener sees it.
    class Owner {
    public:
        // Names the listener's threads.
        virtual std::string GetName() = 0;
        // Hears that accepting ended; false when the message was not taken.
        virtual bool PostToDispatcher(MessageObject* message) = 0;
        // Builds a stack on an accepted handle; null when none was built.
        virtual StackElement* CreateConnection(intptr_t handle, ProtocolServer* listener) = 0;

    protected:
        ~Owner() = default;
    };

    ProtocolServer(Owner& owner, int32_t maxConnections);
    ~ProtocolServer() override;

    // Names the calling thread after the owner's URL and starts the queue and the accept thread.
    virtual bool Start();
    bool IsFull(int32_t count) const { return maxConnections_ != 0 && count >= maxConnections_; }
    int32_t GetMaxConnections() const { return maxConnections_; }

    // Blocks until a client connects; its handle, or 0 with the reason in errno (0 when the
    // listener was stopped).
    virtual intptr_t AcceptIt() = 0;
    // Closes an accepted handle that gets no stack.
    virtual void CloseConnection(intptr_t handle) = 0;

    // Ends the accept thread for good; the queue goes on running what it was given.
    virtual void StopAccepting();

protected:
    // Ends the accept thread, then the queue; what is still queued is disposed of.
    void StopThreads();
    bool Process(ProtocolListener* item) override;
    bool CreateClient(ProtocolListener* item);

private:
    class AcceptConnectionThread : public ThreadBase {
    public:
        explicit AcceptConnectionThread(ProtocolServer& server) : ThreadBase("", kNoCom), server_(server) {}
        ~AcceptConnectionThread() override { StopBeforeDestruction(kStopWaitMs); }

    protected:
        void Run() override { server_.AcceptLoop(*GetShutdownEvent()); }

    private:
        ProtocolServer& server_;
    };

    void AcceptLoop(platform::WaitableEvent& threadShutdown);
    void AcceptEnded(uint32_t code);

    Owner& owner_;
    const int32_t maxConnections_;
    std::unique_ptr<AcceptConnectionThread> acceptThread_;
    KQAutoEvent m_AcceptEvent{true};
};

} // namespace TheTovrik
