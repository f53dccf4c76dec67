/*
 * Agrees keys with the peer and then transforms the byte stream in both directions. OnConnect
 * sends the local record; TakeRecord gathers the peer's, derives the keys and releases the streams
 * SendLocked had to hold back. Each direction has its own phase. Sending is serialised by
 * sendLock_, but DataForward works on the receive phase and buffers without a lock, so received
 * blocks must come in one at a time and in wire order.
 */
#include "net/EncryptionFilter.h"

#include "net/MessageTypes.h"
#include "util/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace TheTovrik {

namespace {

StreamPtr Shared(StreamPtr stream) {
    return stream;
}

StreamPtr Shared(std::unique_ptr<NetworkStream> stream) {
    return StreamPtr(stream.release());
}

} // namespace

EncryptionFilter::EncryptionFilter(const ModuleToken*, std::unique_ptr<StackElement> upper)
    : StackElement(std::move(upper)) {}

EncryptionFilter::~EncryptionFilter() = default;

// The size test comes first and keeps the byte reads in range. The first four bytes must give the
// header size itself, high byte first, which means a frame without a body.
bool EncryptionFilter::IsHandshakeFrame(const uint8_t* bytes, int32_t size) {
    static constexpr uint8_t kSize[4] = {0, 0, 0, MessageObject::kHeaderSize};
    return size == MessageObject::kHeaderSize && std::memcmp(bytes, kSize, sizeof kSize) == 0 &&
           bytes[5] == 0 && bytes[6] == 0 && bytes[7] == MessageType::kSessionEstablished && bytes[8] == 0 &&
           bytes[9] <= 3;
}

bool EncryptionFilter::OnConnect(ConnectionId connectionId) {
    if (!keys_.Generate()) {
        std::printf("cryptCreateContext() failed with error code %d.\n", errno);
        return false;
    }
    const auto& record = keys_.GetRecord();
    StreamPtr stream(
        new NetworkStream(const_cast<uint8_t*>(record.data()), KeyExchange::kRecordSize, true, true));
    {
        // One hold covers the send and the phase change; a handshake sent in between would meet
        // BeforeRecord and be queued for encryption instead of passing in clear.
        KQLock_Guard guard(sendLock_);
        if (!StackElement::DataBack(std::move(stream), true))
            return false;
        sendPhase_ = SendPhase::FirstFrame;
    }
    // The lock is free again here, because layers above may send from this call and DataBack takes
    // it.
    return StackElement::OnConnect(connectionId);
}

void EncryptionFilter::Encrypt(NetworkStream& stream) {
    const int32_t size = stream.GetSize();
    if (size > 0)
        sendContext_->Apply(stream.GetBuffer(), static_cast<size_t>(size));
}

// Each call advances the keystream by size bytes, so every encrypted byte must pass through once
// and in order.
bool EncryptionFilter::Decrypt(uint8_t* bytes, int32_t size) {
    // Only a stream that failed to agree keys gets here without them.
    if (!receiveContext_) {
        KQ_LOG(LogId::Information, "Couldn't decrypt data: Code 0");
        return false;
    }
    if (size > 0)
        receiveContext_->Apply(bytes, static_cast<size_t>(size));
    return true;
}

void EncryptionFilter::DrainPending() {
    while (!pending_.empty()) {
        StreamPtr stream = std::move(pending_.front());
        pending_.pop_front();
        Encrypt(*stream);
        StackElement::DataBack(std::move(stream), true);
    }
}

template <class Stream> bool EncryptionFilter::SendLocked(Stream stream, bool synch) {
    if (sendPhase_ == SendPhase::FirstFrame) {
        // The phase moves on whatever the frame is, so one frame at most passes in clear. It uses
        // no keystream, and the receiving side does not decrypt it either, which keeps both at the
        // same offset.
        sendPhase_ = SendPhase::Encrypted;
        if (IsHandshakeFrame(stream->GetBuffer(), stream->GetSize()))
            return StackElement::DataBack(std::move(stream), synch);
    }
    // True means accepted, not written: the stream waits for TakeRecord, or for Destroy if the
    // keys never come.
    if (!keyed_.load()) {
        pending_.push_back(Shared(std::move(stream)));
        return true;
    }
    DrainPending();
    Encrypt(*stream);
    return StackElement::DataBack(std::move(stream), synch);
}

bool EncryptionFilter::Destroy(int graceful) {
    std::deque<StreamPtr> held;
    {
        KQLock_Guard guard(sendLock_);
        // Taken under the lock so that no drain can send a stream reported as failed below.
        held.swap(pending_);
    }
    const bool destroyed = StackElement::Destroy(graceful);
    for (StreamPtr& stream : held)
        WriteCompleted(std::move(stream), kWriteFailed);
    return destroyed;
}

