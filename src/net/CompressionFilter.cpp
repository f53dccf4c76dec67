/*
 * Deflates what goes down the stack and inflates what comes up, with one zlib stream for each
 * direction that lives as long as the filter. Each block therefore builds on the ones before it,
 * and blocks must reach the peer complete and in the order they were deflated. DataForward passes
 * the first received frame up as it is and reads its header, which can switch compression on.
 * DataBack deflates, and WriteCompleted turns a failed compressed block back into the message it
 * came from.
 */
#include "net/CompressionFilter.h"

#include "net/DefaultMessageBuilder.h"
#include "net/MessageTypes.h"
#include "net/ModuleToken.h"
#include "platform/Process.h"
#include "util/Logger.h"
#include "util/SystemClock.h"
#include "util/ValueFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace TheTovrik {

namespace {

constexpr int32_t kStatisticsTimeFormat = 20023010;

int32_t Percent(uLong part, uLong whole) {
    // The result is cut, not rounded: 1 of 3 gives 33. A whole of 0, before any traffic, gives 0
    // instead of a division by zero.
    return whole == 0 ? 0 : static_cast<int32_t>(part * 100 / whole);
}

} // namespace

CompressionFilter::CompressionFilter(const ModuleToken* token, std::unique_ptr<StackElement> upper)
    : StackElement(std::move(upper)), negotiated_(token && token->GetArgumentCount() > 0) {
    // Without a token argument compression is on from the start; with one it waits for
    // DecideActivation to see the peer ask for it.
    active_ = !negotiated_;
    deflateReady_ = deflateInit(&deflateStream_, kLevel) == Z_OK;
    inflateReady_ = inflateInit(&inflateStream_) == Z_OK;
}

CompressionFilter::~CompressionFilter() {
    if (deflateReady_)
        deflateEnd(&deflateStream_);
    if (inflateReady_)
        inflateEnd(&inflateStream_);
}

void CompressionFilter::DecideActivation(const MessageHeader& header) {
    if (!negotiated_)
        return;
    if (header.type == static_cast<uint32_t>(MessageType::kSessionEstablished) &&
        (header.cmd & kWantCompression) != 0) {
        KQ_LOG(LogId::DetailedTrace, "Enabling Compression For new Connection");
        active_ = true;
    }
}

// Returns how many of the n bytes still belong to the first frame, which may be spread over
// several reads. With 10 body bytes left, a read of 4 takes all 4 and leaves 6; a following read
// of 20 takes 6, marks the frame as seen and leaves 14 to the caller.
int32_t CompressionFilter::TakeFirstFrame(const uint8_t* data, int32_t n) {
    int32_t taken = 0;
    if (firstHeaderFill_ < MessageObject::kHeaderSize) {
        taken = std::min(MessageObject::kHeaderSize - firstHeaderFill_, n);
        std::memcpy(firstHeader_ + firstHeaderFill_, data, static_cast<size_t>(taken));
        firstHeaderFill_ += taken;
        if (firstHeaderFill_ < MessageObject::kHeaderSize)
            return taken;
        NetworkStream header(firstHeader_, MessageObject::kHeaderSize, true, false);
        MessageHeader parsed;
        ReadMessageHeader(header, parsed);
        // Decided as soon as the header is complete, so the bytes behind this frame in the same
        // read are already treated the right way.
        DecideActivation(parsed);
        // A size the builder will refuse ends the clear part here; the connection is closing.
        const bool plausible = parsed.size >= static_cast<uint32_t>(MessageObject::kHeaderSize) &&
                               parsed.size <= DefaultMessageBuilder::kMaxReceivedSize;
        firstBodyLeft_ = plausible ? parsed.size - MessageObject::kHeaderSize : 0;
    }
    const auto body = static_cast<int32_t>(std::min<int64_t>(firstBodyLeft_, n - taken));
    firstBodyLeft_ -= body;
    taken += body;
    if (firstBodyLeft_ == 0)
        firstFrameSeen_ = true;
    return taken;
}

