/*
 * Turns received frames into typed messages by finding a prototype for the frame's type and
 * calling its Create. Published maps and registry vectors are not edited: writers copy, change and
 * swap them under a lock, while readers load the current one. The list flattens its registries'
 * maps into a snapshot and rebuilds that when a shared change counter moves. Registries are tried
 * in order, each followed by the process-wide map, and a setting decides what an unknown type
 * yields.
 */
#include "net/MessageTypeRegistry.h"

#include "util/KQException.h"
#include "util/Singleton.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// The result is borrowed from the map and is good only while its entry stays there.
const MessageObject* FindGlobalPrototype(uint32_t type) {
    GlobalPrototypeMap& prototypes = GlobalMessagePrototypes();
    if (prototypes.empty())
        return nullptr;
    auto found = prototypes.find(type);
    return found == prototypes.end() ? nullptr : found->second.get();
}

} // namespace

GlobalPrototypeMap& GlobalMessagePrototypes() {
    return Singleton<GlobalPrototypeMap>::Instance();
}

std::unique_ptr<MessageObject> CreateFromGlobalPrototypes(uint32_t type, const void* bytes, int32_t length,
                                                          bool createPlain) {
    // A prototype's answer is final here, even null; createPlain applies only when the type has no
    // prototype.
    if (const MessageObject* prototype = FindGlobalPrototype(type))
        return prototype->Create(bytes, length);
    if (createPlain)
        return std::make_unique<MessageObject>(bytes, length);
    return nullptr;
}

void MessageTypeRegistry::Register(std::unique_ptr<MessageObject> prototype) {
    if (!prototype)
        return;
    // Serialises writers, so two registrations at once cannot both copy the same map and lose one
    // of the entries.
    KQLock_Guard guard(lock_);
    const std::shared_ptr<const PrototypeMap> current = prototypes_.load();
    const bool filed = std::any_of(current->begin(), current->end(),
                                   [&](const auto& entry) { return entry.second.get() == prototype.get(); });
    if (filed) {
        // Already owned by this registry: the caller's pointer is a second handle on it.
        (void)prototype.release();
        return;
    }
    auto next = std::make_shared<PrototypeMap>(*current);
    // Read before the next statement moves prototype away. A prototype already filed under this
    // type is replaced, but lives on while an older map is still held.
    const auto type = static_cast<uint32_t>(prototype->GetType());
    (*next)[type] = std::shared_ptr<MessageObject>(std::move(prototype));
    prototypes_.store(std::move(next));
    // Counted after the store, so a reader that sees the new count also finds the new map.
    MessageTypeRegistryList::NoteChange();
}

std::unique_ptr<MessageObject> MessageTypeRegistry::CreateMessage(const void* bytes, int32_t length,
                                                                  uint32_t& type) {
    static constexpr int32_t kTypeOffset = 6;
    type = 0;
    // The type is reported even for a frame that is then refused: 8 or 9 bytes are enough to read
    // it but too few for a header. Bytes 0x0B 0xB8 give 3000.
    if (bytes && length >= kTypeOffset + 2) {
        const auto* frame = static_cast<const uint8_t*>(bytes);
        type = static_cast<uint32_t>(frame[kTypeOffset]) << 8 | frame[kTypeOffset + 1];
    }
    if (!bytes || length < MessageObject::kHeaderSize)
        KQ_THROW_STREAM(kStreamBadFormat);

    // Holding the map keeps its prototypes alive through Create, even if Register swaps in another
    // meanwhile.
    const std::shared_ptr<const PrototypeMap> prototypes = prototypes_.load();
    std::unique_ptr<MessageObject> message;
    auto found = prototypes->find(type);
    if (found != prototypes->end())
        message = found->second->Create(bytes, length);
    if (!message)
        message = CreateFromGlobalPrototypes(type, bytes, length, false);
    return message;
}

void MessageTypeRegistryList::Add(MessageTypeRegistry* registry) {
    if (!registry)
        return;
    KQLock_Guard guard(lock_);
    auto next = std::make_shared<RegistryVector>(*registries_.load());
    // Adding a registry again moves it to the end, so it is asked last and not twice. The list
    // stores a bare pointer, so the registry must outlive its use here.
    std::erase(*next, registry);
    next->push_back(registry);
    registries_.store(std::move(next));
    MessageTypeRegistryList::NoteChange();
}

MessageTypeRegistryList::MessageTypeRegistryList() {
    // A list may take the place of one that is gone: no snapshot of that one may serve it.
    MessageTypeRegistryList::NoteChange();
}

std::unique_ptr<MessageObject> MessageTypeRegistryList::CreateMessage(const void* bytes, int32_t length) {
    // Used for this call alone, so nothing looked up here is kept for the next frame.
    Snapshot snapshot;
    return CreateMessage(bytes, length, snapshot);
}

