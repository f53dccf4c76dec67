/*
 * Holds the preferred-currency lists for the whole process behind one mutex; both functions copy a
 * complete list under the lock, so callers get no reference into the shared storage.
 */
#include "fields/PreferredCurrencies.h"

#include <array>
#include <mutex>

namespace TheTovrik {

namespace {

struct Lists {
    std::mutex lock;
    std::array<std::vector<int32_t>, kPreferredCurrencyListCount> lists;
};

Lists& TheLists() {
    // Built on the first call, which the language makes thread-safe, so the mutex exists before
    // anyone locks it.
    static Lists lists;
    return lists;
}

size_t Slot(int filter) {
    return filter >= 0 && filter < kPreferredCurrencyListCount ? static_cast<size_t>(filter) : 0;
}

} // namespace

void GetPreferredCurrencyList(int filter, std::vector<int32_t>& list) {
    Lists& all = TheLists();
    std::lock_guard guard(all.lock);
    list = all.lists[Slot(filter)];
}

void SetPreferredCurrencyList(const std::vector<int32_t>& list, int filter) {
    Lists& all = TheLists();
    std::lock_guard guard(all.lock);
    all.lists[Slot(filter)] = list;
}

} // namespace TheTovrik
