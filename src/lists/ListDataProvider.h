#pragma once

#include "lists/ListUpdateNotification.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// How a reader sees a table: rows of typed cells and the listeners that hear its changes.
// The provider does not own its listeners.
class ListDataProvider {
public:
    ListDataProvider() = default;
    // A copy is heard by the same listeners as its source.
    ListDataProvider(const ListDataProvider& other) { CopySubscribers(other); }
    ListDataProvider& operator=(const ListDataProvider&) = delete;
    virtual ~ListDataProvider() = default;

    // Removes the first occurrence; an unknown listener is ignored.
    virtual void Unsubscribe(ListUpdateNotification* listener);
    // No test for duplicates: a listener subscribed twice hears everything twice.
    virtual void Subscribe(ListUpdateNotification* listener);
    // Hold the table still (its list lock) across several reads.
    virtual void Lock() const = 0;
    virtual void Unlock() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int32_t GetInt(int row, int storageIndex) const = 0;
    virtual double GetDouble(int row, int storageIndex) const = 0;
    // Valid until the cell changes or the table is destroyed.
    virtual const std::string& GetString(int row, int storageIndex) const = 0;

    virtual void NotifyBeginUpdate();
    virtual void NotifyEndUpdate();
    virtual void NotifyListCleared();
    virtual void NotifyListReloaded();
    virtual void NotifyRowsInserted(int firstRow, int count);
    virtual void NotifyRowInserted(int row);
    virtual void NotifyRowsDeleting(int firstRow, int count);
    virtual void NotifyRowsDeleted(int firstRow, int count);
    virtual void NotifyIntCellChanged(int row, int storageIndex);
    virtual void NotifyDoubleCellChanged(int row, int storageIndex);
    virtual void NotifyStringCellChanged(int row, int storageIndex);

protected:
    // Appends every listener of the source, keeping its order.
    void CopySubscribers(const ListDataProvider& source) { AppendSubscribers(source.listeners_); }
    void AppendSubscribers(const std::vector<ListUpdateNotification*>& listeners);
    std::vector<ListUpdateNotification*> SubscriberSnapshot() const { return listeners_; }

private:
    template <class Call> void ForEachListener(Call call);

    std::vector<ListUpdateNotification*> listeners_;
};

} // namespace TheTovrik
