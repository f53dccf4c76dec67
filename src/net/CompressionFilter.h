#pragma once

#include "net/MessageObject.h"
#include "net/StackElement.h"

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ModuleToken;

// Compresses the bytes of every outgoing message and decompresses every received block, each
// direction through one zlib stream that lives as long as the connection and is flushed at every
// message, so the peer can inflate each block as it arrives. The first frame of each direction
// (the session handshake) is neither deflated nor inflated, so both sides exchange their
// handshakes in clear whatever the order in which they cross.
class CompressionFilter : public StackElement {
public:
    static constexpr int kLevel = 8;
    // Received output is handed up in pieces of at most this size, so a small block that
    // inflates enormously never needs more memory than this.
    static constexpr int32_t kInflateChunk = 256 * 1024;
    static constexpr uint32_t kStatisticsEvery = 100;
    static constexpr int32_t kWantCompression = 1;

    // With arguments in the module, compression waits for the peer's handshake to ask for it.
    CompressionFilter(const ModuleToken* token, std::unique_ptr<StackElement> upper);
    ~CompressionFilter() override;

    bool DataForward(std::unique_ptr<NetworkStream> block, bool synch) override;
    bool DataBack(StreamPtr stream, bool synch) override;
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool synch) override;
    void WriteCompleted(StreamPtr stream, int code) override;

    bool IsActive() const { return active_.load(); }
    // The statistics line the filter writes every hundred messages.
    std::string FormatStatistics() const;

private:
    // How many of the n bytes at data belong to the peer's first frame; notes its header.
    int32_t TakeFirstFrame(const uint8_t* data, int32_t n);
    void DecideActivation(const MessageHeader& header);
    // The first message sent (the handshake) always goes in clear, as the peer reads it.
    bool ShouldCompress() { return firstFrameSent_.exchange(true) && active_.load(); }
    // The deflated bytes of one outgoing message, which keep the message they were made of, so
    // that a write that fails can be reported as that message.
    class DeflatedStream final : public NetworkStream {
    public:
        explicit DeflatedStream(StreamPtr source) : source_(std::move(source)) {}
        const StreamPtr& GetSource() const { return source_; }

    private:
        StreamPtr source_;
    };

    // Null when deflate fails. source: the message to name when the write fails, if any.
    std::unique_ptr<NetworkStream> Deflate(NetworkStream& stream, StreamPtr source);
    bool InflateUp(const uint8_t* data, int32_t n, bool synch);
    void CountAndReport(std::atomic<uint32_t>& counter);

    z_stream deflateStream_{};
    z_stream inflateStream_{};
    bool deflateReady_ = false;
    bool inflateReady_ = false;
    std::atomic<uint32_t> sentCount_{0};
    std::atomic<uint32_t> receivedCount_{0};
    std::atomic<bool> active_;
    std::atomic<bool> firstFrameSeen_{false};
    std::atomic<bool> firstFrameSent_{false};
    const bool negotiated_;
    // The peer's first frame: its header as it arrives, then the body bytes still to pass.
    uint8_t firstHeader_[MessageObject::kHeaderSize] = {};
    int32_t firstHeaderFill_ = 0;
    int64_t firstBodyLeft_ = 0;
    bool firstReadSeen_ = false;
};

} // namespace TheTovrik
