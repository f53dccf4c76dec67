/*
 * Keeps a table as one cell vector per column, grouped by value type, and converts rows to and
 * from a keyed text form. A column's type and storage index together locate its cells, while
 * rowCount_ decides which rows count; during AppendText a column may already hold one cell beyond
 * it. The hold_ flag mutes the announcements of ClearRows, DeleteRows and the Update methods,
 * which lets SetText swap all rows and announce once. InsertRows and BeginUpdate keep the lock
 * until EndInsertRow and EndUpdate, so these calls must be paired. Locking methods call one
 * another, so LockType has to allow repeated locking by one thread.
 */
#include "lists/ColumnInfoListBase.h"

#include "lists/ListTextNumbers.h"

#include <algorithm>
#include <limits>
#include <new>

namespace TheTovrik {

namespace {

// Shared result for a missing string cell or column name, so the getters can return a reference
// even when there is nothing to refer to.
const std::string kEmptyText;

// Where a scan that starts after startRow begins; -1 (or less) starts at the top.
int FirstRowAfter(int startRow, int end) {
    // With 10 rows, startRow 4 gives 5 and startRow 12 gives 10, which ends the caller's loop at
    // once. Testing against end before adding also keeps the largest int from overflowing.
    if (startRow < 0)
        return 0;
    return startRow >= end ? end : startRow + 1;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

template <class Cells> void EraseCells(Cells& cells, size_t first, size_t count) {
    // A column may hold fewer cells than the table has rows, so both ends of the range are clipped
    // to the column's own size.
    if (first >= cells.size())
        return;
    size_t end = std::min(cells.size(), first + count);
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(first),
                cells.begin() + static_cast<std::ptrdiff_t>(end));
}

// Inserts count copies of value at position, first padding a short column with blank cells.
template <class Cells, class Value>
void InsertCells(Cells& cells, int position, int count, const Value& value) {
    auto at = static_cast<size_t>(position);
    if (cells.size() < at)
        cells.resize(at);
    cells.insert(cells.begin() + position, static_cast<size_t>(count), value);
}

template <class Cells, class Value> void AppendCells(Cells& cells, int count, const Value& value) {
    cells.insert(cells.end(), static_cast<size_t>(count), value);
}

// Restores a flag when the scope ends, also when a listener throws.
class FlagRestorer {
public:
    // The old value is saved before the new one is written, so nested use returns to the outer
    // setting rather than simply to false.
    FlagRestorer(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagRestorer() { flag_ = saved_; }
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
    bool& flag_;
    bool saved_;
};

} // namespace

template <class LockType> ColumnInfoListBase<LockType>::ColumnInfoListBase() = default;

// Copying the provider base brings the source's subscribers along, among them the source's own
// indexes, which DropIndexesOf then takes out again. Subscribers other than indexes stay shared;
// the indexes themselves are not copied, so the new table starts without any.
template <class LockType>
ColumnInfoListBase<LockType>::ColumnInfoListBase(const ColumnInfoListBase& other)
    : ListDataProviderTemplate<LockType>(other), ListDataSubscriber(), ListDefinition() {
    DropIndexesOf(other);
    CopyContents(other);
}

template <class LockType>
ColumnInfoListBase<LockType>& ColumnInfoListBase<LockType>::operator=(const ColumnInfoListBase& other) {
    if (&other == this)
        return *this;
    // Appends, so this table's earlier subscribers, its own indexes included, remain subscribed
    // beside those of the source.
    this->AppendSubscribersOf(other);
    DropIndexesOf(other);
    CopyContents(other);
    return *this;
}

template <class LockType> ColumnInfoListBase<LockType>::~ColumnInfoListBase() {
    // The indexes are unsubscribed before they are freed, because the provider base, which holds
    // the subscriptions, is destroyed later than this class's members. The lock is released at the
    // end of this body, while listLock_ still exists.
    Guard guard(listLock_);
    for (auto& [column, index] : stringIndexes_)
        this->Unsubscribe(index.get());
    for (auto& [column, index] : intIndexes_)
        this->Unsubscribe(index.get());
    stringIndexes_.clear();
    intIndexes_.clear();
}

// An index listens to its own table only; a copy must not call it, or it would outlive it.
template <class LockType> void ColumnInfoListBase<LockType>::DropIndexesOf(const ColumnInfoListBase& source) {
    for (auto& [column, index] : source.stringIndexes_)
        this->Unsubscribe(index.get());
    for (auto& [column, index] : source.intIndexes_)
        this->Unsubscribe(index.get());
}

template <class LockType> void ColumnInfoListBase<LockType>::Lock() const {
    listLock_.lock();
}

template <class LockType> void ColumnInfoListBase<LockType>::Unlock() const {
    listLock_.unlock();
}

template <class LockType> int ColumnInfoListBase<LockType>::GetRowCount() const {
    Guard guard(listLock_);
    return rowCount_;
}

template <class LockType> bool ColumnInfoListBase<LockType>::CellExists(size_t columnCells, int row) const {
    return row >= 0 && static_cast<size_t>(row) < columnCells;
}

// Returns -1 for a missing column or cell, which a caller cannot tell from a stored -1. The row is
// checked against the column's own cells and not against rowCount_, since the two can differ while
// a row is being read.
template <class LockType> int32_t ColumnInfoListBase<LockType>::GetInt(int row, int storageIndex) const {
    Guard guard(listLock_);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= intColumns_.size())
        return -1;
    const auto& cells = intColumns_[static_cast<size_t>(storageIndex)];
    return CellExists(cells.size(), row) ? cells[static_cast<size_t>(row)] : -1;
}

template <class LockType> double ColumnInfoListBase<LockType>::GetDouble(int row, int storageIndex) const {
    Guard guard(listLock_);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= doubleColumns_.size())
        return -1.0;
    const auto& cells = doubleColumns_[static_cast<size_t>(storageIndex)];
    return CellExists(cells.size(), row) ? cells[static_cast<size_t>(row)] : -1.0;
}

