/*
 * Forwards a feeder's row and cell updates to a target table whose columns may be arranged
 * differently. MapColumns pairs columns by name and type and fills one storage index map per type;
 * the Update methods then translate through these maps. Row numbers and row operations pass
 * through unchanged, so both sides must count rows alike. MapColumns has to succeed before any
 * cell value can get through.
 */
#include "lists/ListSubscriberAdaptor.h"

#include "lists/ListDefinition.h"

#include <string>

namespace TheTovrik {

ListSubscriberAdaptor::ListSubscriberAdaptor(ListDataSubscriber* target, ListDefinition* targetDefinition)
    : target_(target), targetDefinition_(targetDefinition) {}

bool ListSubscriberAdaptor::MapColumns(const ListDefinition* server, const ListDefinition* local) {
    // Cleared before the checks, so after a failed mapping no cell updates are forwarded, rather
    // than following the old pairs.
    intMap_.clear();
    doubleMap_.clear();
    stringMap_.clear();
    if (!server || !local)
        return false;
    // Id 0 matches any list: 0 and 7 are accepted, 5 and 7 are refused.
    if (server->GetListId() != 0 && local->GetListId() != 0 && server->GetListId() != local->GetListId())
        return false;
    std::unordered_map<std::string, int> serverColumns;
    for (int s = 0; s < server->GetColumnCount(); ++s)
        serverColumns[server->GetColumnName(s)] = s;
    for (int i = 0; i < local->GetColumnCount(); ++i) {
        auto found = serverColumns.find(local->GetColumnName(i));
        if (found == serverColumns.end() || server->GetColumnType(found->second) != local->GetColumnType(i))
            continue;
        IndexMap* map = nullptr;
        switch (local->GetColumnType(i)) {
        case ListColumnType::Integer:
            map = &intMap_;
            break;
        case ListColumnType::Double:
            map = &doubleMap_;
            break;
        case ListColumnType::String:
            map = &stringMap_;
            break;
        }
        if (map)
            (*map)[server->GetColumnStorageIndex(found->second)] = local->GetColumnStorageIndex(i);
    }
    // One matching column is enough; the unmatched ones are left out without an error.
    return !intMap_.empty() || !doubleMap_.empty() || !stringMap_.empty();
}

void ListSubscriberAdaptor::ClearRows() {
    target_->ClearRows();
}

int ListSubscriberAdaptor::InsertRows(int position, int count) {
    return target_->InsertRows(position, count);
}

void ListSubscriberAdaptor::EndInsertRow(int row) {
    target_->EndInsertRow(row);
}

int ListSubscriberAdaptor::DeleteRows(int firstRow, int count) {
    return target_->DeleteRows(firstRow, count);
}

void ListSubscriberAdaptor::UpdateInt(int32_t value, int row, int storageIndex) {
    auto mapped = intMap_.find(storageIndex);
    // A value for a column with no local partner is dropped silently.
    if (mapped != intMap_.end())
        target_->UpdateInt(value, row, mapped->second);
}

void ListSubscriberAdaptor::UpdateDouble(double value, int row, int storageIndex) {
    auto mapped = doubleMap_.find(storageIndex);
    if (mapped != doubleMap_.end())
        target_->UpdateDouble(value, row, mapped->second);
}

void ListSubscriberAdaptor::UpdateString(std::string_view text, int row, int storageIndex) {
    auto mapped = stringMap_.find(storageIndex);
    if (mapped != stringMap_.end())
        target_->UpdateString(text, row, mapped->second);
}

void ListSubscriberAdaptor::BeginUpdate() {
    target_->BeginUpdate();
}

void ListSubscriberAdaptor::EndUpdate() {
    target_->EndUpdate();
}

} // namespace TheTovrik
