/*
 * Turns received bytes into messages for the front element, and packs and stamps messages on their
 * way to the back element. Received blocks enter through DataForward, which makes frames lying
 * whole in a block straight from its bytes and gathers the others in frame_. For a long rest, the
 * reader can instead ask ReceiveRoom for a place inside frame_ and report the bytes to
 * ReceivedIntoRoom. Both routes share one assembly state, which OnConnect resets and FrameDone
 * clears after each gathered frame. Sending does not touch that state: both DataBack overloads go
 * through PrepareOutgoing.
 */
#include "net/DefaultMessageBuilder.h"

#include "net/MessageTypeRegistry.h"
#include "net/MessageTypes.h"
#include "util/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace TheTovrik {

namespace {

const char* YesNo(bool synch) {
    return synch ? "Y" : "N";
}

} // namespace

DefaultMessageBuilder::DefaultMessageBuilder(std::unique_ptr<StackElement> upper)
    : StackElement(std::move(upper)) {}

void DefaultMessageBuilder::StartHeader() {
    expectingHeader_ = true;
    expectedSize_ = 0;
    headerFill_ = 0;
    // Frames made straight from a block never write to frame_, so there is often nothing to empty.
    if (frame_.GetSize() != 0)
        frame_.SetSize(0);
}

void DefaultMessageBuilder::FrameDone() {
    // Must come before StartHeader, which sets expectedSize_ to 0. A frame of 36864 bytes (32768 +
    // 4096) is the shortest that counts as large.
    afterLargeFrame_ = LeavesDirectRest(expectedSize_);
    StartHeader();
}

void DefaultMessageBuilder::ReadName() {
    // The counter first: a rename that lands meanwhile is taken at the next frame.
    nameGeneration_ = NameGeneration();
    // In the other order, an old name could be stored with the new count and would then stay until
    // yet another rename.
    name_ = GetName();
}

// Every valid frame passes the inline check: the texts are made only for one that is refused.
bool DefaultMessageBuilder::RefuseHeader(const MessageHeader& header, int32_t blockSize) {
    // Returns false in every case, so each check below can log and refuse in one statement. The
    // first limit broken is the only one reported.
    const auto refuse = [&](const char* what, const std::string& detail) {
        KQ_LOG(LogId::Error, std::string("DEFMSGBUILDER: Received BOGUS ") + what + " on Proto " + GetName() +
                                 detail + " CLOSING CONNECTION");
        return false;
    };
    // A size below the header's own can never complete a frame.
    if (header.size < static_cast<uint32_t>(MessageObject::kHeaderSize))
        return refuse("Data",
                      " MSG Size=" + std::to_string(header.size) + " Buffsize=" + std::to_string(blockSize));
    // The limit is 3145725 bytes, so a header cannot make DataForward reserve more than that for
    // one frame.
    if (header.size > kMaxReceivedSize)
        return refuse("Data", " MSG Size=" + std::to_string(header.size));
    if (header.version > kMaxVersion)
        return refuse("Version", " Version =" + std::to_string(header.version));
    if (header.type > kMaxType)
        return refuse("MsgType", " Type =" + std::to_string(header.type));
    if (header.cmd > kMaxCmd)
        return refuse("Command", " Cmd =" + std::to_string(header.cmd));
    // Reached only when the limits above all held, and CheckHeader calls this only for a header
    // outside the limits, so the flags must be what is wrong.
    return refuse("Flags", " Flags =" + std::to_string(header.flags));
}