// The reference points into the column itself, so it holds only until that column next changes;
// copy the text to keep it longer.
template <class LockType>
const std::string& ColumnInfoListBase<LockType>::GetString(int row, int storageIndex) const {
    Guard guard(listLock_);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= stringColumns_.size())
        return kEmptyText;
    const auto& cells = stringColumns_[static_cast<size_t>(storageIndex)];
    return CellExists(cells.size(), row) ? cells[static_cast<size_t>(row)] : kEmptyText;
}

template <class LockType> void ColumnInfoListBase<LockType>::ReservedHook(int) {}

// Columns

template <class LockType> bool ColumnInfoListBase<LockType>::IsKeyCharInUse(char key) const {
    Guard guard(listLock_);
    // The shared key never counts as taken, so several columns may carry it. The row separator and
    // the escape character always do, because AppendText gives them a meaning of their own.
    if (key == kSharedColumnKey)
        return false;
    if (key == kRowSeparator || key == kEscapeChar)
        return true;
    return std::any_of(columns_.begin(), columns_.end(), [key](const ColumnInfo& c) { return c.key == key; });
}

template <class LockType>
template <class Storage>
int ColumnInfoListBase<LockType>::AddColumn(std::string_view name, char key, ListColumnType type,
                                            Storage& storage, ColumnInfo column) {
    column.name = name;
    column.key = key;
    column.type = type;
    // The index counts columns of one type only and must be taken before the storage grows: adding
    // an integer, a string and another integer column gives 0, 0 and 1. Rows that already exist
    // get no cells in the new column here.
    column.storageIndex = static_cast<int>(storage.size());
    storage.emplace_back();
    columns_.push_back(std::move(column));
    return columns_.back().storageIndex;
}

template <class LockType>
int ColumnInfoListBase<LockType>::AddIntColumn(char key, int32_t defaultValue, std::string_view name) {
    Guard guard(listLock_);
    // A plain column has no key to announce it in the text, so only AddStringColumn accepts one.
    if (key == kPlainColumnKey || IsKeyCharInUse(key))
        return -1;
    ColumnInfo column;
    column.intDefault = defaultValue;
    return AddColumn(name, key, ListColumnType::Integer, intColumns_, std::move(column));
}

template <class LockType>
int ColumnInfoListBase<LockType>::AddDoubleColumn(char key, double defaultValue, std::string_view name) {
    Guard guard(listLock_);
    if (key == kPlainColumnKey || IsKeyCharInUse(key))
        return -1;
    ColumnInfo column;
    column.doubleDefault = defaultValue;
    return AddColumn(name, key, ListColumnType::Double, doubleColumns_, std::move(column));
}

template <class LockType>
int ColumnInfoListBase<LockType>::AddStringColumn(char key, std::string_view defaultValue,
                                                  std::string_view name) {
    Guard guard(listLock_);
    // One plain column is allowed, as the only column of the table.
    const bool refused = key == kPlainColumnKey ? !columns_.empty() : IsKeyCharInUse(key);
    // The plain column has to come first, but keyed columns may follow it. AppendText relies on
    // this when it maps the key at position k to column k + 1.
    if (refused)
        return -1;
    ColumnInfo column;
    column.stringDefault = defaultValue;
    return AddColumn(name, key, ListColumnType::String, stringColumns_, std::move(column));
}