bool EncryptionFilter::DataBack(StreamPtr stream, bool synch) {
    KQLock_Guard guard(sendLock_);
    return SendLocked(std::move(stream), synch);
}

bool EncryptionFilter::DataBack(std::unique_ptr<NetworkStream> stream, bool synch) {
    KQLock_Guard guard(sendLock_);
    return SendLocked(std::move(stream), synch);
}

bool EncryptionFilter::TakeRecord(const uint8_t* data, int32_t n, int32_t& taken) {
    // The record may arrive in pieces: while it is incomplete, all n bytes are taken. After a
    // first block of 3 bytes, headerSeen is 3 and just those are compared.
    taken = std::min(static_cast<int32_t>(KeyExchange::kRecordSize) - peerRecordFill_, n);
    std::memcpy(peerRecord_ + peerRecordFill_, data, static_cast<size_t>(taken));
    peerRecordFill_ += taken;
    // A broken header is refused at once, not after the whole record.
    const int32_t headerSeen = std::min<int32_t>(peerRecordFill_, KeyExchange::kRecordHeaderSize);
    uint8_t header[KeyExchange::kRecordHeaderSize] = {
        0, 0, 0, 0, KeyExchange::kRecordPayloadSize >> 8, KeyExchange::kRecordPayloadSize & 0xFF};
    if (std::memcmp(peerRecord_, header, static_cast<size_t>(headerSeen)) != 0) {
        KQ_LOG(LogId::Information, "S_SECURE: Received BOGUS key exchange record on Proto " + GetName());
        return false;
    }
    if (peerRecordFill_ < static_cast<int32_t>(KeyExchange::kRecordSize))
        return true;
    receivePhase_ = ReceivePhase::FirstFrame;
    if (!keys_.Derive(peerRecord_)) {
        KQ_LOG(LogId::Information, "S_SECURE: Couldn't agree keys with Proto " + GetName());
        return false;
    }
    KQLock_Guard guard(sendLock_);
    CreateContexts();
    // Set once both contexts exist, with the drain under the same hold, so no new stream overtakes
    // the held ones.
    keyed_ = true;
    DrainPending();
    return true;
}

void EncryptionFilter::CreateContexts() {
    // CTR decrypts with the same transform it encrypts with: both keystreams run forward.
    sendContext_ = std::make_unique<AesCtr>(keys_.GetSendKey().key.data(), keys_.GetSendKey().iv.data());
    receiveContext_ = std::make_unique<AesCtr>(keys_.GetReceiveKey().key.data(), keys_.GetReceiveKey().iv.data());
}

bool EncryptionFilter::ForwardCopy(const uint8_t* data, int32_t n, bool synch) {
    auto stream = std::make_unique<NetworkStream>(const_cast<uint8_t*>(data), n, true, true);
    return StackElement::DataForward(std::move(stream), synch);
}

bool EncryptionFilter::DataForward(std::unique_ptr<NetworkStream> block, bool synch) {
    const int32_t size = block->GetSize();
    int32_t position = block->Tell();
    uint8_t* data = block->GetBuffer();
    if (receivePhase_ == ReceivePhase::Record) {
        int32_t taken = 0;
        if (!TakeRecord(data + position, size - position, taken))
            return false;
        position += taken;
    }
    if (receivePhase_ == ReceivePhase::FirstFrame && position < size) {
        // The peer's first frame is its handshake in clear, or already encrypted when it has none.
        const int32_t take = std::min(MessageObject::kHeaderSize - firstFrameFill_, size - position);
        // The handshake test needs all kHeaderSize bytes, which may be spread over blocks. If the
        // frame proves encrypted, just these bytes are decrypted and passed up, and its remainder
        // follows as ordinary data, so layers above must accept a frame in parts.
        std::memcpy(firstFrame_ + firstFrameFill_, data + position, static_cast<size_t>(take));
        firstFrameFill_ += take;
        position += take;
        if (firstFrameFill_ == MessageObject::kHeaderSize) {
            receivePhase_ = ReceivePhase::Encrypted;
            if (!IsHandshakeFrame(firstFrame_, firstFrameFill_) && !Decrypt(firstFrame_, firstFrameFill_))
                return false;
            if (!ForwardCopy(firstFrame_, firstFrameFill_, synch))
                return false;
        }
    }
    if (receivePhase_ != ReceivePhase::Encrypted || position == size)
        return true;
    if (!Decrypt(data + position, size - position))
        return false;
    // The layers above read from here, past the bytes already consumed.
    block->Seek(position);
    return StackElement::DataForward(std::move(block), synch);
}

} // namespace TheTovrik