bool CompressionFilter::DataForward(std::unique_ptr<NetworkStream> block, bool synch) {
    int32_t position = block->Tell();
    const int32_t size = block->GetSize();
    if (!firstFrameSeen_.load()) {
        if (!firstReadSeen_ && negotiated_ && size - position < MessageObject::kHeaderSize)
            KQ_LOG(LogId::DetailedTrace, "COMPRESSION:: Received LESS than 1 Message in first read");
        firstReadSeen_ = true;
        const int32_t clear = TakeFirstFrame(block->GetBuffer() + position, size - position);
        if (position + clear == size)
            return StackElement::DataForward(std::move(block), synch);
        // The read runs past the first frame: the clear part goes up first, in a stream of its
        // own, to keep the order of the bytes.
        auto head = std::make_unique<NetworkStream>(block->GetBuffer() + position, clear, true, true);
        if (!StackElement::DataForward(std::move(head), synch))
            return false;
        position += clear;
        // If compression stayed off, the same block goes up with its position behind the part
        // already delivered.
        block->Seek(position);
    }
    if (!active_.load())
        return StackElement::DataForward(std::move(block), synch);
    return InflateUp(block->GetBuffer() + position, size - position, synch);
}

bool CompressionFilter::InflateUp(const uint8_t* data, int32_t n, bool synch) {
    if (!inflateReady_)
        return false;
    if (n == 0)
        return true;
    // zlib reads straight from the caller's block, which has to stay alive until the loop ends.
    inflateStream_.next_in = const_cast<Bytef*>(data);
    inflateStream_.avail_in = static_cast<uInt>(n);
    // Four times the input as a first guess, but at least kGrowthStep and never above
    // kInflateChunk: 100 bytes ask for 400 before these limits apply.
    auto capacity = static_cast<int32_t>(
        std::min<int64_t>(kInflateChunk, std::max<int64_t>(BufferStream::kGrowthStep, int64_t{n} * 4)));
    for (;;) {
        auto out = std::make_unique<NetworkStream>();
        out->SetSize(capacity);
        inflateStream_.next_out = out->GetBuffer();
        inflateStream_.avail_out = static_cast<uInt>(capacity);
        const int r = inflate(&inflateStream_, Z_SYNC_FLUSH);
        // Z_BUF_ERROR only says there was nothing left to do.
        if (r != Z_OK && r != Z_BUF_ERROR)
            return false;
        const bool full = inflateStream_.avail_out == 0;
        const auto produced = capacity - static_cast<int32_t>(inflateStream_.avail_out);
        // Input left over with room to spare and no output means zlib makes no progress, and the
        // loop would not end.
        if (!full && produced == 0 && inflateStream_.avail_in > 0)
            return false;
        if (produced > 0) {
            out->SetSize(produced);
            out->Rewind();
            if (!StackElement::DataForward(std::move(out), synch))
                return false;
        }
        // A full buffer may leave output inside zlib: the end of a message is never held back.
        if (!full && inflateStream_.avail_in == 0)
            break;
        capacity = kInflateChunk;
    }
    // Counts inflated reads, not messages: one read may hold several messages or part of one.
    CountAndReport(receivedCount_);
    return true;
}