bool DefaultMessageBuilder::DataForward(std::unique_ptr<NetworkStream> block, bool synch) {
    const ReceivedBlockScope scope;
    const int32_t blockSize = block->GetSize();
    // Starts where the block's read position stands, which need not be 0.
    int32_t position = block->Tell();
    const uint8_t* data = block->GetBuffer();
    while (position < blockSize) {
        // In the common case, no frame under way, the whole valid frames inside the block are
        // made straight from its bytes without touching the assembly state (which making and
        // passing up a message leaves at "no frame under way").
        if (expectingHeader_ && headerFill_ == 0) {
            const uint8_t* at = data + position;
            const uint8_t* const end = data + blockSize;
            while (end - at >= MessageObject::kHeaderSize) {
                const MessageHeader header = ParseMessageHeader(at);
                // A refused or incomplete frame is left unconsumed at this point: the code below
                // reads its header again and then either logs the refusal or starts gathering. The
                // cast is sound because the loop condition keeps the difference positive.
                if (!WithinLimits(header) || static_cast<uint32_t>(end - at) < header.size)
                    break;
                const auto size = static_cast<int32_t>(header.size);
                ConstructMessage(at, size, synch);
                at += size;
                afterLargeFrame_ = LeavesDirectRest(header.size);
            }
            position = static_cast<int32_t>(at - data);
            if (position == blockSize)
                break;
        }
        if (expectingHeader_) {
            // A header inside the block is read where it lies; one cut by the block's end is
            // gathered first.
            const uint8_t* headerBytes = data + position;
            int32_t take = MessageObject::kHeaderSize;
            if (headerFill_ != 0 || blockSize - position < MessageObject::kHeaderSize) {
                // Takes only what the header still lacks. If a block ends 5 bytes into a header,
                // those 5 are kept in header_, and the next block supplies kHeaderSize - 5, after
                // which parsing uses header_.
                take = std::min(MessageObject::kHeaderSize - headerFill_, blockSize - position);
                std::memcpy(header_ + headerFill_, data + position, static_cast<size_t>(take));
                headerFill_ += take;
                headerBytes = header_;
            }
            position += take;
            // The block ended inside the header. headerFill_ keeps the count, so the next call
            // carries on from there.
            if (headerBytes == header_ && headerFill_ < MessageObject::kHeaderSize)
                break;
            const MessageHeader header = ParseMessageHeader(headerBytes);
            expectingHeader_ = false;
            expectedSize_ = header.size;
            if (!CheckHeader(header, blockSize)) {
                block->Seek(position);
                return false;
            }
            const auto bodySize = static_cast<int32_t>(expectedSize_) - MessageObject::kHeaderSize;
            // A whole frame inside the block is made straight from the block's bytes.
            if (take == MessageObject::kHeaderSize && blockSize - position >= bodySize) {
                ConstructMessage(data + position - MessageObject::kHeaderSize, static_cast<int32_t>(expectedSize_),
                                 synch);
                position += bodySize;
                FrameDone();
                continue;
            }
            // The checked size bounds the room taken; the frame's bytes never move once written.
            frame_.SetSize(0);
            // ReceiveRoom depends on this reservation: it gives out a place in frame_ only if
            // everything still missing fits there.
            frame_.Reserve(static_cast<int32_t>(expectedSize_));
            frame_.Write(headerBytes, MessageObject::kHeaderSize);
        }
        // With 10000 bytes expected and 3000 gathered, 7000 are wanted; a block offering 5000
        // leaves 2000 for the next. A frame that is only a header wants 0, so it completes here at
        // once, even when the block has no bytes left.
        const int32_t wanted = static_cast<int32_t>(expectedSize_) - frame_.GetSize();
        const int32_t n = std::min(wanted, blockSize - position);
        frame_.Write(data + position, n);
        position += n;
        if (n == wanted) {
            // The message must be made first, as FrameDone empties frame_ and forgets the expected
            // size.
            ConstructAssembledMessage(synch);
            FrameDone();
        }
    }
    block->Seek(position);
    // For a block that is not synch, ownership goes to the back element with the position after
    // the last consumed byte. Otherwise the block is freed on return.
    if (!synch && GetBack())
        GetBack()->DataForwardAux(std::move(block), false);
    return true;
}

// Returns a place to read into, with length set to the bytes the frame lacks, or null when the
// caller should use its own buffer, with length possibly lowered. With 4096 of 100000 bytes
// gathered, it offers room for 95904.
uint8_t* DefaultMessageBuilder::ReceiveRoom(int32_t& length) {
    // Room only in a frame whose header passed and whose block is reserved to its full size.
    const int32_t have = frame_.GetSize();
    const int32_t wanted = expectingHeader_ || have < MessageObject::kHeaderSize
                               ? 0
                               : static_cast<int32_t>(expectedSize_) - have;
    if (wanted >= kDirectReadMin) {
        int32_t room = 0;
        uint8_t* at = frame_.SpareRoom(room);
        if (room >= wanted) {
            length = wanted;
            return at;
        }
    }
    // Lets the next read finish the current frame and take only the head of the following one.
    // With 20000 bytes missing, length is capped at 24096; between frames, at 4096.
    if (afterLargeFrame_)
        length = std::min(length, wanted + kHeadRead);
    return nullptr;
}

bool DefaultMessageBuilder::ReceivedIntoRoom(int32_t n, bool synch) {
    const ReceivedBlockScope scope;
    // Rejects a count that does not fit the frame under way, before any state changes. The bytes
    // must already lie in the room that ReceiveRoom gave out.
    if (expectingHeader_ || n <= 0 || n > static_cast<int32_t>(expectedSize_) - frame_.GetSize())
        return false;
    frame_.Appended(n);
    if (frame_.GetSize() == static_cast<int32_t>(expectedSize_)) {
        ConstructAssembledMessage(synch);
        FrameDone();
    }
    return true;
}

// A frame gathered from several blocks: its message takes the frame's block rather than a copy.
void DefaultMessageBuilder::ConstructAssembledMessage(bool synch) {
    // Read before the block is taken out of frame_.
    const int32_t size = frame_.GetSize();
    uint8_t* block = frame_.TakeHeapBlock();
    // There is no heap block to hand over, so the message is made from the buffer, as for a frame
    // lying inside a received block.
    if (!block) {
        ConstructMessage(frame_.GetBuffer(), size, synch);
        return;
    }
    MessageObject* message;
    {
        // While the lease lives, the message being made may take the block over. If it did not, or
        // if no message was made, the block still belongs to this method and is freed here.
        ReceivedFrameLease lease(block, size);
        message = MakeMessage(block, size);
        if (!lease.Taken())
            std::free(block);
    }
    PassUp(message, synch);
}

