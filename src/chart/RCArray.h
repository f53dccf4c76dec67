#pragma once

#include "chart/ChartHandle.h"

#include <concepts>
#include <vector>

namespace TheTovrik {

// A counted array shared between bodies.
template <class T> class RCArrayImp : public ReferenceCounted {
public:
    void ReleaseChildren() override {
        if constexpr (std::derived_from<T, ChartHandle>) {
            for (T& item : items)
                item.Reset();
        }
    }

    std::vector<T> items;
};

template <class T> class RCArray : public ChartHandle {
public:
    RCArray() : ChartHandle(new RCArrayImp<T>) {}
    RCArray(RCArrayImp<T>* body, ShareBody) : ChartHandle(body) {}
    virtual ~RCArray() = default;
    RCArray(const RCArray&) = default;
    RCArray& operator=(const RCArray&) = default;

    // The array of a non-owning reference while it lives, else an empty handle.
    static RCArray FromWeak(const ChartWeakRef& ref) {
        return RCArray(static_cast<RCArrayImp<T>*>(ref.Get()), ShareBody{});
    }

    // An empty handle reads as an empty array.
    int32_t GetSize() const { return body_ ? static_cast<int32_t>(Items().size()) : 0; }
    std::vector<T>& Items() const { return static_cast<RCArrayImp<T>*>(body_)->items; }
};

} // namespace TheTovrik
