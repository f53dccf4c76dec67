/*
 * Keeps one process-wide pointer that Set replaces and Get returns, without owning it.
 */
#include "app/WorkspaceSite.h"

namespace TheTovrik {

namespace {

WorkspaceSite* current = nullptr;

} // namespace

WorkspaceSite* WorkspaceSite::Get() {
    return current;
}

void WorkspaceSite::Set(WorkspaceSite* site) {
    current = site;
}

} // namespace TheTovrik
