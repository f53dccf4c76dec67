/*
 * Deletes a body when its last counted reference goes, and tells non-owning references through a
 * shared cell.
 */
#include "chart/ReferenceCounted.h"

namespace TheTovrik {

void ReferenceCounted::Release() {
    if (--refCount_ != 0)
        return;
    // Cleared before the delete, so the cell does not point to a body under destruction.
    if (liveness_)
        *liveness_ = nullptr;
    delete this;
}

std::shared_ptr<ReferenceCounted*> ReferenceCounted::GetLiveness() {
    if (!liveness_)
        liveness_ = std::make_shared<ReferenceCounted*>(this);
    return liveness_;
}

} // namespace TheTovrik
