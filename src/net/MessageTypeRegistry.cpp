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
    if (IsFiled(prototype.get())) {
        // Already owned by this registry: the caller's pointer is a second handle on it.
        (void)prototype.release();
        return;
    }
    const auto type = static_cast<uint32_t>(prototype->GetType());
    prototypes_[type] = std::move(prototype);
}

bool MessageTypeRegistry::IsFiled(const MessageObject* prototype) const {
    return std::any_of(prototypes_.begin(), prototypes_.end(),
                       [prototype](const auto& entry) { return entry.second.get() == prototype; });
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

    KQLock_Guard guard(lock_);
    std::unique_ptr<MessageObject> message;
    auto found = prototypes_.find(type);
    if (found != prototypes_.end())
        message = found->second->Create(bytes, length);
    if (!message)
        message = CreateFromGlobalPrototypes(type, bytes, length, false);
    return message;
}

void MessageTypeRegistryList::Add(MessageTypeRegistry* registry) {
    if (!registry)
        return;
    KQLock_Guard guard(lock_);
    std::erase(registries_, registry);
    registries_.push_back(registry);
}

std::unique_ptr<MessageObject> MessageTypeRegistryList::CreateMessage(const void* bytes, int32_t length) {
    std::unique_ptr<MessageObject> message;
    bool createPlain = false;
    {
        KQLock_Guard guard(lock_);
        for (MessageTypeRegistry* registry : registries_) {
            uint32_t type = 0;
            message = registry->CreateMessage(bytes, length, type);
            if (message)
                break;
        }
        createPlain = createPlainForUnknown_;
    }
    if (!message && createPlain)
        message = std::make_unique<MessageObject>(bytes, length);
    return message;
}

void MessageTypeRegistryList::SetCreatePlainForUnknown(bool createPlain) {
    KQLock_Guard guard(lock_);
    createPlainForUnknown_ = createPlain;
}

} // namespace TheTovrik
