/*
 * Converts between plain blocks of bytes below and kRawData messages above. Going up, DataForward
 * wraps what is unread of a block in one message, stamps it with the connection's id, sender and
 * listener, and passes it to the front element. Going down, both DataBack overloads have
 * PrepareOutgoing check and pack the message, then send a copy of its body alone to the back
 * element. Nothing is kept between calls, so blocks are neither joined nor split.
 */
#include "net/RawMessageBuilder.h"

#include "net/MessageTypes.h"
#include "util/Logger.h"

#include <string>
#include <utility>

namespace TheTovrik {

namespace {

const char* SynchFlag(bool synch) {
    return synch ? "Y" : "N";
}

// Copies from the message's current position to its end, so the caller must have moved it to the
// body first. The target is rewound so that its reader begins at the first byte copied.
void CopyBody(MessageObject& message, NetworkStream& to) {
    const int32_t from = message.Tell();
    to.Write(message.GetBuffer() + from, message.GetSize() - from);
    to.Rewind();
}

} // namespace

RawMessageBuilder::RawMessageBuilder(std::unique_ptr<StackElement> upper) : StackElement(std::move(upper)) {}

bool RawMessageBuilder::DataForward(std::unique_ptr<NetworkStream> block, bool synch) {
    auto message = std::make_unique<MessageObject>(MessageType::kRawData, 0, 0, true);
    // Bytes before the block's position count as consumed: with a size of 100 and a position of
    // 20, 80 bytes are copied.
    const int32_t from = block->Tell();
    message->Write(block->GetBuffer() + from, block->GetSize() - from);
    message->SeekToBody();
    const std::string name = GetName();
    message->SetConnectionId(GetConnectionId());
    message->SetSender(name.c_str());
    message->SetProtocolServer(static_cast<uint32_t>(GetCookieValue(StackCookie::kProtocolSvr)));
    message->SetKind(MessageKind::Inbound);
    if (GetFront())
        GetFront()->DataForward(std::move(message), synch);
    else
        KQ_LOG(LogId::MessagingTrace, "RAWMSGBUILDER: Proto " + name + " DataForward return false");
    return true;
}

// The result is the caller's own stream seen as a message, not a new object, so it must not
// outlive that stream. Null means refused, with the reason logged.
MessageObject* RawMessageBuilder::PrepareOutgoing(NetworkStream* stream, bool synch) {
    MessageObject* message = AsMessage(stream);
    if (!message) {
        KQ_LOG(LogId::MessagingTrace, "RAWMSGBUILDER: Proto " + GetName() +
                                          " dynamic_cast Failied in DataBack synch =" + SynchFlag(synch));
        return nullptr;
    }
    // Only the body travels down, so the type of another message would be lost on the way.
    if (message->GetType() != MessageType::kRawData) {
        KQ_LOG(LogId::MessagingTrace, "RAWMSGBUILDER: Proto " + GetName() + " Invalid message type " +
                                          std::to_string(message->GetType()) +
                                          " in DataBack synch = " + SynchFlag(synch));
        return nullptr;
    }
    try {
        message->Pack();
    } catch (const StreamException&) {
        KQ_LOG(LogId::MessagingTrace, "RAWMSGBUILDER: Proto " + GetName() + " MSG too large to send");
        return nullptr;
    }
    message->SeekToBody();
    // Checked here so that both DataBack overloads can use GetBack() without testing it again.
    if (!GetBack()) {
        KQ_LOG(LogId::MessagingTrace, "RAWMSGBUILDER: Proto " + GetName() +
                                          " GetBack()returned NULL synch =" + SynchFlag(synch) +
                                          "MSG type=" + std::to_string(message->GetType()) +
                                          " cmd=" + std::to_string(message->GetCmd()) + "Can't Forward");
        return nullptr;
    }
    return message;
}

bool RawMessageBuilder::LogRefusal(bool sent, const MessageObject& message, bool synch) {
    if (!sent)
        KQ_LOG(LogId::MessagingTrace, "RAWMSGBUILDER: Proto " + GetName() +
                                          " GetBack()->DataBack() returned false synch = " +
                                          SynchFlag(synch) + "MSG type=" + std::to_string(message.GetType()) +
                                          " cmd=" + std::to_string(message.GetCmd()));
    return sent;
}

bool RawMessageBuilder::DataBack(StreamPtr stream, bool synch) {
    MessageObject* message = PrepareOutgoing(stream.Raw(), synch);
    if (!message)
        return false;
    StreamPtr body(new MessageObject());
    CopyBody(*message, *body);
    // The body is moved away, but stream still holds the original message, so LogRefusal can read
    // its type and command afterwards.
    return LogRefusal(GetBack()->DataBack(std::move(body), synch), *message, synch);
}

bool RawMessageBuilder::DataBack(std::unique_ptr<NetworkStream> stream, bool synch) {
    MessageObject* message = PrepareOutgoing(stream.get(), synch);
    if (!message)
        return false;
    // The body needs storage of its own, since stream is freed on return whatever the outcome.
    auto body = std::make_unique<NetworkStream>();
    CopyBody(*message, *body);
    return LogRefusal(GetBack()->DataBack(std::move(body), synch), *message, synch);
}

} // namespace TheTovrik