template <class LockType>
int ColumnInfoListBase<LockType>::FindColumnStorageIndex(std::string_view name) const {
    Guard guard(listLock_);
    // The first column with exactly this name wins. The index returned is only meaningful together
    // with the column's type, since each type numbers its columns from 0.
    for (const auto& column : columns_)
        if (column.name == name)
            return column.storageIndex;
    return -1;
}

// Returns the type as an int so that -1 can stand for an unknown name.
template <class LockType> int ColumnInfoListBase<LockType>::FindColumnType(std::string_view name) const {
    Guard guard(listLock_);
    for (const auto& column : columns_)
        if (column.name == name)
            return static_cast<int>(column.type);
    return -1;
}

// Both type and index are needed to identify a column. The result is a copy, and a
// default-constructed ColumnInfo when nothing matches, so changing it does not affect the table.
template <class LockType>
ColumnInfo ColumnInfoListBase<LockType>::FindColumnInfo(ListColumnType type, int storageIndex) const {
    Guard guard(listLock_);
    for (const auto& column : columns_)
        if (column.type == type && column.storageIndex == storageIndex)
            return column;
    return ColumnInfo();
}

template <class LockType>
ColumnInfo ColumnInfoListBase<LockType>::FindColumnInfoByName(std::string_view name) const {
    Guard guard(listLock_);
    for (const auto& column : columns_)
        if (column.name == name)
            return column;
    return ColumnInfo();
}

template <class LockType> int ColumnInfoListBase<LockType>::CellCount(const ColumnInfo& column) const {
    // The column must be one of this table's own: its storage index is used without a range check,
    // here as in AppendDefaultCell.
    auto index = static_cast<size_t>(column.storageIndex);
    switch (column.type) {
    case ListColumnType::Integer:
        return static_cast<int>(intColumns_[index].size());
    case ListColumnType::Double:
        return static_cast<int>(doubleColumns_[index].size());
    case ListColumnType::String:
        return static_cast<int>(stringColumns_[index].size());
    }
    return 0;
}

template <class LockType> void ColumnInfoListBase<LockType>::AppendDefaultCell(const ColumnInfo& column) {
    auto index = static_cast<size_t>(column.storageIndex);
    switch (column.type) {
    case ListColumnType::Integer:
        intColumns_[index].push_back(column.intDefault);
        break;
    case ListColumnType::Double:
        doubleColumns_[index].push_back(column.doubleDefault);
        break;
    case ListColumnType::String:
        stringColumns_[index].push_back(column.stringDefault);
        break;
    }
}

// Looks at the physically last cell, which may belong to a row that rowCount_ does not include
// yet, because AppendIntCell adds a cell without counting a row. The storage index must name an
// existing integer column.
template <class LockType>
std::optional<int32_t> ColumnInfoListBase<LockType>::LastIntCell(int storageIndex) const {
    const auto& cells = intColumns_[static_cast<size_t>(storageIndex)];
    if (cells.empty())
        return std::nullopt;
    return cells.back();
}

template <class LockType> void ColumnInfoListBase<LockType>::AppendIntCell(int storageIndex, int32_t value) {
    intColumns_[static_cast<size_t>(storageIndex)].push_back(value);
}

// Adds at most one default per column, which is enough when it is called after every single row:
// with rowCount 3, a column of 2 cells gets its third and a column of 3 is left alone.
template <class LockType> void ColumnInfoListBase<LockType>::FillMissingCells(int rowCount) {
    Guard guard(listLock_);
    for (const auto& column : columns_)
        if (CellCount(column) < rowCount)
            AppendDefaultCell(column);
}

// ListDefinition: columns are added only while a table is being built, so no locking.

template <class LockType> int ColumnInfoListBase<LockType>::GetListId() const {
    return listId_;
}

template <class LockType> void ColumnInfoListBase<LockType>::SetListId(int listId) {
    listId_ = listId;
}

template <class LockType> int ColumnInfoListBase<LockType>::GetColumnCount() const {
    return static_cast<int>(columns_.size());
}

template <class LockType> const std::string& ColumnInfoListBase<LockType>::GetColumnName(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= columns_.size())
        return kEmptyText;
    return columns_[static_cast<size_t>(column)].name;
}

