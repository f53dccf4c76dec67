/*
 * Creates the interface definitions on demand, one per kind, and hands out plain pointers while
 * keeping ownership itself. A lookup first reads an atomic slot without locking; when that is
 * empty it takes the lock, creates the object and publishes it for later callers. Kinds that are
 * out of range or cannot be created fall back to the general definition. The pointers hold until
 * DestroyInterfaceDefinitions runs.
 */
#include "interface/InterfaceDefinitionRegistry.h"

#include "interface/IfaceDefPredefined.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

namespace TheTovrik {

namespace {

class DefinitionRegistry {
public:
    static DefinitionRegistry& Process() {
        static DefinitionRegistry registry;
        return registry;
    }

    // Null comes back only when the general definition itself cannot be created.
    InterfaceDefinition* Get(int32_t kind) {
        if (kind <= InterfaceKindGeneral || kind >= InterfaceKindCount)
            return GetOrCreate(InterfaceKindGeneral);
        InterfaceDefinition* definition = GetOrCreate(kind);
        return definition ? definition : GetOrCreate(InterfaceKindGeneral);
    }

    void DestroyAll() {
        std::lock_guard guard(lock_);
        for (int32_t kind = 0; kind < InterfaceKindCount; ++kind) {
            // Cleared before the object goes, so a lookup that finds the slot empty waits at the
            // lock instead of taking a dying pointer.
            slots_[kind].store(nullptr, std::memory_order_release);
            owned_[kind].reset();
        }
    }

private:
    InterfaceDefinition* GetOrCreate(int32_t kind) {
        if (InterfaceDefinition* definition = slots_[kind].load(std::memory_order_acquire))
            return definition;
        std::lock_guard guard(lock_);
        // Checked again under the lock, because another thread may have created the object between
        // the load above and this point.
        if (!owned_[kind]) {
            owned_[kind] = Create(kind);
            slots_[kind].store(owned_[kind].get(), std::memory_order_release);
        }
        return owned_[kind].get();
    }

    static std::unique_ptr<InterfaceDefinition> Create(int32_t kind) {
        try {
            switch (kind) {
            case 1:
                return std::make_unique<IfaceDefGeneral>();
            case 2:
                return std::make_unique<IfaceDefScreen>();
            case 3:
                return std::make_unique<IfaceDefDataCalc>();
            case 4:
                return std::make_unique<IfaceDefTovrikScreen>();
            case 5:
                return std::make_unique<IfaceDefChart>();
            case 6:
                return std::make_unique<IfaceDefSymbolDataDef>();
            case 7:
                return std::make_unique<IfaceDefPersistentWorkspace>();
            case 8:
                return std::make_unique<IfaceDefGovPXRecord>();
            case 9:
                return std::make_unique<IfaceDefGovPXArchive>();
            case 10:
                return std::make_unique<IfaceDefTigerArchive>();
            case 11:
                return std::make_unique<IfaceDefCMEArchive>();
            default:
                return nullptr;
            }
        } catch (const std::bad_alloc&) {
            // Leaves the slot empty, so the next request for this kind tries again.
            return nullptr;
        }
    }

    std::mutex lock_;
    std::array<std::atomic<InterfaceDefinition*>, InterfaceKindCount> slots_{};
    std::array<std::unique_ptr<InterfaceDefinition>, InterfaceKindCount> owned_;
};

} // namespace

InterfaceDefinition* GetInterfaceDefinition(int32_t kind) {
    return DefinitionRegistry::Process().Get(kind);
}

void CreateGeneralDefinition() {
    // With the fallback already in its slot, later requests for unknown kinds need no allocation.
    GetInterfaceDefinition(InterfaceKindGeneral);
}

void DestroyInterfaceDefinitions() {
    DefinitionRegistry::Process().DestroyAll();
}

} // namespace TheTovrik
