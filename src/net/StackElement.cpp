/*
 * Relays calls one element onward: received data and notices through front_ towards the end point;
 * outgoing data, Start, Destroy and the state queries through back_ towards the transport. A
 * derived element steps in by overriding a call and lets it continue by calling the base version.
 * Where the chain ends, the base answers for the missing neighbour, so an end point that left
 * DataForward to it would return false and have its connection closed.
 */
#include "net/StackElement.h"

#include "net/TransportState.h"

#include <utility>

namespace TheTovrik {

ReceivedBlockScope::ReceivedBlockScope() : outer_(current_) {
    current_ = NextNumber();
}

// Thread numbers start at 1 and sit above the 40 count bits, so even a count that wraps to 0 does
// not give 0, the mark for no block, while the thread number fits the upper 24 bits. The first
// block of thread 1 gets 2^40 + 1.
uint64_t ReceivedBlockScope::NextNumber() {
    static constexpr int kCountBits = 40;
    static std::atomic<uint64_t> threads{0};
    thread_local const uint64_t thread = threads.fetch_add(1, std::memory_order_relaxed) + 1;
    thread_local uint64_t count = 0;
    count = (count + 1) & ((uint64_t{1} << kCountBits) - 1);
    return thread << kCountBits | count;
}

// Scopes may nest: the enclosing block's number comes back.
ReceivedBlockScope::~ReceivedBlockScope() {
    current_ = outer_;
}

StackElement::StackElement(std::unique_ptr<StackCookieJar> jar)
    : ownedJar_(std::move(jar)), jar_(ownedJar_.get()) {}

// front_ is declared before jar_ and so initialised first, which lets jar_ copy the pointer from
// it; this is how a stack shares the jar of its top.
StackElement::StackElement(std::unique_ptr<StackElement> upper)
    : front_(std::move(upper)), jar_(front_ ? front_->jar_ : nullptr) {
    if (front_)
        front_->back_ = this;
}

// The element above goes next (the jar with the top); it must not reach down into this one,
// whose derived part is gone already.
StackElement::~StackElement() {
    if (front_)
        front_->back_ = nullptr;
}

bool StackElement::DataForward(std::unique_ptr<NetworkStream> stream, bool synch) {
    return front_ ? front_->DataForward(std::move(stream), synch) : false;
}

bool StackElement::DataBack(StreamPtr stream, bool synch) {
    return back_ ? back_->DataBack(std::move(stream), synch) : false;
}

bool StackElement::DataBack(std::unique_ptr<NetworkStream> stream, bool synch) {
    return back_ ? back_->DataBack(std::move(stream), synch) : false;
}

bool StackElement::OnConnect(ConnectionId connectionId) {
    connectionId_ = connectionId;
    if (!front_)
        return false;
    // Set before the next element's OnConnect, so an override there already sees the id.
    front_->connectionId_ = connectionId;
    return front_->OnConnect(connectionId);
}

bool StackElement::OnSessionFailed(ConnectionId connectionId) {
    return front_ ? front_->OnSessionFailed(connectionId) : false;
}

bool StackElement::OnDisconnect() {
    return front_ ? front_->OnDisconnect() : false;
}

bool StackElement::Start() {
    return back_ ? back_->Start() : false;
}

bool StackElement::Destroy(int graceful) {
    return back_ ? back_->Destroy(graceful) : false;
}

void StackElement::DataForwardAux(std::unique_ptr<NetworkStream> stream, bool synch) {
    if (front_)
        front_->DataForwardAux(std::move(stream), synch);
}

void StackElement::WriteCompleted(StreamPtr stream, int code) {
    if (front_)
        front_->WriteCompleted(std::move(stream), code);
}

void StackElement::WriteCompletedStream(std::unique_ptr<NetworkStream> stream, int code) {
    if (front_)
        front_->WriteCompletedStream(std::move(stream), code);
}

std::string StackElement::GetName() {
    return back_ ? back_->GetName() : kInvalidName;
}

bool StackElement::IsValid() {
    return back_ ? back_->IsValid() : false;
}

int StackElement::GetState() {
    return back_ ? back_->GetState() : NoTransport;
}

int StackElement::GetWriteBacklog(int32_t& bytes) {
    if (back_)
        return back_->GetWriteBacklog(bytes);
    bytes = 0;
    return 0;
}

void StackElement::SetName(const std::string& name) {
    if (back_)
        back_->SetName(name);
    // Advanced after back_ has handled the name, so a name read on seeing this generation is not
    // the old one.
    NoteNameChange();
}

uint8_t* StackElement::ReceiveRoom(int32_t&) {
    return nullptr;
}

bool StackElement::ReceivedIntoRoom(int32_t, bool) {
    return false;
}

uintptr_t StackElement::GetCookieValue(const char* name) const {
    void* value = nullptr;
    if (!jar_ || !jar_->Get(name, value))
        return 0;
    return reinterpret_cast<uintptr_t>(value);
}

} // namespace TheTovrik