// An index out of range answers Integer, so check it against GetColumnCount before relying on the
// type.
template <class LockType> ListColumnType ColumnInfoListBase<LockType>::GetColumnType(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= columns_.size())
        return ListColumnType::Integer;
    return columns_[static_cast<size_t>(column)].type;
}

template <class LockType> int ColumnInfoListBase<LockType>::GetColumnStorageIndex(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= columns_.size())
        return -1;
    return columns_[static_cast<size_t>(column)].storageIndex;
}

// Pushing

template <class LockType> void ColumnInfoListBase<LockType>::ClearRows() {
    // Listeners hear of the deletion while the cells can still be read, and of the cleared list
    // once they are gone. The columns and their defaults stay.
    Guard guard(listLock_);
    if (!hold_)
        this->NotifyRowsDeleting(0, rowCount_);
    for (auto& cells : doubleColumns_)
        cells.clear();
    for (auto& cells : intColumns_)
        cells.clear();
    for (auto& cells : stringColumns_)
        cells.clear();
    rowCount_ = 0;
    if (!hold_)
        this->NotifyListCleared();
}

// On success the lock stays held and openInsertions_ raised, so the caller can fill the new rows
// with the Update methods before another thread gets in. One EndInsertRow is due per successful
// call, whatever the count and even for a count of 0. A return of -1 has already released the lock
// and must not be followed by EndInsertRow.
template <class LockType> int ColumnInfoListBase<LockType>::InsertRows(int position, int count) {
    listLock_.lock();
    // The limit is written as a subtraction because rowCount_ + count could itself overflow.
    if (position < -1 || count < 0 || count > std::numeric_limits<int>::max() - rowCount_) {
        listLock_.unlock();
        return -1;
    }
    ++openInsertions_;
    try {
        // Both -1 and a position at or past the end append: position 7 in a table of 5 rows yields
        // firstRow 5.
        bool append = position == -1 || position >= rowCount_;
        int firstRow = append ? rowCount_ : position;
        for (const auto& column : columns_) {
            auto index = static_cast<size_t>(column.storageIndex);
            switch (column.type) {
            case ListColumnType::Integer:
                if (append)
                    AppendCells(intColumns_[index], count, column.intDefault);
                else
                    InsertCells(intColumns_[index], position, count, column.intDefault);
                break;
            case ListColumnType::Double:
                if (append)
                    AppendCells(doubleColumns_[index], count, column.doubleDefault);
                else
                    InsertCells(doubleColumns_[index], position, count, column.doubleDefault);
                break;
            case ListColumnType::String:
                if (append)
                    AppendCells(stringColumns_[index], count, column.stringDefault);
                else
                    InsertCells(stringColumns_[index], position, count, column.stringDefault);
                break;
            }
        }
        // Counted before the announcement, so a listener asking for the row count already sees the
        // new rows.
        rowCount_ += count;
        if (!hold_)
            this->NotifyRowsInserted(firstRow, count);
        return firstRow;
    } catch (...) {
        // The caller gets an exception instead of a row and will not call EndInsertRow, so the
        // open insertion is closed and the lock released here.
        --openInsertions_;
        listLock_.unlock();
        throw;
    }
}

template <class LockType> void ColumnInfoListBase<LockType>::EndInsertRow(int row) {
    // The guard adds a second hold on top of the one left by InsertRows. The explicit unlock calls
    // below release the InsertRows hold, and the guard releases its own on leaving.
    Guard guard(listLock_);
    // Without an open insertion there is nothing to close and no lock of ours to release.
    if (openInsertions_ == 0)
        return;
    try {
        this->NotifyRowInserted(row);
    } catch (...) {
        // A throwing listener must not leave the table locked or cell changes muted, so this path
        // closes the insertion just as the normal one does.
        --openInsertions_;
        listLock_.unlock();
        throw;
    }
    --openInsertions_;
    listLock_.unlock();
}

template <class LockType> int ColumnInfoListBase<LockType>::DeleteRows(int firstRow, int count) {
    Guard guard(listLock_);
    if (firstRow < 0 || count < 0 || firstRow >= rowCount_)
        return 0;
    // In a table of 10 rows, firstRow 8 with count 5 deletes 2 rows. The clipped number is what
    // listeners are told and what is returned.
    int clipped = std::min(count, rowCount_ - firstRow);
    // Announced before erasing, so listeners can still read the rows that are about to go; the
    // second announcement follows once rowCount_ is right again.
    if (!hold_)
        this->NotifyRowsDeleting(firstRow, clipped);
    auto first = static_cast<size_t>(firstRow);
    auto n = static_cast<size_t>(clipped);
    for (auto& cells : doubleColumns_)
        EraseCells(cells, first, n);
    for (auto& cells : intColumns_)
        EraseCells(cells, first, n);
    for (auto& cells : stringColumns_)
        EraseCells(cells, first, n);
    rowCount_ -= clipped;
    if (!hold_)
        this->NotifyRowsDeleted(firstRow, clipped);
    return clipped;
}

