#pragma once

#include "lists/IntListIndex.h"
#include "lists/ListDataProviderTemplate.h"
#include "lists/ListDataSubscriber.h"
#include "lists/ListDefinition.h"
#include "lists/StringListIndex.h"
#include "util/Locks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

// Key of the plain first column, whose value opens a row of the text form without a key.
inline constexpr char kPlainColumnKey = 0;
// A key any number of columns may carry; server-fed tables give it to every column.
inline constexpr char kSharedColumnKey = '\xAD';
inline constexpr char kRowSeparator = '|';
inline constexpr char kEscapeChar = '\\';

// One column of a table.
struct ColumnInfo {
    std::string name;
    char key = kPlainColumnKey;
    ListColumnType type = ListColumnType::Integer;
    // Position among the columns of the same type.
    int storageIndex = -1;
    double doubleDefault = 0.0;
    int32_t intDefault = 0;
    std::string stringDefault;
};

// A table of typed columns declared at run time, stored column by column, that announces its
// changes to its listeners and reads and writes the one-line '|' text form. LockType is
// KQNull_Lock for tables of one thread and KQLocal_Lock for tables shared between threads.
//
// Two locks: the list lock (rows, cells, columns, indexes) and the provider lock (listeners).
// Notifications go out with the list lock held, so the list lock is always taken first.
template <class LockType>
class ColumnInfoListBase : public ListDataProviderTemplate<LockType>,
                           public ListDataSubscriber,
                           public ListDefinition {
public:
    ColumnInfoListBase();
    // The copy is heard by the source's listeners (not by the source's indexes, which belong to
    // the source) and has no indexes of its own. The source is read without its lock.
    ColumnInfoListBase(const ColumnInfoListBase& other);
    // Adds the source's listeners to this table's own and copies its contents.
    ColumnInfoListBase& operator=(const ColumnInfoListBase& other);
    ~ColumnInfoListBase() override;

    // ListDataProvider
    void Lock() const override;
    void Unlock() const override;
    int GetRowCount() const override;
    // Outside the columns of the type or the column's cells: -1, -1.0 or the empty text.
    int32_t GetInt(int row, int storageIndex) const override;
    double GetDouble(int row, int storageIndex) const override;
    const std::string& GetString(int row, int storageIndex) const override;

    virtual void ReservedHook(int);
    // Row -1 gives all rows joined by '|'; a row out of range gives the empty text.
    virtual void GetText(std::string& text, int row) const;
    // Row -1 replaces the whole content and announces only ListReloaded; an existing row is
    // replaced by the first row of the text, cell by cell. Null text changes nothing.
    virtual int SetText(const char* text, int row);
    // Appends the rows of the text; returns the first new row, -1 for a null text.
    virtual int AppendText(const char* text);
    // The new column's storage index, or -1 when the key is refused.
    virtual int AddIntColumn(char key, int32_t defaultValue, std::string_view name);
    virtual int AddDoubleColumn(char key, double defaultValue, std::string_view name);
    // Key 0 is accepted for the first column only.
    virtual int AddStringColumn(char key, std::string_view defaultValue, std::string_view name);
    // Of the first column with that name (byte for byte); -1 when there is none.
    virtual int FindColumnStorageIndex(std::string_view name) const;
    virtual int FindColumnType(std::string_view name) const;
    // Gives each column shorter than rowCount one cell holding its default.
    virtual void FillMissingCells(int rowCount);

    // ListDataSubscriber
    void ClearRows() override;
    // Keeps the list lock until the matching EndInsertRow, so no other thread sees the row
    // half filled. Returns -1 (and opens nothing) for a negative count or a position below -1.
    int InsertRows(int position, int count) override;
    void EndInsertRow(int row) override;
    // Returns 0 for a negative first row or count.
    int DeleteRows(int firstRow, int count) override;
    void UpdateInt(int32_t value, int row, int storageIndex) override;
    void UpdateDouble(double value, int row, int storageIndex) override;
    void UpdateString(std::string_view text, int row, int storageIndex) override;
    void BeginUpdate() override;
    void EndUpdate() override;

    // ListDefinition
    int GetListId() const override;
    int GetColumnCount() const override;
    const std::string& GetColumnName(int column) const override;
    ListColumnType GetColumnType(int column) const override;
    int GetColumnStorageIndex(int column) const override;

    bool IsKeyCharInUse(char key) const;
    // A copy of the column's record; a default record when there is no such column.
    ColumnInfo FindColumnInfo(ListColumnType type, int storageIndex) const;
    ColumnInfo FindColumnInfoByName(std::string_view name) const;
    // The non-zero keys of all columns, in column order.
    std::string GetKeyChars() const;
    // Precedes backslash, '|' and every column key with a backslash.
    std::string EscapeText(std::string_view text) const;
    std::string FormatRowText(int row) const;
    // Replaces columns and cells with the source's, without notifications. The source is read
    // without its lock, so the caller keeps it still.
    void CopyContents(const ColumnInfoListBase& source);

    // An index on the column, kept current from this table's notifications.
    bool AddIntIndex(int storageIndex);
    bool AddStringIndex(int storageIndex);
    // The first row after startRow (-1: from the top) whose cell equals the value; -1 if none.
    int FindRowByInt(int32_t value, int storageIndex, int startRow) const;
    int FindRowByString(std::string_view text, int storageIndex, int startRow) const;

protected:
    void SetListId(int listId);
    // Without list locking: for derived tables that hold the lock already.
    const std::vector<ColumnInfo>& Columns() const { return columns_; }
    int CellCount(const ColumnInfo& column) const;
    void AppendDefaultCell(const ColumnInfo& column);
    // The last cell of the integer column, or nothing when it has no cell yet.
    std::optional<int32_t> LastIntCell(int storageIndex) const;
    void AppendIntCell(int storageIndex, int32_t value);

private:
    using Guard = KQLock_Guard<LockType>;

    // Declares a column stored at the end of its type's storage; returns its storage index.
    template <class Storage>
    int AddColumn(std::string_view name, char key, ListColumnType type, Storage& storage, ColumnInfo column);
    bool CellExists(size_t columnCells, int row) const;
    void AppendFormattedCell(std::string& text, const ColumnInfo& column, int row) const;
    void AppendFormattedDefault(std::string& text, const ColumnInfo& column) const;
    // Stores a field of the text form as the column's cell of the row being read; a column
    // that already has that cell keeps the last value.
    void StoreField(size_t column, const std::string& field);
    void ClearAll();
    void DropIndexesOf(const ColumnInfoListBase& source);
    void IndexRowsFrom(int firstRow);
    void RebuildIndexes();

    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<double>> doubleColumns_;
    std::vector<std::vector<int32_t>> intColumns_;
    std::vector<std::vector<std::string>> stringColumns_;
    std::map<int, std::unique_ptr<StringListIndex>> stringIndexes_;
    std::map<int, std::unique_ptr<IntListIndex>> intIndexes_;
    bool hold_ = false;
    int rowCount_ = 0;
    int listId_ = 0;
    mutable LockType listLock_;
    // Insertions opened by InsertRows and not yet closed by EndInsertRow.
    int openInsertions_ = 0;
};

extern template class ColumnInfoListBase<KQNull_Lock>;
extern template class ColumnInfoListBase<KQLocal_Lock>;

} // namespace TheTovrik
