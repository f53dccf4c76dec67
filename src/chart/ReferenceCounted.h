#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// Base of every chart body. Counts are plain integers: chart bodies live on the GUI thread only.
class ReferenceCounted {
public:
    ReferenceCounted() = default;
    ReferenceCounted(const ReferenceCounted&) = delete;
    ReferenceCounted& operator=(const ReferenceCounted&) = delete;
    virtual ~ReferenceCounted() = default;

    // Resets every handle the body holds; breaks the graph apart before the last release.
    virtual void ReleaseChildren() {}

    int32_t AddRef() { return ++refCount_; }
    void Release();
    int32_t GetRefCount() const { return refCount_; }

    int32_t GetElementId() const { return elementId_; }
    void SetElementId(int32_t id) { elementId_ = id; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool IsDefined() const { return defined_ != 0; }
    void SetDefined() { defined_ = 1; }

    // A cell that holds this body until it is destroyed and nullptr afterwards; what non-owning
    // references keep.
    std::shared_ptr<ReferenceCounted*> GetLiveness();

private:
    int32_t refCount_ = 0;
    int32_t elementId_ = 0;
    std::string name_;
    uint8_t defined_ = 0;
    std::shared_ptr<ReferenceCounted*> liveness_;
};

} // namespace TheTovrik