void MessageTypeRegistryList::Refresh(Snapshot& snapshot) const {
    // The counter first: a change that lands while the maps are read is seen at the next frame.
    snapshot.generation_ = changes_.load(std::memory_order_acquire);
    snapshot.list_ = this;
    snapshot.entries_.clear();
    snapshot.maps_.clear();
    const std::shared_ptr<const RegistryVector> registries = registries_.load();
    for (MessageTypeRegistry* registry : *registries) {
        std::shared_ptr<const MessageTypeRegistry::PrototypeMap> map = registry->prototypes_.load();
        const auto place = static_cast<uint32_t>(snapshot.maps_.size());
        for (const auto& [type, prototype] : *map)
            snapshot.entries_.push_back({type, place, prototype.get()});
        // The entries point straight at prototypes; keeping each map in the snapshot is what keeps
        // those pointers valid.
        snapshot.maps_.push_back(std::move(map));
    }
    snapshot.registryCount_ = static_cast<uint32_t>(registries->size());
    snapshot.lastType_ = Snapshot::kNoType;
    snapshot.lastPrototype_ = nullptr;
    // Groups entries by type and, within a type, by registry order, so a binary search lands on
    // the earliest registry that knows the type.
    std::sort(snapshot.entries_.begin(), snapshot.entries_.end(), [](const auto& a, const auto& b) {
        return a.type != b.type ? a.type < b.type : a.registry < b.registry;
    });
}

// Asks the registries in order as MessageTypeRegistry::CreateMessage would, each in turn: its
// prototype for the type, then the process-wide one.
std::unique_ptr<MessageObject> MessageTypeRegistryList::Search(const void* bytes, int32_t length,
                                                               Snapshot& snapshot) const {
    // The counter is shared between lists, so it cannot tell them apart; a snapshot filled by
    // another list must be rebuilt even when the counts agree.
    if (snapshot.list_ != this ||
        snapshot.generation_ != changes_.load(std::memory_order_acquire))
        Refresh(snapshot);
    // Comes before the frame check, so with no registries a null or short frame gives null, unless
    // plain messages are enabled, whose constructor throws.
    if (snapshot.registryCount_ == 0)
        return CreateUnknown(bytes, length);
    if (!bytes || length < MessageObject::kHeaderSize)
        KQ_THROW_STREAM(kStreamBadFormat);
    const uint32_t type = ParseMessageHeader(static_cast<const uint8_t*>(bytes)).type;
    auto entry = std::lower_bound(snapshot.entries_.begin(), snapshot.entries_.end(), type,
                                  [](const auto& e, uint32_t t) { return e.type < t; });
    // The first registry's own prototype answers almost every frame.
    if (entry != snapshot.entries_.end() && entry->type == type && entry->registry == 0) {
        snapshot.lastType_ = type;
        snapshot.lastEntry_ = static_cast<uint32_t>(entry - snapshot.entries_.begin());
        snapshot.lastPrototype_ = entry->prototype;
        if (std::unique_ptr<MessageObject> message = entry->prototype->Create(bytes, length))
            return message;
        // This prototype declined; stepping past it keeps CreateFromRest from asking it again.
        ++entry;
    }
    return CreateFromRest(bytes, length, snapshot, type, static_cast<size_t>(entry - snapshot.entries_.begin()));
}

std::unique_ptr<MessageObject> MessageTypeRegistryList::CreateFromRest(const void* bytes, int32_t length,
                                                                       const Snapshot& snapshot, uint32_t type,
                                                                       size_t next) const {
    auto entry = snapshot.entries_.begin() + static_cast<std::ptrdiff_t>(next);
    // Looked up only when a registry could not answer.
    const MessageObject* global = nullptr;
    bool globalLooked = false;
    // Starts at registry 0 even if its own prototype has declined, since its turn at the
    // process-wide one is still due. With three registries, a type held by 0 and 2 and all
    // declining, the order is 0, global, global, 2, global.
    for (uint32_t place = 0; place < snapshot.registryCount_; ++place) {
        if (entry != snapshot.entries_.end() && entry->type == type && entry->registry == place) {
            std::unique_ptr<MessageObject> message = entry->prototype->Create(bytes, length);
            ++entry;
            if (message)
                return message;
        }
        // A separate flag, because a null global may also mean that the lookup ran and found
        // nothing.
        if (!globalLooked) {
            global = FindGlobalPrototype(type);
            globalLooked = true;
        }
        if (global) {
            if (std::unique_ptr<MessageObject> message = global->Create(bytes, length))
                return message;
        }
    }
    return CreateUnknown(bytes, length);
}

std::unique_ptr<MessageObject> MessageTypeRegistryList::CreateUnknown(const void* bytes, int32_t length) const {
    if (createPlainForUnknown_)
        return std::make_unique<MessageObject>(bytes, length);
    return nullptr;
}

void MessageTypeRegistryList::SetCreatePlainForUnknown(bool createPlain) {
    // Needs no NoteChange: CreateUnknown reads the flag itself, and Refresh does not copy it into
    // snapshots.
    createPlainForUnknown_ = createPlain;
}

} // namespace TheTovrik
