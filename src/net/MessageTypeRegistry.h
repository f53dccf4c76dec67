#pragma once

#include "net/MessageObject.h"
#include "util/Locks.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TheTovrik {

// The process-wide prototypes, consulted by every registry as a last resort.
using GlobalPrototypeMap = std::map<unsigned int, std::unique_ptr<MessageObject>>;
GlobalPrototypeMap& GlobalMessagePrototypes();

// The prototype filed under type in the process-wide map makes the message; without one, a
// plain MessageObject when createPlain is set, else nothing.
std::unique_ptr<MessageObject> CreateFromGlobalPrototypes(uint32_t type, const void* bytes, int32_t length,
                                                          bool createPlain);

// Maps a message type to the prototype that makes typed messages from received frames.
class MessageTypeRegistry {
public:
    using PrototypeMap = std::map<uint32_t, std::shared_ptr<MessageObject>>;

    MessageTypeRegistry() = default;
    MessageTypeRegistry(const MessageTypeRegistry&) = delete;
    MessageTypeRegistry& operator=(const MessageTypeRegistry&) = delete;

    // Files the prototype under its GetType(), replacing the one filed there before. A prototype
    // object that is already filed stays where it is and nothing changes.
    void Register(std::unique_ptr<MessageObject> prototype);

    // type receives the frame's header type before any prototype runs (0 when the frame is too
    // short to hold one). A frame shorter than a header throws StreamException 7; a prototype's
    // StreamException passes through. Nothing filed for the type: null.
    std::unique_ptr<MessageObject> CreateMessage(const void* bytes, int32_t length, uint32_t& type);

private:
    friend class MessageTypeRegistryList;

    // Every received message reads the prototypes; registering is rare and mostly at start-up.
    // So readers take the current map without a lock, and a registration publishes a new one;
    // a map (with its prototypes) lives as long as someone still reads it.
    std::atomic<std::shared_ptr<const PrototypeMap>> prototypes_{std::make_shared<const PrototypeMap>()};
    KQLocal_Lock lock_; // serialises registrations
};

// The registries of one connection, asked in order.
class MessageTypeRegistryList {
public:
    // What one reader (a stack's message builder) keeps between frames: the prototypes of the
    // list's registries as they stood when it last looked, flattened and sorted by type. It is
    // taken again only after a registration or an addition anywhere in the process, so a frame
    // costs a counter read and a search instead of a load of every registry.
    class Snapshot {
    public:
        Snapshot() = default;

    private:
        static constexpr uint32_t kNoType = 0xFFFFFFFF;
        friend class MessageTypeRegistryList;
        struct Entry {
            uint32_t type;
            uint32_t registry; // its place in the list
            const MessageObject* prototype;
        };
        const MessageTypeRegistryList* list_ = nullptr;
        uint64_t generation_ = 0;
        uint32_t registryCount_ = 0;
        // The type of the last frame the first registry's own prototype was asked for (no 16-bit
        // type matches the start value), with its entry.
        uint32_t lastType_ = kNoType;
        uint32_t lastEntry_ = 0;
        const MessageObject* lastPrototype_ = nullptr;
        std::vector<Entry> entries_; // by type, then by place in the list
        // Keep the prototypes alive while they are looked at, whatever is registered meanwhile.
        std::vector<std::shared_ptr<const MessageTypeRegistry::PrototypeMap>> maps_;
    };

    MessageTypeRegistryList();
    virtual ~MessageTypeRegistryList() = default;
    MessageTypeRegistryList(const MessageTypeRegistryList&) = delete;
    MessageTypeRegistryList& operator=(const MessageTypeRegistryList&) = delete;

    // Appends the registry (not owned), moving it to the end when it is already listed.
    void Add(MessageTypeRegistry* registry);
    // The first registry that knows the frame's type makes the message; when none does, a plain
    // MessageObject if SetCreatePlainForUnknown(true), else null.
    std::unique_ptr<MessageObject> CreateMessage(const void* bytes, int32_t length);
    // The same, for a reader that keeps its own snapshot of the prototypes. Frames mostly come
    // in runs of one type: while the snapshot stands, the prototype that was asked for the last
    // frame's type is asked again without a search.
    std::unique_ptr<MessageObject> CreateMessage(const void* bytes, int32_t length, Snapshot& snapshot) const {
        if (snapshot.list_ == this && snapshot.generation_ == changes_.load(std::memory_order_acquire) && bytes &&
            length >= MessageObject::kHeaderSize) {
            const uint32_t type = ParseMessageHeader(static_cast<const uint8_t*>(bytes)).type;
            if (type == snapshot.lastType_) {
                if (std::unique_ptr<MessageObject> message = snapshot.lastPrototype_->Create(bytes, length))
                    return message;
                return CreateFromRest(bytes, length, snapshot, type, size_t{snapshot.lastEntry_} + 1);
            }
        }
        return Search(bytes, length, snapshot);
    }

    void SetCreatePlainForUnknown(bool createPlain);

private:
    friend class MessageTypeRegistry;
    using RegistryVector = std::vector<MessageTypeRegistry*>;

    // Advanced by every registration, addition and new list: a snapshot taken at another value may
    // be out of date. Changes are rare (mostly while connections are set up), reads are per frame.
    static void NoteChange() { changes_.fetch_add(1, std::memory_order_acq_rel); }
    static inline std::atomic<uint64_t> changes_{1};

    void Refresh(Snapshot& snapshot) const;
    // CreateMessage without the last frame's prototype: a search of the snapshot.
    std::unique_ptr<MessageObject> Search(const void* bytes, int32_t length, Snapshot& snapshot) const;
    // The rest of the search from the snapshot's entry next on (past the first registry's own
    // prototype once that has declined), kept out of the path of a frame it answers.
    [[gnu::noinline]] std::unique_ptr<MessageObject> CreateFromRest(const void* bytes, int32_t length,
                                                                    const Snapshot& snapshot, uint32_t type,
                                                                    size_t next) const;
    // A plain message when unknown types make one, else null.
    std::unique_ptr<MessageObject> CreateUnknown(const void* bytes, int32_t length) const;

    // Read without a lock for every received message, as the prototypes are.
    std::atomic<std::shared_ptr<const RegistryVector>> registries_{std::make_shared<const RegistryVector>()};
    KQLocal_Lock lock_; // serialises additions
    std::atomic<bool> createPlainForUnknown_{false};
};

} // namespace TheTovrik
