#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <typeinfo>

namespace TheTovrik {

struct SingletonEntry {
    void* instance = nullptr;
    int32_t count = 0;
};

// The process singleton map: one entry per type name, never freed. The program is one binary,
// so the map is an ordinary process global; it is never published anywhere else.
class SingletonRegistry {
public:
    static SingletonRegistry& Process();

    // The per-type creation lock; held while the type's instance is made.
    std::recursive_mutex& CreationLock(const std::type_info& singletonType);
    // The entry of a type, inserted empty when absent.
    SingletonEntry& Entry(const std::type_info& type);
};

// One instance of T per process, made on first use and kept until the process ends.
template <class T> class Singleton {
public:
    static T& Instance() {
        SingletonEntry* entry = cache_.load(std::memory_order_acquire);
        if (!entry)
            entry = Create();
        return *static_cast<T*>(entry->instance);
    }

private:
    static SingletonEntry* Create() {
        SingletonRegistry& registry = SingletonRegistry::Process();
        std::lock_guard creation(registry.CreationLock(typeid(Singleton<T>)));
        if (SingletonEntry* entry = cache_.load(std::memory_order_acquire))
            return entry;
        SingletonEntry& entry = registry.Entry(typeid(T));
        if (++entry.count == 1)
            entry.instance = new T();
        cache_.store(&entry, std::memory_order_release);
        return &entry;
    }

    static inline std::atomic<SingletonEntry*> cache_{nullptr};
};

} // namespace TheTovrik
