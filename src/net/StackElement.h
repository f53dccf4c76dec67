#pragma once

#include "net/ConnectionId.h"
#include "net/StackCookies.h"
#include "util/NetworkStream.h"
#include "util/RefCounted.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// How outgoing messages go down a stack: the sender keeps its own reference.
using StreamPtr = KQRef_Ptr<NetworkStream>;

// Numbers the block of received bytes whose messages the current thread is handing up, for as
// long as it lives, so that the elements above may do what a block needs only once (0: none).
class ReceivedBlockScope {
public:
    ReceivedBlockScope();
    ~ReceivedBlockScope();
    ReceivedBlockScope(const ReceivedBlockScope&) = delete;
    ReceivedBlockScope& operator=(const ReceivedBlockScope&) = delete;

    static uint64_t Current() { return current_; }

private:
    // Unique in the process without a shared counter per block: the thread's own count under a
    // number each thread takes once.
    static uint64_t NextNumber();

    static inline thread_local uint64_t current_ = 0;
    const uint64_t outer_;
};

// One element of a protocol stack. Received data and notices travel up (towards the end point),
// outgoing data travels down (towards the transport). Every element owns the one above it, and
// the topmost owns the stack's cookie jar, so whoever keeps the bottom element owns the stack:
// deleting it tears the chain down from the bottom up and the jar last.
//
// Elements report by results, never by exceptions: a DataForward that returns false makes the
// transport close the connection, a DataBack that returns false means nothing was sent.
class StackElement {
public:
    static constexpr const char* kInvalidName = "INVALID_STACK_ELEMENT";
    // Write completion codes the transport raises.
    static constexpr int kWriteSucceeded = 0;
    static constexpr int kWriteFailed = 102;

    // The top of a stack: it owns the jar.
    explicit StackElement(std::unique_ptr<StackCookieJar> jar);
    // An element below `upper`, which it takes over and links back to itself.
    explicit StackElement(std::unique_ptr<StackElement> upper);
    virtual ~StackElement();
    StackElement(const StackElement&) = delete;
    StackElement& operator=(const StackElement&) = delete;

    virtual bool DataForward(std::unique_ptr<NetworkStream> stream, bool synch);
    virtual bool DataBack(StreamPtr stream, bool synch);
    virtual bool DataBack(std::unique_ptr<NetworkStream> stream, bool synch);
    virtual bool OnConnect(ConnectionId connectionId);
    virtual bool OnSessionFailed(ConnectionId connectionId);
    virtual bool OnDisconnect();
    virtual bool Start();
    virtual bool Destroy(int graceful);
    virtual void DataForwardAux(std::unique_ptr<NetworkStream> stream, bool synch);
    virtual void WriteCompleted(StreamPtr stream, int code);
    virtual void WriteCompletedStream(std::unique_ptr<NetworkStream> stream, int code);
    virtual std::string GetName();
    virtual bool IsValid();
    virtual int GetState();
    virtual int GetWriteBacklog(int32_t& bytes);
    virtual void SetName(const std::string& name);
    // Asked by the transport of the element above it before each read: where the read may put its
    // bytes, at most length of them. Null (the default) means the transport's own buffer and a
    // DataForward of what came; the element may lower length. An element that gives room takes
    // the n bytes read into it with ReceivedIntoRoom; false there means what DataForward's does.
    virtual uint8_t* ReceiveRoom(int32_t& length);
    virtual bool ReceivedIntoRoom(int32_t n, bool synch);

    // Advanced by every change of a stack's name anywhere in the process, so that an element may
    // keep a name it read and read it again only after a change.
    static uint64_t NameGeneration() { return nameGeneration_.load(std::memory_order_acquire); }
    static void NoteNameChange() { nameGeneration_.fetch_add(1, std::memory_order_acq_rel); }

    StackElement* GetFront() const { return front_.get(); }
    StackElement* GetBack() const { return back_; }
    StackCookieJar& GetCookieJar() const { return *jar_; }
    ConnectionId GetConnectionId() const { return connectionId_; }

protected:
    void SetConnectionId(ConnectionId connectionId) { connectionId_ = connectionId; }
    // A pointer-sized cookie of the stack, 0 when absent.
    uintptr_t GetCookieValue(const char* name) const;

private:
    static inline std::atomic<uint64_t> nameGeneration_{1};

    ConnectionId connectionId_;
    std::unique_ptr<StackElement> front_;
    StackElement* back_ = nullptr;
    std::unique_ptr<StackCookieJar> ownedJar_; // only at the top
    StackCookieJar* jar_;
};

} // namespace TheTovrik
