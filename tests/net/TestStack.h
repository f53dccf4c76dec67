#pragma once

#include "StackHarness.h"

#include "net/CompressionFilter.h"
#include "net/DefaultMessageBuilder.h"
#include "net/EncryptionFilter.h"
#include "net/EndPointAdaptor.h"
#include "net/ModuleToken.h"
#include "net/SessionEstablishedFilter.h"
#include "util/TimerThreadInterface.h"

#include <functional>
#include <memory>
#include <random>
#include <string>

namespace TheTovrik::testing {

// Lets tests look at the keys the filter derived.
class InspectableEncryptionFilter final : public EncryptionFilter {
public:
    using EncryptionFilter::EncryptionFilter;
    using EncryptionFilter::GetKeyExchange;
};

struct StackOptions {
    bool compress = false;
    // "S_COMPRESS:1": compression only when the peer's handshake asks for it.
    bool negotiateCompression = false;
    bool encrypt = false;
    // With a timer thread, a session filter that requires the peer's handshake.
    TimerThreadInterface* sessionTimers = nullptr;
    bool requiresSession = true;
    // Wishes of the handshake beyond the filters present.
    bool wantCompression = false;
    bool wantEncryption = false;
};

// End point, builder, the chosen stream filters and a wire end, as a connection would build them.
struct TestStack {
    RecordingEntry entry;
    TestRegistry registry;
    EndPointAdaptor* adaptor = nullptr;
    CompressionFilter* compression = nullptr;
    InspectableEncryptionFilter* encryption = nullptr;
    SessionEstablishedFilter* session = nullptr;
    std::unique_ptr<WireEnd> wire;

    explicit TestStack(const StackOptions& options, std::string name = "TCP:PEER:5000") {
        auto jar = std::make_unique<StackCookieJar>();
        jar->Set(StackCookie::kMsgTypeRegListPtr, &registry.List());
        auto a = std::make_unique<EndPointAdaptor>(entry, std::move(jar));
        adaptor = a.get();
        std::unique_ptr<StackElement> top = std::move(a);
        if (options.sessionTimers) {
            auto s = std::make_unique<SessionEstablishedFilter>(
                options.requiresSession, std::move(top), options.compress || options.wantCompression,
                options.encrypt || options.wantEncryption, *options.sessionTimers);
            session = s.get();
            top = std::move(s);
        }
        top = std::make_unique<DefaultMessageBuilder>(std::move(top));
        if (options.compress) {
            ModuleToken token(options.negotiateCompression ? "S_COMPRESS:1" : "S_COMPRESS");
            auto c = std::make_unique<CompressionFilter>(&token, std::move(top));
            compression = c.get();
            top = std::move(c);
        }
        if (options.encrypt) {
            ModuleToken token("S_SECURE_C");
            auto e = std::make_unique<InspectableEncryptionFilter>(&token, std::move(top));
            encryption = e.get();
            top = std::move(e);
        }
        wire = std::make_unique<WireEnd>(std::move(top), std::move(name));
    }

    // What the session filter does on connect: the handshake with the wish bits, in clear.
    bool SendHandshake(int32_t wishes) {
        return adaptor->DataBack(std::make_unique<MessageObject>(109, wishes, 1, true), false);
    }
    bool Send(int32_t type, int32_t cmd, const Octets& body) {
        auto* message = new MessageObject(type, cmd, 1, true);
        message->Write(body.data(), static_cast<int32_t>(body.size()));
        return adaptor->DataBack(StreamPtr(message), true);
    }
};

// Cuts a byte stream into blocks.
using Splitter = std::function<size_t(size_t remaining)>;

inline Splitter WholeBlocks() {
    return [](size_t remaining) { return remaining; };
}

inline Splitter OneByte() {
    return [](size_t) { return size_t{1}; };
}

inline Splitter RandomBlocks(std::mt19937& random, size_t largest) {
    return [&random, largest](size_t remaining) {
        std::uniform_int_distribution<size_t> size(1, largest);
        return std::min(remaining, size(random));
    };
}

// Moves what one stack wrote to the other, in blocks; false when the receiver refused a block.
inline bool Pump(TestStack& from, TestStack& to, const Splitter& split) {
    const Octets bytes = from.wire->TakeWritten();
    size_t position = 0;
    while (position < bytes.size()) {
        const size_t n = split(bytes.size() - position);
        if (!to.wire->Receive(bytes.data() + position, n))
            return false;
        position += n;
    }
    return true;
}

} // namespace TheTovrik::testing
