/*
 * Keeps the ordered sequence of listeners and passes each table event to them one after another,
 * on the caller's thread. Every Notify method wraps its arguments in a lambda and hands it to
 * ForEachListener, so delivery follows subscription order. Nothing here locks;
 * ListDataProviderTemplate adds that around these same methods.
 */
#include "lists/ListDataProvider.h"

#include <algorithm>

namespace TheTovrik {

void ListDataProvider::Unsubscribe(ListUpdateNotification* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    // A listener subscribed twice stays subscribed once after this, and the order of the rest is
    // kept.
    if (it != listeners_.end())
        listeners_.erase(it);
}

void ListDataProvider::Subscribe(ListUpdateNotification* listener) {
    listeners_.push_back(listener);
}

void ListDataProvider::AppendSubscribers(const std::vector<ListUpdateNotification*>& listeners) {
    // The argument must not be this object's own vector, because insert forbids a source range
    // inside the vector it grows.
    listeners_.insert(listeners_.end(), listeners.begin(), listeners.end());
}

// Walks by position, re-reading the size, so that a listener that (against the rules) changes
// the sequence from inside a notification cannot leave us on a dangling iterator.
template <class Call> void ListDataProvider::ForEachListener(Call call) {
    for (size_t i = 0; i < listeners_.size(); ++i)
        call(*listeners_[i]);
}

void ListDataProvider::NotifyBeginUpdate() {
    ForEachListener([](ListUpdateNotification& l) { l.OnBeginUpdate(); });
}

void ListDataProvider::NotifyEndUpdate() {
    ForEachListener([](ListUpdateNotification& l) { l.OnEndUpdate(); });
}

void ListDataProvider::NotifyListCleared() {
    ForEachListener([](ListUpdateNotification& l) { l.OnListCleared(); });
}

void ListDataProvider::NotifyListReloaded() {
    ForEachListener([](ListUpdateNotification& l) { l.OnListReloaded(); });
}

// Announces a range as a whole; ListIndex ignores it and enters rows one at a time on
// OnRowInserted.
void ListDataProvider::NotifyRowsInserted(int firstRow, int count) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnRowsInserted(firstRow, count); });
}

void ListDataProvider::NotifyRowInserted(int row) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnRowInserted(row); });
}

void ListDataProvider::NotifyRowsDeleting(int firstRow, int count) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnRowsDeleting(firstRow, count); });
}

void ListDataProvider::NotifyRowsDeleted(int firstRow, int count) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnRowsDeleted(firstRow, count); });
}

// Storage indexes count within one type, so index 2 here and index 2 in NotifyDoubleCellChanged
// name different columns; the method called tells which type is meant.
void ListDataProvider::NotifyIntCellChanged(int row, int storageIndex) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnIntCellChanged(row, storageIndex); });
}

void ListDataProvider::NotifyDoubleCellChanged(int row, int storageIndex) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnDoubleCellChanged(row, storageIndex); });
}

void ListDataProvider::NotifyStringCellChanged(int row, int storageIndex) {
    ForEachListener([=](ListUpdateNotification& l) { l.OnStringCellChanged(row, storageIndex); });
}

} // namespace TheTovrik
