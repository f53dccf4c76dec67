// Messages through the receive and send paths of a protocol stack: framing alone against memcpy
// of the same bytes, framing with compression against raw zlib at level 8 with a sync flush per
// message, framing with encryption against the AES-256-CTR keystream alone.
#include "net/AesCtr.h"
#include "net/CompressionFilter.h"
#include "net/DefaultMessageBuilder.h"
#include "net/EncryptionFilter.h"
#include "net/EndPointAdaptor.h"
#include "net/MessageTypeRegistry.h"
#include "net/ModuleToken.h"
#include "net/TransportState.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kBlock = 65536; // the transport's largest read
// Has to be registered in the receiving stack too, which BenchStack does for both ends.
constexpr int32_t kType = 2000;
constexpr size_t kBatchBytes = 1 << 20;

// Text-like bodies: names, prices and quantities, compressible but not trivially.
Bytes Body(size_t size, std::mt19937& random) {
    // The eight entries match the random() % 8 below; keep the two in step.
    static const char* const words[] = {"EUR/USD", "GBP", "JPY 1Y Swap", "Spot",
                                        "3M",      "bid", "ask",         "USD/SEK 6M"};
    Bytes out;
    char text[64];
    while (out.size() < size) {
        // The longest piece is 28 characters (the 11 of "JPY 1Y Swap" plus numbers and
        // punctuation), so text is never cut and n is the number of characters really in it.
        const int n = std::snprintf(
            text, sizeof text, "%s %u.%04u %u;", words[random() % 8], static_cast<unsigned>(random() % 200),
            static_cast<unsigned>(random() % 10000), static_cast<unsigned>(random() % 1000000));
        out.insert(out.end(), text, text + n);
    }
    // The last piece may overshoot by up to 27 bytes; the cut gives exactly the size asked for.
    out.resize(size);
    return out;
}

// The end of the receive path: it takes ownership of each message handed to it and deletes it at
// once, so received messages do not pile up during a run.
class DroppingEntry final : public DispatchEntryBase<MessageObject*> {
public:
    bool Invoke(MessageObject* message) override {
        ++count;
        delete message;
        return true;
    }
    int64_t count = 0;
};

// The bottom of a stack: keeps what is written, hands received bytes up.
class Capture final : public StackElement {
public:
    explicit Capture(std::unique_ptr<StackElement> upper) : StackElement(std::move(upper)) {}
    using StackElement::DataBack;
    // Both overrides copy the bytes into written and keep no hold on the stream. The using
    // declaration above keeps the base's other DataBack overloads visible, which these two would
    // otherwise hide.
    bool DataBack(StreamPtr stream, bool) override { return Keep(*stream); }
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool) override { return Keep(*stream); }
    std::string GetName() override { return "BENCH"; }
    int GetState() override { return Connected; }

    // Each read as the transport makes it: as many bytes as the element above asks for, into
    // the room it gives or else into a block of their own.
    void Receive(const Bytes& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            // Passed to ReceiveRoom and read again afterwards, since the element above may change
            // it. If it stays at 65536, 150000 bytes arrive as reads of 65536, 65536 and 18928.
            // The loop advances only if the length comes back above zero.
            int32_t length = kBlock;
            uint8_t* room = GetFront()->ReceiveRoom(length);
            const auto n =
                static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(length), bytes.size() - at));
            if (room) {
                std::memcpy(room, bytes.data() + at, static_cast<size_t>(n));
                GetFront()->ReceivedIntoRoom(n, true);
            } else {
                auto block =
                    std::make_unique<NetworkStream>(const_cast<uint8_t*>(bytes.data() + at), n, true, true);
                block->Rewind();
                // The qualified name calls the base class's version directly, without virtual
                // dispatch.
                StackElement::DataForward(std::move(block), true);
            }
            at += static_cast<size_t>(n);
        }
    }
    // Grows until the caller swaps it out or clears it; nothing in this class empties it.
    Bytes written;

private:
    bool Keep(NetworkStream& stream) {
        written.insert(written.end(), stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
        return true;
    }
};

// One end of a connection. The entry, registry and list are declared before bottom, so they are
// destroyed after the stack that was given references and pointers to them. adaptor is a plain
// pointer to an element owned through bottom.
struct BenchStack {
    DroppingEntry entry;
    MessageTypeRegistry registry;
    MessageTypeRegistryList list;
    EndPointAdaptor* adaptor;
    std::unique_ptr<Capture> bottom;

