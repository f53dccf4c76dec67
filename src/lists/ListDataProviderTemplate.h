/*
 * Wraps the listener operations of ListDataProvider in a lock of the chosen type. Each override
 * takes the provider lock, then calls the base method, so the sequence cannot change on another
 * thread while a notification walks it. Callbacks therefore run with this lock held, and a slow
 * listener delays every Subscribe, Unsubscribe and notification on the same table.
 */
#pragma once

#include "lists/ListDataProvider.h"
#include "util/Locks.h"

#include <vector>

namespace TheTovrik {

// A provider whose listener sequence is guarded by its own lock (the provider lock).
template <class LockType> class ListDataProviderTemplate : public ListDataProvider {
public:
    ListDataProviderTemplate() = default;
    // The copy has its own, fresh lock and the source's listeners.
    ListDataProviderTemplate(const ListDataProviderTemplate& other) : ListDataProvider() {
        // Only the source needs locking: no other thread can know the new object yet.
        KQLock_Guard<LockType> guard(other.providerLock_);
        CopySubscribers(other);
    }
    ListDataProviderTemplate& operator=(const ListDataProviderTemplate&) = delete;

    void Unsubscribe(ListUpdateNotification* listener) override {
        // With a real lock, this waits for a notification in progress on another thread to finish,
        // so the listener is not dropped halfway through a round.
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::Unsubscribe(listener);
    }
    void Subscribe(ListUpdateNotification* listener) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::Subscribe(listener);
    }

    void NotifyBeginUpdate() override {
        KQLock_Guard<LockType> guard(providerLock_);
        // The qualified call is needed: an unqualified one would dispatch back to this override
        // and recurse without end.
        ListDataProvider::NotifyBeginUpdate();
    }
    void NotifyEndUpdate() override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyEndUpdate();
    }
    void NotifyListCleared() override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyListCleared();
    }
    void NotifyListReloaded() override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyListReloaded();
    }
    void NotifyRowsInserted(int firstRow, int count) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyRowsInserted(firstRow, count);
    }
    void NotifyRowInserted(int row) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyRowInserted(row);
    }
    void NotifyRowsDeleting(int firstRow, int count) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyRowsDeleting(firstRow, count);
    }
    void NotifyRowsDeleted(int firstRow, int count) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyRowsDeleted(firstRow, count);
    }
    void NotifyIntCellChanged(int row, int storageIndex) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyIntCellChanged(row, storageIndex);
    }
    void NotifyDoubleCellChanged(int row, int storageIndex) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyDoubleCellChanged(row, storageIndex);
    }
    void NotifyStringCellChanged(int row, int storageIndex) override {
        KQLock_Guard<LockType> guard(providerLock_);
        ListDataProvider::NotifyStringCellChanged(row, storageIndex);
    }

protected:
    // Appends the source's listeners to this provider's own. The two provider locks are never
    // held together, so two tables assigned to each other cannot deadlock.
    void AppendSubscribersOf(const ListDataProviderTemplate& source) {
        std::vector<ListUpdateNotification*> listeners;
        {
            KQLock_Guard<LockType> sourceGuard(source.providerLock_);
            // Takes a copy, so the listeners can still be read after the source's lock is released
            // at the end of this block.
            listeners = source.SubscriberSnapshot();
        }
        KQLock_Guard<LockType> guard(providerLock_);
        // Existing listeners stay in front and duplicates are kept: own A, B plus source B, C
        // gives A, B, B, C.
        AppendSubscribers(listeners);
    }

private:
    // Mutable because copying locks a source that is passed as const.
    mutable LockType providerLock_;
};

} // namespace TheTovrik
