#pragma once

#include "chart/ReferenceCounted.h"

namespace TheTovrik {

// Marks the constructors that make a handle share an existing body (or none).
struct ShareBody {};

// What every chart handle is: one pointer to a counted body, or none. Copies share the body;
// equality is identity of the body, never of contents.
class ChartHandle {
public:
    ChartHandle(const ChartHandle& other);
    ChartHandle& operator=(const ChartHandle& other);
    ~ChartHandle();

    // Empties the handle, lets the body reset the handles it holds, then releases it.
    void Reset();
    bool IsEmpty() const { return body_ == nullptr; }
    bool operator==(const ChartHandle& other) const { return body_ == other.body_; }
    // The body's count, 0 for an empty handle.
    int32_t GetRefCount() const { return body_ ? body_->GetRefCount() : 0; }

protected:
    ChartHandle() = default;
    // Shares body (adds a reference); nullptr gives an empty handle.
    explicit ChartHandle(ReferenceCounted* body);

    ReferenceCounted* body_ = nullptr;

    friend class ChartWeakRef;
};

// A reference that does not keep its body alive: the back references of the chart graph (an axis
// to its chart, a legend or data cursor to the chart's plot array) would otherwise keep the chart
// from ever being freed.
class ChartWeakRef {
public:
    ChartWeakRef() = default;
    explicit ChartWeakRef(const ChartHandle& handle);

    // The body while it lives, else nullptr.
    ReferenceCounted* Get() const { return liveness_ ? *liveness_ : nullptr; }
    // A handle sharing the body while it lives, else an empty handle.
    ChartHandle Lock() const;
    void Clear() { liveness_.reset(); }

private:
    std::shared_ptr<ReferenceCounted*> liveness_;
};

} // namespace TheTovrik