// The texts of the receive path live out of it: the path of every message stays short.
void DefaultMessageBuilder::LogInternal(const MessageObject& message, const std::string& name) {
    KQ_LOG(LogId::MessagingTrace, "DEFMSGBUILDER: Received INTERNAL MSG from " + name + " type=" +
                                      std::to_string(message.GetType()) +
                                      " cmd=" + std::to_string(message.GetCmd()));
}

void DefaultMessageBuilder::LogNotMade() {
    KQ_LOG(LogId::Error, "DEFMSGBUILDER: ConstructMessage Threw an exception on Proto " + GetName());
}

void DefaultMessageBuilder::LogNotPassedUp(const MessageObject& message) {
    KQ_LOG(LogId::MessagingTrace, "DEFMSGBUILDER: " + std::string(message.GetSender()) +
                                      " DataForward return false for MSG type=" +
                                      std::to_string(message.GetType()) + " cmd=" + std::to_string(message.GetCmd()));
}

// Returns a pointer that does not own the message; the callers only test it for null and then move
// their own stream on. The missing back element is checked last, so a message refused for that
// reason has already been packed and stamped.
MessageObject* DefaultMessageBuilder::PrepareOutgoing(NetworkStream* stream, bool synch) {
    MessageObject* message = AsMessage(stream);
    if (!message) [[unlikely]] {
        LogNotSent(nullptr, NotSent::NotMessage, synch);
        return nullptr;
    }
    try {
        message->Pack();
    } catch (const StreamException&) {
        LogNotSent(message, NotSent::TooLarge, synch);
        return nullptr;
    }
    message->SetConnectionId(GetConnectionId());
    message->SetProtocolServer(protocolServer_);
    message->SetKind(MessageKind::Outbound);
    if (!GetBack()) [[unlikely]] {
        LogNotSent(message, NotSent::NoBack, synch);
        return nullptr;
    }
    return message;
}

// The texts of the send path live out of it, as those of the receive path do.
void DefaultMessageBuilder::LogNotSent(const MessageObject* message, NotSent why, bool synch) {
    // The message is null in this case, so only the stack's name and the synch flag can be logged.
    if (why == NotSent::NotMessage) {
        KQ_LOG(LogId::MessagingTrace,
               "DEFMSGBUILDER: " + GetName() +
                   " dynamic_cast on StreamPtr Failed in DataBack synch = " + YesNo(synch));
    } else if (why == NotSent::TooLarge) {
        KQ_LOG(LogId::MessagingTrace, "DEFMSGBUILDER: " + GetName() +
                                          " MSG type=" + std::to_string(message->GetType()) +
                                          " cmd=" + std::to_string(message->GetCmd()) + " too large to send");
    } else {
        KQ_LOG(LogId::MessagingTrace, "DEFMSGBUILDER: " + GetName() + " GetBack()returned NULL synch = " +
                                          YesNo(synch) + " MSG type=" + std::to_string(message->GetType()) +
                                          " cmd=" + std::to_string(message->GetCmd()) + " cant forward MSG");
    }
}

bool DefaultMessageBuilder::DataBack(StreamPtr stream, bool synch) {
    if (!PrepareOutgoing(stream.Raw(), synch))
        return false;
    // PrepareOutgoing has already found a back element, so the result is used without another
    // test.
    return GetBack()->DataBack(std::move(stream), synch);
}

bool DefaultMessageBuilder::DataBack(std::unique_ptr<NetworkStream> stream, bool synch) {
    // On failure the message is destroyed with the parameter, since the caller gave up ownership.
    if (!PrepareOutgoing(stream.get(), synch))
        return false;
    return GetBack()->DataBack(std::move(stream), synch);
}

bool DefaultMessageBuilder::OnConnect(ConnectionId connectionId) {
    // Drops a frame left half gathered by an earlier connection, whose bytes would otherwise be
    // joined to the new stream.
    StartHeader();
    afterLargeFrame_ = false;
    protocolServer_ = static_cast<uint32_t>(GetCookieValue(StackCookie::kProtocolSvr));
    // The cookie carries the list's address as an integer, and the list is not owned here. If it
    // is null, MakeMessage returns null and frames are consumed without producing messages.
    registryList_ =
        reinterpret_cast<MessageTypeRegistryList*>(GetCookieValue(StackCookie::kMsgTypeRegListPtr));
    return StackElement::OnConnect(connectionId);
}

bool DefaultMessageBuilder::OnDisconnect() {
    // Messages stamped from now on carry 0. The assembly state stays as it is until the next
    // OnConnect.
    protocolServer_ = 0;
    return StackElement::OnDisconnect();
}

// Ends the hand-back here: the stream is destroyed with the parameter and not passed on.
void DefaultMessageBuilder::DataForwardAux(std::unique_ptr<NetworkStream>, bool) {}

} // namespace TheTovrik