// Writing the value a cell already holds does nothing, so listeners hear of real changes only.
// While an insertion is open the write stays silent, because EndInsertRow announces the row as a
// whole. A missing column or cell is ignored; cells are not created here.
template <class LockType>
void ColumnInfoListBase<LockType>::UpdateInt(int32_t value, int row, int storageIndex) {
    Guard guard(listLock_);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= intColumns_.size())
        return;
    auto& cells = intColumns_[static_cast<size_t>(storageIndex)];
    if (!CellExists(cells.size(), row) || cells[static_cast<size_t>(row)] == value)
        return;
    cells[static_cast<size_t>(row)] = value;
    if (!hold_ && openInsertions_ == 0)
        this->NotifyIntCellChanged(row, storageIndex);
}

template <class LockType>
void ColumnInfoListBase<LockType>::UpdateDouble(double value, int row, int storageIndex) {
    Guard guard(listLock_);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= doubleColumns_.size())
        return;
    auto& cells = doubleColumns_[static_cast<size_t>(storageIndex)];
    // NaN never compares equal to itself, so storing NaN over NaN counts as a change and is
    // announced.
    if (!CellExists(cells.size(), row) || cells[static_cast<size_t>(row)] == value)
        return;
    cells[static_cast<size_t>(row)] = value;
    if (!hold_ && openInsertions_ == 0)
        this->NotifyDoubleCellChanged(row, storageIndex);
}

template <class LockType>
void ColumnInfoListBase<LockType>::UpdateString(std::string_view text, int row, int storageIndex) {
    Guard guard(listLock_);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= stringColumns_.size())
        return;
    auto& cells = stringColumns_[static_cast<size_t>(storageIndex)];
    if (!CellExists(cells.size(), row) || cells[static_cast<size_t>(row)] == text)
        return;
    cells[static_cast<size_t>(row)] = text;
    if (!hold_ && openInsertions_ == 0)
        this->NotifyStringCellChanged(row, storageIndex);
}

// Keeps the lock on return, so that a series of changes is not interleaved with other threads;
// each call needs its EndUpdate on the same thread.
template <class LockType> void ColumnInfoListBase<LockType>::BeginUpdate() {
    Lock();
    this->NotifyBeginUpdate();
}

template <class LockType> void ColumnInfoListBase<LockType>::EndUpdate() {
    // The hold taken by BeginUpdate is given up first, so listeners reacting to the end of the
    // update do not run under it.
    Unlock();
    this->NotifyEndUpdate();
}

// Copies

template <class LockType> void ColumnInfoListBase<LockType>::ClearAll() {
    doubleColumns_.clear();
    intColumns_.clear();
    stringColumns_.clear();
    columns_.clear();
    rowCount_ = 0;
}

// Copies columns, cells, row count and list id. Subscribers, indexes, hold_ and open insertions
// are not touched, so the callers deal with subscriptions themselves.
template <class LockType> void ColumnInfoListBase<LockType>::CopyContents(const ColumnInfoListBase& source) {
    Guard guard(listLock_);
    if (&source == this)
        return;
    ClearAll();
    rowCount_ = source.rowCount_;
    listId_ = source.listId_;
    doubleColumns_ = source.doubleColumns_;
    intColumns_ = source.intColumns_;
    stringColumns_ = source.stringColumns_;
    columns_ = source.columns_;
    // Nothing is announced, so this table's own indexes would otherwise answer for old rows.
    RebuildIndexes();
}

// Text form

template <class LockType> std::string ColumnInfoListBase<LockType>::GetKeyChars() const {
    Guard guard(listLock_);
    std::string keys;
    for (const auto& column : columns_)
        if (column.key != kPlainColumnKey)
            keys += column.key;
    return keys;
}

template <class LockType> std::string ColumnInfoListBase<LockType>::EscapeText(std::string_view text) const {
    // Each character that AppendText would treat as structure gets an escape character in front.
    // With keys A and B, the text CAB becomes C, escape, A, escape, B.
    std::string special = GetKeyChars();
    special += kEscapeChar;
    special += kRowSeparator;
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string::npos)
            escaped += kEscapeChar;
        escaped += c;
    }
    return escaped;
}

