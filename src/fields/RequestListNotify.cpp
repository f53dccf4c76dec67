/*
 * Stores the process's current list provider as a plain pointer, neither owned nor deleted here.
 */
#include "fields/RequestListNotify.h"

namespace TheTovrik {

namespace {
RequestListNotify* provider = nullptr;
} // namespace

RequestListNotify* RequestListNotify::GetListProvider() {
    return provider;
}

void RequestListNotify::SetListProvider(RequestListNotify* listProvider) {
    provider = listProvider;
}

} // namespace TheTovrik
