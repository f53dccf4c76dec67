/*
 * Counts references for the chart's handles: constructing or copying one adds a reference, while
 * destroying, reassigning or resetting it gives one back.
 */
#include "chart/ChartHandle.h"

namespace TheTovrik {

ChartHandle::ChartHandle(ReferenceCounted* body) : body_(body) {
    if (body_)
        body_->AddRef();
}

ChartHandle::ChartHandle(const ChartHandle& other) : ChartHandle(other.body_) {}

ChartHandle& ChartHandle::operator=(const ChartHandle& other) {
    if (body_ == other.body_)
        return *this;
    // The new body is held before the old one is released, since that release may free the object
    // that contains other.
    ReferenceCounted* old = body_;
    body_ = other.body_;
    if (body_)
        body_->AddRef();
    if (old)
        old->Release();
    return *this;
}

ChartHandle::~ChartHandle() {
    if (body_)
        body_->Release();
}

void ChartHandle::Reset() {
    if (!body_)
        return;
    // The handle is emptied first, so code reached from ReleaseChildren already sees it empty. The
    // children are reset even when other handles still share the body.
    ReferenceCounted* body = body_;
    body_ = nullptr;
    body->ReleaseChildren();
    body->Release();
}

ChartWeakRef::ChartWeakRef(const ChartHandle& handle) {
    if (handle.body_)
        liveness_ = handle.body_->GetLiveness();
}

ChartHandle ChartWeakRef::Lock() const {
    return ChartHandle(Get());
}

} // namespace TheTovrik