template <class LockType>
void ColumnInfoListBase<LockType>::AppendFormattedDefault(std::string& text, const ColumnInfo& column) const {
    if (column.key != kPlainColumnKey)
        text += column.key;
    switch (column.type) {
    case ListColumnType::Integer:
        AppendIntText(text, column.intDefault);
        break;
    case ListColumnType::Double:
        AppendDoubleText(text, column.doubleDefault);
        break;
    case ListColumnType::String:
        text += EscapeText(column.stringDefault);
        break;
    }
}

// Writes only the cells that differ from their column's default, since AppendText fills in the
// rest. With integer key A and string key B, a row holding 5 and x gives Bx followed by A and the
// 5, whatever order the columns were added in.
template <class LockType> std::string ColumnInfoListBase<LockType>::FormatRowText(int row) const {
    Guard guard(listLock_);
    std::string text;
    auto appendKey = [&text](const ColumnInfo& column) {
        if (column.key != kPlainColumnKey)
            text += column.key;
    };
    // Storage-index order within each type: strings, then integers, then doubles.
    std::vector<const ColumnInfo*> strings(stringColumns_.size()), ints(intColumns_.size()),
        doubles(doubleColumns_.size());
    // Sorts the columns into slots by storage index. A plain column is the table's first column
    // and so string slot 0, which puts its text in front of every key, where AppendText looks for
    // it.
    for (const auto& column : columns_) {
        auto index = static_cast<size_t>(column.storageIndex);
        switch (column.type) {
        case ListColumnType::Integer:
            ints[index] = &column;
            break;
        case ListColumnType::Double:
            doubles[index] = &column;
            break;
        case ListColumnType::String:
            strings[index] = &column;
            break;
        }
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        const std::string& cell = GetString(row, static_cast<int>(i));
        if (strings[i] && cell != strings[i]->stringDefault) {
            appendKey(*strings[i]);
            text += EscapeText(cell);
        }
    }
    for (size_t i = 0; i < ints.size(); ++i) {
        int32_t cell = GetInt(row, static_cast<int>(i));
        if (ints[i] && cell != ints[i]->intDefault) {
            appendKey(*ints[i]);
            AppendIntText(text, cell);
        }
    }
    for (size_t i = 0; i < doubles.size(); ++i) {
        double cell = GetDouble(row, static_cast<int>(i));
        if (doubles[i] && cell != doubles[i]->doubleDefault) {
            appendKey(*doubles[i]);
            AppendDoubleText(text, cell);
        }
    }
    // A row made up of defaults would otherwise be empty text, and GetText would set no separator
    // after it when it comes first. Spelling out one default keeps the row visible.
    if (text.empty() && !columns_.empty())
        AppendFormattedDefault(text, columns_.front());
    return text;
}

template <class LockType> void ColumnInfoListBase<LockType>::GetText(std::string& text, int row) const {
    Guard guard(listLock_);
    text.clear();
    // Row -1 joins all rows with separators between them and none at the end; any other row out of
    // range leaves the text empty.
    if (row == -1) {
        for (int r = 0; r < rowCount_; ++r) {
            if (!text.empty())
                text += kRowSeparator;
            text += FormatRowText(r);
        }
    } else if (row >= 0 && row < rowCount_) {
        text = FormatRowText(row);
    }
}

template <class LockType>
void ColumnInfoListBase<LockType>::StoreField(size_t column, const std::string& field) {
    if (column >= columns_.size())
        return;
    const ColumnInfo& info = columns_[column];
    auto index = static_cast<size_t>(info.storageIndex);
    // A column with more cells than rowCount_ already has one for the row being read, as when a
    // key is repeated in a row. With rowCount_ 2 and 3 cells, the last cell is overwritten, so the
    // later value wins and the columns stay aligned.
    bool hasCell = CellCount(info) > rowCount_;
    switch (info.type) {
    case ListColumnType::Integer: {
        int32_t value = ParseIntText(field);
        if (hasCell)
            intColumns_[index].back() = value;
        else
            intColumns_[index].push_back(value);
        break;
    }
    case ListColumnType::Double: {
        double value = ParseDoubleText(field);
        if (hasCell)
            doubleColumns_[index].back() = value;
        else
            doubleColumns_[index].push_back(value);
        break;
    }
    case ListColumnType::String:
        if (hasCell)
            stringColumns_[index].back() = field;
        else
            stringColumns_[index].push_back(field);
        break;
    }
}