    // Builds from the top down, each element taking ownership of the one above it: adaptor,
    // message builder, then the optional filters, then Capture. With both filters on, compression
    // would sit above encryption, so data going down would be compressed first.
    BenchStack(bool compress, bool encrypt) {
        registry.Register(std::make_unique<MessageObject>(kType, 0, 0, true));
        registry.Register(std::make_unique<MessageObject>(109, 0, 0, true));
        list.Add(&registry);
        auto jar = std::make_unique<StackCookieJar>();
        jar->Set(StackCookie::kMsgTypeRegListPtr, &list);
        auto a = std::make_unique<EndPointAdaptor>(entry, std::move(jar));
        // Taken before the adaptor is moved into the message builder, as the unique_ptr is empty
        // afterwards.
        adaptor = a.get();
        std::unique_ptr<StackElement> top = std::make_unique<DefaultMessageBuilder>(std::move(a));
        if (compress) {
            ModuleToken token("S_COMPRESS");
            top = std::make_unique<CompressionFilter>(&token, std::move(top));
        }
        if (encrypt) {
            ModuleToken token("S_SECURE_C");
            top = std::make_unique<EncryptionFilter>(&token, std::move(top));
        }
        bottom = std::make_unique<Capture>(std::move(top));
        // The connection is announced from the bottom before the 109 message goes down from the
        // top. What these steps write waits in written until Pair::Cross delivers it.
        bottom->OnConnect(ConnectionId(1));
        adaptor->DataBack(std::make_unique<MessageObject>(109, 0, 1, true), false);
    }
};

// Two connected stacks that have exchanged their handshakes (and keys).
struct Pair {
    BenchStack sender;
    BenchStack receiver;
    Pair(bool compress, bool encrypt) : sender(compress, encrypt), receiver(compress, encrypt) { Cross(); }
    // Both outputs are swapped out before either is delivered, so bytes written in reply land in
    // the emptied vectors and not in the ones being read. Replies made here stay there; those of
    // the sender go ahead of the first batch.
    void Cross() {
        Bytes toReceiver;
        Bytes toSender;
        toReceiver.swap(sender.bottom->written);
        toSender.swap(receiver.bottom->written);
        receiver.bottom->Receive(toReceiver);
        sender.bottom->Receive(toSender);
    }
};

// Messages that fit in 1 MiB, counting ten bytes ahead of each body: 9532 for a body of 100 bytes,
// 1014 for 1024 and 15 for 65536. The minimum of one covers bodies larger than a batch.
size_t BatchCount(size_t bodySize) {
    return std::max<size_t>(1, kBatchBytes / (bodySize + 10));
}

// At most 64 different bodies, which the benches cycle through by index. The fixed seed gives the
// stacks and their baselines the same data.
std::vector<Bytes> Bodies(size_t bodySize) {
    std::mt19937 random(1);
    std::vector<Bytes> out;
    for (size_t i = 0; i < std::min<size_t>(BatchCount(bodySize), 64); ++i)
        out.push_back(Body(bodySize, random));
    return out;
}

// Counts bytes before compression, so the compressing runs report throughput in the same unit as
// the others. One iteration is a whole batch.
void Report(benchmark::State& state, size_t messages, size_t bodySize) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * messages * (bodySize + 10)));
}

// Send through one stack and receive through the other, message by message in batches.
void RunStacks(benchmark::State& state, bool compress, bool encrypt) {
    const auto bodySize = static_cast<size_t>(state.range(0));
    const std::vector<Bytes> bodies = Bodies(bodySize);
    const size_t count = BatchCount(bodySize);
    // Set up outside the timed loop, so the handshake is not measured, and kept for all
    // iterations, so the filters' state carries on from batch to batch as on a lasting connection.
    Pair pair(compress, encrypt);
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            const Bytes& body = bodies[i % bodies.size()];
            // Allocated for each message as part of the measured work; the StreamPtr below takes
            // it over.
            auto* message = new MessageObject(kType, 0, 1, true);
            message->Write(body.data(), static_cast<int32_t>(body.size()));
            pair.sender.adaptor->DataBack(StreamPtr(message), true);
        }
        // The batch is received only after all of it was sent, so reads cut across message
        // boundaries.
        pair.receiver.bottom->Receive(pair.sender.bottom->written);
        // Without this the next round would deliver the old bytes again. Clearing keeps the
        // capacity, so later batches need not regrow the vector.
        pair.sender.bottom->written.clear();
    }
    Report(state, count, bodySize);
}

void BM_Framing(benchmark::State& state) {
    RunStacks(state, false, false);
}
void BM_FramingCompression(benchmark::State& state) {
    RunStacks(state, true, false);
}
void BM_FramingEncryption(benchmark::State& state) {
    RunStacks(state, false, true);
}