std::unique_ptr<NetworkStream> CompressionFilter::Deflate(NetworkStream& stream, StreamPtr source) {
    if (!deflateReady_)
        return nullptr;
    const int32_t size = stream.GetSize();
    // The bound is only an estimate for a flushed block; the loop below grows the buffer when it
    // does not suffice.
    auto capacity = static_cast<int32_t>(deflateBound(&deflateStream_, static_cast<uLong>(size))) + 16;
    auto out = std::make_unique<DeflatedStream>(std::move(source));
    out->SetSize(capacity);
    // The whole buffer is compressed from its first byte, whatever the stream's position.
    deflateStream_.next_in = stream.GetBuffer();
    deflateStream_.avail_in = static_cast<uInt>(size);
    deflateStream_.next_out = out->GetBuffer();
    deflateStream_.avail_out = static_cast<uInt>(capacity);
    // The sync flush pushes out everything zlib holds, so the peer can decode this message without
    // waiting for the next.
    int r = deflate(&deflateStream_, Z_SYNC_FLUSH);
    // A full buffer may mean more output is pending. A full 100 bytes grow to 200, and writing
    // goes on at offset 100 with 100 free.
    while (r == Z_OK && deflateStream_.avail_out == 0) {
        out->SetSize(capacity * 2);
        deflateStream_.next_out = out->GetBuffer() + capacity;
        deflateStream_.avail_out = static_cast<uInt>(capacity);
        capacity *= 2;
        r = deflate(&deflateStream_, Z_SYNC_FLUSH);
    }
    // Z_BUF_ERROR is let through: after an exactly filled buffer it only says that nothing was
    // left to flush.
    if (r == Z_STREAM_ERROR)
        return nullptr;
    // Trims to what was produced: a capacity of 200 with 60 unused leaves 140.
    out->SetSize(capacity - static_cast<int32_t>(deflateStream_.avail_out));
    out->Rewind();
    CountAndReport(sentCount_);
    return out;
}

bool CompressionFilter::DataBack(StreamPtr stream, bool synch) {
    if (!ShouldCompress())
        return StackElement::DataBack(std::move(stream), synch);
    // The compressed stream keeps a reference to the original, which WriteCompleted needs if the
    // write fails.
    std::unique_ptr<NetworkStream> out = Deflate(*stream, stream);
    if (!out)
        return false;
    return StackElement::DataBack(StreamPtr(out.release()), synch);
}

void CompressionFilter::WriteCompleted(StreamPtr stream, int code) {
    // The sender learns of its own message, not of the bytes it became.
    auto* deflated = code == kWriteFailed ? dynamic_cast<DeflatedStream*>(stream.Raw()) : nullptr;
    if (deflated && deflated->GetSource()) {
        // The source is copied first, because assigning to stream may release the compressed block
        // that holds it.
        StreamPtr source = deflated->GetSource();
        stream = source;
    }
    StackElement::WriteCompleted(std::move(stream), code);
}

bool CompressionFilter::DataBack(std::unique_ptr<NetworkStream> stream, bool synch) {
    if (!ShouldCompress())
        return StackElement::DataBack(std::move(stream), synch);
    // No source is kept for a stream owned by one holder, so a failed write reports the compressed
    // block itself.
    std::unique_ptr<NetworkStream> out = Deflate(*stream, StreamPtr());
    if (!out)
        return false;
    return StackElement::DataBack(std::move(out), synch);
}

std::string CompressionFilter::FormatStatistics() const {
    std::string now;
    try {
        now = ValueFormat::Instance().FormatValue(SystemClock::NowAsDouble(true), kStatisticsTimeFormat);
    } catch (const KQException&) {
    }
    char text[512];
    // Both directions show compressed over plain bytes, which is why in and out change places
    // between them: 300 compressed for 1200 plain reads 25%, and lower is better.
    std::snprintf(text, sizeof text, "%s ID(%.8x) Down(%d): %lu/%lu=%d%% Up(%d): %lu/%lu=%d%%\n", now.c_str(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                  static_cast<int>(receivedCount_.load()), inflateStream_.total_in, inflateStream_.total_out,
                  Percent(inflateStream_.total_in, inflateStream_.total_out),
                  static_cast<int>(sentCount_.load()), deflateStream_.total_out, deflateStream_.total_in,
                  Percent(deflateStream_.total_out, deflateStream_.total_in));
    return text;
}

void CompressionFilter::CountAndReport(std::atomic<uint32_t>& counter) {
    ++counter;
    // Both counters are added, so traffic in either direction brings the next report closer.
    if ((sentCount_.load() + receivedCount_.load()) % kStatisticsEvery != 0)
        return;
    // Debugger output: nobody reads it without a debugger attached.
    if (platform::IsDebuggerPresent())
        std::fputs(FormatStatistics().c_str(), stderr);
}

} // namespace TheTovrik