// Parses rows character by character, collecting a value in field until a key, a separator or the
// end shows that it is complete. With keyed columns A and B, A5B7 stores 5 when B is met and 7 at
// the end. Returns the first new row's number even if the text yielded no row, or -1 for null.
template <class LockType> int ColumnInfoListBase<LockType>::AppendText(const char* text) {
    if (!text)
        return -1;
    Guard guard(listLock_);
    const int firstRow = rowCount_;
    // Empty text still adds one row, made of the column defaults.
    if (*text == '\0') {
        ++rowCount_;
        FillMissingCells(rowCount_);
        if (!hold_)
            IndexRowsFrom(firstRow);
        return firstRow;
    }

    const std::string keys = GetKeyChars();
    const bool plainFirstColumn = IsKeyCharInUse(kPlainColumnKey);
    std::string field;
    size_t column = 0;
    // Says whether text left over at the end belongs to a column: from the start with a plain
    // first column, otherwise only once a key has been seen.
    bool pending = plainFirstColumn;
    // Set once a value of the row being read is stored, so that a row ended by the text's end
    // after a key is closed instead of leaving its cells behind.
    bool rowOpen = false;
    auto store = [&] {
        StoreField(column, field);
        rowOpen = true;
    };
    auto closeRow = [&] {
        ++rowCount_;
        FillMissingCells(rowCount_);
        rowOpen = false;
    };

    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (c == kEscapeChar) {
            // An escape character that ends the text has nothing to escape and is kept as an
            // ordinary character.
            if (p[1] == '\0') {
                field += c;
            } else if (IsOctalDigit(p[1])) {
                unsigned code = 0;
                // Takes up to three octal digits, so 101 becomes 65, the letter A, and larger
                // codes are cut to one byte. p stops on the last digit and the outer loop steps
                // past it.
                for (int digits = 0; digits < 3 && IsOctalDigit(p[1]); ++digits, ++p)
                    code = code * 8 + static_cast<unsigned>(p[1] - '0');
                field += static_cast<char>(code & 0xFF);
            } else {
                field += p[1];
                ++p;
            }
        } else if (c == kRowSeparator) {
            // An empty value is not stored, so closeRow gives that column its default.
            if (!field.empty())
                store();
            closeRow();
            field.clear();
            column = 0;
        } else if (size_t k = keys.find(c); k != std::string::npos) {
            // With a plain first column, text needs no key to start: in xA5 the x goes to column 0
            // when A is met, and A, at position 0 of keys, selects column 1.
            if (plainFirstColumn) {
                store();
                column = k + 1;
            } else {
                if (!field.empty())
                    store();
                // Without a plain column every column has a key, so the position in keys is the
                // column number. A key shared by several columns selects the first of them.
                column = k;
                pending = true;
            }
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() && pending)
        store();
    if (rowOpen)
        closeRow();

    if (!hold_ && rowCount_ > firstRow) {
        // Indexes take in the new rows before listeners are told, so a listener that searches by
        // value can already find them.
        IndexRowsFrom(firstRow);
        this->NotifyRowsInserted(firstRow, rowCount_ - firstRow);
    }
    return firstRow;
}

// Row -1 replaces the whole table, and a null text then leaves it empty and returns -1. Any other
// row is rewritten in place, while a row out of range changes nothing and is returned as it came.
template <class LockType> int ColumnInfoListBase<LockType>::SetText(const char* text, int row) {
    Guard guard(listLock_);
    if (row == -1) {
        int result;
        {
            // Mutes the separate clear and append announcements. The inner scope must end before
            // hold_ is tested below, since that test is about the caller's setting and not this
            // temporary one.
            FlagRestorer holding(hold_, true);
            ClearRows();
            result = AppendText(text);
        }
        // One reload announcement stands for the whole exchange. During an open insertion it is
        // withheld, but the indexes are rebuilt all the same, as they would otherwise describe the
        // old rows.
        if (!hold_ && openInsertions_ == 0)
            this->NotifyListReloaded();
        else if (!hold_)
            RebuildIndexes();
        return result;
    }
    if (row < 0 || row >= rowCount_)
        return row;
    if (!text)
        return -1;

    // The text is parsed in a copy with the same columns, keys and defaults, and row 0 of the
    // result is compared with the target. Columns the text does not mention therefore fall back to
    // their defaults, and further rows in the text are ignored.
    ColumnInfoListBase scratch(*this);
    scratch.SetText(text, -1);
    for (const auto& column : scratch.columns_) {
        int index = column.storageIndex;
        switch (column.type) {
        case ListColumnType::Integer:
            // Going through the Update methods announces each changed cell and leaves equal ones
            // quiet.
            if (GetInt(row, index) != scratch.GetInt(0, index))
                UpdateInt(scratch.GetInt(0, index), row, index);
            break;
        case ListColumnType::Double:
            if (GetDouble(row, index) != scratch.GetDouble(0, index))
                UpdateDouble(scratch.GetDouble(0, index), row, index);
            break;
        case ListColumnType::String:
            if (GetString(row, index) != scratch.GetString(0, index))
                UpdateString(scratch.GetString(0, index), row, index);
            break;
        }
    }
    return row;
}