// The same bytes copied into a message buffer, then into a received block and out again.
void BM_MemcpyBaseline(benchmark::State& state) {
    const auto bodySize = static_cast<size_t>(state.range(0));
    const std::vector<Bytes> bodies = Bodies(bodySize);
    const size_t count = BatchCount(bodySize);
    // All three buffers are allocated before timing, which leaves only the copies in the figure.
    Bytes message(bodySize + 10);
    Bytes wire(count * (bodySize + 10));
    Bytes received(bodySize + 10);
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(message.data() + 10, bodies[i % bodies.size()].data(), bodySize);
            // Messages lie end to end: with bodies of 100 bytes, message 3 starts at 330.
            std::memcpy(wire.data() + i * (bodySize + 10), message.data(), bodySize + 10);
        }
        for (size_t i = 0; i < count; ++i)
            std::memcpy(received.data(), wire.data() + i * (bodySize + 10), bodySize + 10);
        benchmark::DoNotOptimize(received.data());
    }
    Report(state, count, bodySize);
}

// One deflate stream and one inflate stream for the run, a sync flush per message, the inflate
// fed in blocks of the transport's size.
void BM_ZlibBaseline(benchmark::State& state) {
    const auto bodySize = static_cast<size_t>(state.range(0));
    const std::vector<Bytes> bodies = Bodies(bodySize);
    const size_t count = BatchCount(bodySize);
    // Zeroed so that zlib finds null allocator hooks and uses its own, and so that inflateInit
    // sees no input yet. Neither stream is reset between messages, so later ones can refer back to
    // earlier text.
    z_stream deflater{};
    z_stream inflater{};
    deflateInit(&deflater, 8);
    inflateInit(&inflater);
    Bytes message(bodySize + 10);
    Bytes wire;
    Bytes out(kBlock * 4);
    for (auto _ : state) {
        wire.clear();
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(message.data() + 10, bodies[i % bodies.size()].data(), bodySize);
            const size_t at = wire.size();
            // Room for the worst case plus some slack for the flush. The resize may move the
            // vector, so next_out is set only after it.
            wire.resize(at + deflateBound(&deflater, message.size()) + 16);
            deflater.next_in = message.data();
            deflater.avail_in = static_cast<uInt>(message.size());
            deflater.next_out = wire.data() + at;
            deflater.avail_out = static_cast<uInt>(wire.size() - at);
            deflate(&deflater, Z_SYNC_FLUSH);
            // Cuts off the part deflate left unused, so the next message follows directly.
            wire.resize(wire.size() - deflater.avail_out);
        }
        for (size_t at = 0; at < wire.size(); at += kBlock) {
            inflater.next_in = wire.data() + at;
            inflater.avail_in = static_cast<uInt>(std::min<size_t>(kBlock, wire.size() - at));
            // A full output buffer may mean more is pending, so inflate runs again until it leaves
            // space. If the output ended exactly at the buffer's end, the extra call just finds
            // nothing to do.
            do {
                inflater.next_out = out.data();
                inflater.avail_out = static_cast<uInt>(out.size());
                inflate(&inflater, Z_SYNC_FLUSH);
            } while (inflater.avail_out == 0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&deflater);
    inflateEnd(&inflater);
    Report(state, count, bodySize);
}

// Each message encrypted in place after its copy, the stream decrypted in blocks.
void BM_AesCtrBaseline(benchmark::State& state) {
    const auto bodySize = static_cast<size_t>(state.range(0));
    const std::vector<Bytes> bodies = Bodies(bodySize);
    const size_t count = BatchCount(bodySize);
    uint8_t key[32] = {1};
    uint8_t iv[16] = {2};
    // Both start from the same key and counter block, so their keystreams match byte for byte.
    AesCtr encrypt(key, iv);
    AesCtr decrypt(key, iv);
    Bytes wire(count * (bodySize + 10));
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t* message = wire.data() + i * (bodySize + 10);
            std::memcpy(message + 10, bodies[i % bodies.size()].data(), bodySize);
            encrypt.Apply(message, bodySize + 10);
        }
        // The blocks do not line up with the messages encrypted above. This works because counter
        // mode is a running keystream, and both sides consume exactly wire.size() bytes per
        // iteration.
        for (size_t at = 0; at < wire.size(); at += kBlock) {
            decrypt.Apply(wire.data() + at, std::min<size_t>(kBlock, wire.size() - at));
        }
        benchmark::DoNotOptimize(wire.data());
    }
    Report(state, count, bodySize);
}

// The body sizes, read back through state.range(0). With its ten leading bytes the largest exceeds
// one kBlock, so such a message never fits in a single read.
#define SIZES Arg(100)->Arg(1024)->Arg(65536)
BENCHMARK(BM_Framing)->SIZES;
BENCHMARK(BM_MemcpyBaseline)->SIZES;
BENCHMARK(BM_FramingCompression)->SIZES;
BENCHMARK(BM_ZlibBaseline)->SIZES;
BENCHMARK(BM_FramingEncryption)->SIZES;
BENCHMARK(BM_AesCtrBaseline)->SIZES;

} // namespace
} // namespace TheTovrik

BENCHMARK_MAIN();
