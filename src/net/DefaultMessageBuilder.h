#pragma once

#include "net/MessageObject.h"
#include "net/MessageTypeRegistry.h"
#include "net/MessageTypes.h"
#include "net/StackElement.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// Cuts the received byte stream into frames by the header's size field, checks each header,
// makes typed messages through the connection's type registry and passes them up; on the way
// down it packs each message and stamps it with the stack's id.
class DefaultMessageBuilder : public StackElement {
public:
    // The limits of a received header; anything outside them means the peer is broken or hostile.
    static constexpr uint32_t kMaxReceivedSize = 0x2FFFFD;
    static constexpr uint32_t kMaxVersion = 5;
    static constexpr uint32_t kMaxType = 20000;
    static constexpr uint32_t kMaxCmd = 20000;
    static constexpr uint32_t kMaxFlags = 15;

    // The rest of a frame at least this long is read straight into the frame's own block rather
    // than through the transport's buffer; after a frame long enough to leave such a rest behind
    // its first kHeadRead bytes, reads stop at the next frame's first kHeadRead bytes, so that its
    // rest is read straight too.
    static constexpr int32_t kDirectReadMin = 32768;
    static constexpr int32_t kHeadRead = 4096;

    explicit DefaultMessageBuilder(std::unique_ptr<StackElement> upper);
    ~DefaultMessageBuilder() override = default;

    // Control types that only this process makes: a peer sending one is forging a notice.
    static bool IsLocalOnlyType(int32_t type) {
        return (type >= MessageType::kDisconnectNotice && type <= 107) ||
               type == MessageType::kTransactionTimedOut || type == MessageType::kConnectFailed;
    }

    bool DataForward(std::unique_ptr<NetworkStream> block, bool synch) override;
    bool DataBack(StreamPtr stream, bool synch) override;
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool synch) override;
    bool OnConnect(ConnectionId connectionId) override;
    bool OnDisconnect() override;
    void DataForwardAux(std::unique_ptr<NetworkStream> stream, bool synch) override;
    uint8_t* ReceiveRoom(int32_t& length) override;
    bool ReceivedIntoRoom(int32_t n, bool synch) override;

private:
    // Logs and returns false when the header is outside the limits.
    bool CheckHeader(const MessageHeader& header, int32_t blockSize) {
        return WithinLimits(header) || RefuseHeader(header, blockSize);
    }
    static bool WithinLimits(const MessageHeader& header) {
        return header.size >= static_cast<uint32_t>(MessageObject::kHeaderSize) &&
               header.size <= kMaxReceivedSize && header.version <= kMaxVersion && header.type <= kMaxType &&
               header.cmd <= kMaxCmd && header.flags <= kMaxFlags;
    }
    // Logs the first limit the header breaks; false.
    bool RefuseHeader(const MessageHeader& header, int32_t blockSize);
    // Makes the message of one whole frame and passes it up; unknown and broken frames are dropped.
    // These steps are inlined into the loop over a received block, which makes most messages.
    [[gnu::always_inline]] void ConstructMessage(const uint8_t* frame, int32_t size, bool synch) {
        PassUp(MakeMessage(frame, size), synch);
    }
    void ConstructAssembledMessage(bool synch);
    // The new message, the caller's to delete; null (after a log) for a frame that cannot be made
    // into one. Raw between these two, so that no owner object is made and checked on the way.
    [[gnu::always_inline]] MessageObject* MakeMessage(const uint8_t* frame, int32_t size) {
        if (!registryList_)
            return nullptr;
        try {
            return registryList_->CreateMessage(frame, size, registrySnapshot_).release();
        } catch (...) {
            LogNotMade();
            return nullptr;
        }
    }
    // Takes the message (null: nothing).
    [[gnu::always_inline]] void PassUp(MessageObject* made, bool synch) {
        if (!made)
            return;
        // Owned here, so that a throw on the way drops it; released into the call that takes it.
        std::unique_ptr<MessageObject> message(made);
        const std::string& name = SenderName();
        const int32_t type = message->GetType();
        if (type <= 107 || IsLocalOnlyType(type)) [[unlikely]] {
            LogInternal(*message, name);
            if (IsLocalOnlyType(type))
                return;
        }
        message->SetConnectionId(GetConnectionId());
        message->SetProtocolServer(protocolServer_);
        message->SetKind(MessageKind::Inbound);
        message->SetSender(name);
        if (StackElement* front = GetFront()) [[likely]] {
            front->DataForward(std::unique_ptr<NetworkStream>(message.release()), synch);
            return;
        }
        LogNotPassedUp(*message);
    }
    void StartHeader();
    // A frame this long leaves a rest that is read straight into its block (ReceiveRoom).
    static bool LeavesDirectRest(uint32_t frameSize) {
        return frameSize >= static_cast<uint32_t>(kDirectReadMin + kHeadRead);
    }
    // A frame was made into a message (or dropped): the next one starts.
    void FrameDone();
    // The stack's name, read again only after a stack anywhere was renamed.
    const std::string& SenderName() {
        if (NameGeneration() != nameGeneration_)
            ReadName();
        return name_;
    }
    void ReadName();
    // Packs and stamps an outgoing message; null (after a log) when it cannot be sent.
    MessageObject* PrepareOutgoing(NetworkStream* stream, bool synch);
    // The logs of both paths, kept out of them.
    enum class NotSent { NotMessage, TooLarge, NoBack };
    [[gnu::cold, gnu::noinline]] void LogNotSent(const MessageObject* message, NotSent why, bool synch);
    [[gnu::cold, gnu::noinline]] void LogInternal(const MessageObject& message, const std::string& name);
    [[gnu::cold, gnu::noinline]] void LogNotPassedUp(const MessageObject& message);
    [[gnu::cold, gnu::noinline]] void LogNotMade();

    NetworkStream frame_; // a frame that spans blocks, header first
    bool expectingHeader_ = true;
    uint32_t expectedSize_ = 0;
    uint8_t header_[MessageObject::kHeaderSize] = {};
    int32_t headerFill_ = 0;
    bool afterLargeFrame_ = false;
    // Written by the connection's own thread at a disconnect while a sender may be stamping it.
    std::atomic<uint32_t> protocolServer_{0};
    MessageTypeRegistryList* registryList_ = nullptr;
    MessageTypeRegistryList::Snapshot registrySnapshot_;
    std::string name_;
    uint64_t nameGeneration_ = 0;
};

} // namespace TheTovrik
