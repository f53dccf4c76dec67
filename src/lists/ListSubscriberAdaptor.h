#pragma once

#include "lists/ListDataSubscriber.h"

#include <cstdint>
#include <unordered_map>

namespace TheTovrik {

class ListDefinition;

// Sits between a server's list stream and a local list whose columns differ from the server's:
// cell updates move from the server's storage index to the local column of the same name and
// type; cells of server columns the local list lacks are dropped. Row operations pass unchanged.
class ListSubscriberAdaptor : public ListDataSubscriber {
public:
    ListSubscriberAdaptor(ListDataSubscriber* target, ListDefinition* targetDefinition);

    // False when the two definitions name different lists (ids other than 0) or nothing maps.
    bool MapColumns(const ListDefinition* server, const ListDefinition* local);

    ListDataSubscriber* GetTarget() const { return target_; }
    ListDefinition* GetTargetDefinition() const { return targetDefinition_; }

    void ClearRows() override;
    int InsertRows(int position, int count) override;
    void EndInsertRow(int row) override;
    int DeleteRows(int firstRow, int count) override;
    void UpdateInt(int32_t value, int row, int storageIndex) override;
    void UpdateDouble(double value, int row, int storageIndex) override;
    void UpdateString(std::string_view text, int row, int storageIndex) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    using IndexMap = std::unordered_map<int32_t, int32_t>;

    ListDataSubscriber* target_;
    ListDefinition* targetDefinition_;
    // Server storage index to local storage index, per value type.
    IndexMap intMap_;
    IndexMap doubleMap_;
    IndexMap stringMap_;
};

} // namespace TheTovrik