// Indexes

template <class LockType> void ColumnInfoListBase<LockType>::IndexRowsFrom(int firstRow) {
    for (int row = firstRow; row < rowCount_; ++row) {
        for (auto& [column, index] : stringIndexes_)
            index->AddRow(row, false);
        for (auto& [column, index] : intIndexes_)
            index->AddRow(row, false);
    }
}

template <class LockType> void ColumnInfoListBase<LockType>::RebuildIndexes() {
    for (auto& [column, index] : stringIndexes_)
        index->Rebuild();
    for (auto& [column, index] : intIndexes_)
        index->Rebuild();
}

// Asking again for an existing index succeeds without building a second one. From then on
// FindRowByInt uses the index for this column instead of scanning.
template <class LockType> bool ColumnInfoListBase<LockType>::AddIntIndex(int storageIndex) {
    Guard guard(listLock_);
    if (intIndexes_.count(storageIndex) != 0)
        return true;
    try {
        auto [it, inserted] =
            intIndexes_.emplace(storageIndex, std::make_unique<IntListIndex>(this, storageIndex));
        this->Subscribe(it->second.get());
    } catch (const std::bad_alloc&) {
        // If memory runs out while subscribing, the entry is already in the map; it is removed so
        // that no index stays behind that hears of no changes. Searches then go on scanning.
        intIndexes_.erase(storageIndex);
        return false;
    }
    return true;
}

template <class LockType> bool ColumnInfoListBase<LockType>::AddStringIndex(int storageIndex) {
    Guard guard(listLock_);
    if (stringIndexes_.count(storageIndex) != 0)
        return true;
    try {
        auto [it, inserted] =
            stringIndexes_.emplace(storageIndex, std::make_unique<StringListIndex>(this, storageIndex));
        this->Subscribe(it->second.get());
    } catch (const std::bad_alloc&) {
        stringIndexes_.erase(storageIndex);
        return false;
    }
    return true;
}

// Finds the first match after startRow, so all matches can be visited by passing -1 first and then
// each result until -1 comes back. With matches in rows 2 and 6, the calls return 2, 6 and -1.
template <class LockType>
int ColumnInfoListBase<LockType>::FindRowByInt(int32_t value, int storageIndex, int startRow) const {
    Guard guard(listLock_);
    if (auto it = intIndexes_.find(storageIndex); it != intIndexes_.end())
        return it->second->FindNextRow(value, startRow);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= intColumns_.size())
        return -1;
    const auto& cells = intColumns_[static_cast<size_t>(storageIndex)];
    // Bounded by both numbers, as a column can be shorter than the table or hold a cell of a row
    // not yet counted.
    int end = std::min(rowCount_, static_cast<int>(cells.size()));
    for (int row = FirstRowAfter(startRow, end); row < end; ++row)
        if (cells[static_cast<size_t>(row)] == value)
            return row;
    return -1;
}

template <class LockType>
int ColumnInfoListBase<LockType>::FindRowByString(std::string_view text, int storageIndex,
                                                  int startRow) const {
    Guard guard(listLock_);
    // The index searches with a std::string key, so the view is copied; the scan below compares it
    // directly.
    if (auto it = stringIndexes_.find(storageIndex); it != stringIndexes_.end())
        return it->second->FindNextRow(std::string(text), startRow);
    if (storageIndex < 0 || static_cast<size_t>(storageIndex) >= stringColumns_.size())
        return -1;
    const auto& cells = stringColumns_[static_cast<size_t>(storageIndex)];
    int end = std::min(rowCount_, static_cast<int>(cells.size()));
    for (int row = FirstRowAfter(startRow, end); row < end; ++row)
        if (cells[static_cast<size_t>(row)] == text)
            return row;
    return -1;
}

// The member definitions are in this source file only, so each lock type in use needs its own line
// here; a further one would otherwise fail at link time.
template class ColumnInfoListBase<KQNull_Lock>;
template class ColumnInfoListBase<KQLocal_Lock>;

} // namespace TheTovrik
