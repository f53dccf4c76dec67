#include "net/MessageTypeRegistry.h"

#include "util/KQException.h"
#include "util/Singleton.h"

#include <algorithm>

namespace TheTovrik {

GlobalPrototypeMap& GlobalMessagePrototypes() {
    return Singleton<GlobalPrototypeMap>::Instance();
}

std::unique_ptr<MessageObject> CreateFromGlobalPrototypes(uint32_t type, const void* bytes, int32_t length,
                                                          bool createPlain) {
    GlobalPrototypeMap& prototypes = GlobalMessagePrototypes();
    auto found = prototypes.find(type);
    if (found != prototypes.end() && found->second)
        return found->second->Create(bytes, length);
    if (createPlain)
        return std::make_unique<MessageObject>(bytes, length);
    return nullptr;
}

void MessageTypeRegistry::Register(std::unique_ptr<MessageObject> prototype) {
    if (!prototype)
        return;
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
    const auto type = static_cast<uint32_t>(prototype->GetType());
    (*next)[type] = std::shared_ptr<MessageObject>(std::move(prototype));
    prototypes_.store(std::move(next));
}

std::unique_ptr<MessageObject> MessageTypeRegistry::CreateMessage(const void* bytes, int32_t length,
                                                                  uint32_t& type) {
    static constexpr int32_t kTypeOffset = 6;
    type = 0;
    if (bytes && length >= kTypeOffset + 2) {
        const auto* frame = static_cast<const uint8_t*>(bytes);
        type = static_cast<uint32_t>(frame[kTypeOffset]) << 8 | frame[kTypeOffset + 1];
    }
    if (!bytes || length < MessageObject::kHeaderSize)
        KQ_THROW_STREAM(kStreamBadFormat);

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
    std::erase(*next, registry);
    next->push_back(registry);
    registries_.store(std::move(next));
}

std::unique_ptr<MessageObject> MessageTypeRegistryList::CreateMessage(const void* bytes, int32_t length) {
    std::unique_ptr<MessageObject> message;
    for (MessageTypeRegistry* registry : *registries_.load()) {
        uint32_t type = 0;
        message = registry->CreateMessage(bytes, length, type);
        if (message)
            break;
    }
    if (!message && createPlainForUnknown_)
        message = std::make_unique<MessageObject>(bytes, length);
    return message;
}

void MessageTypeRegistryList::SetCreatePlainForUnknown(bool createPlain) {
    createPlainForUnknown_ = createPlain;
}

} // namespace TheTovrik
