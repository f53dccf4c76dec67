/*
 * Keeps a value-to-name table together with a cached text form of it. The overrides that change
 * columns or rows set modified_ and pass the work to the base class; GetText rebuilds the text
 * from the rows only when that flag is set, then clears it. Row lookups go by the fixed storage
 * indexes, which hold because the constructors add the mapping's own columns before anything else.
 */
#include "lists/StringMapping.h"

#include "lists/ListTextNumbers.h"

namespace TheTovrik {

StringMapping::StringMapping() {
    AddMappingColumns();
}

StringMapping::StringMapping(const char* text) {
    AddMappingColumns();
    SetText(text, -1);
}

// The cached text and its flag travel with the rows, so a copy taken before a pending rebuild
// still does that rebuild itself.
StringMapping::StringMapping(const StringMapping& other)
    : ColumnInfoListBase(other), registryFlag_(other.registryFlag_), modified_(other.modified_),
      sourceText_(other.sourceText_) {}

void StringMapping::AddMappingColumns() {
    // The order fixes the storage indexes, counted per type: the strings become 0, 1 and 2, and
    // "Value" is integer 0. Reordering the string columns would break the k...Column constants.
    AddStringColumn(kPlainColumnKey, "", "Short Name");
    AddIntColumn(kValueKey, 0, "Value");
    AddStringColumn(kLongNameKey, "", "Long Name");
    AddStringColumn(kBitmapKey, "", "Bitmap Resource Name");
}

int StringMapping::SetText(const char* text, int row) {
    int result = ColumnInfoListBase::SetText(text, row);
    // Row -1 stands for the whole text, which is kept as the source, with null kept as empty; text
    // for a single row only marks the cache as outdated.
    if (row == -1)
        sourceText_ = text ? text : "";
    else
        modified_ = true;
    return result;
}

int StringMapping::AppendText(const char* text) {
    modified_ = true;
    return ColumnInfoListBase::AppendText(text);
}

int StringMapping::AddIntColumn(char key, int32_t defaultValue, std::string_view name) {
    modified_ = true;
    return ColumnInfoListBase::AddIntColumn(key, defaultValue, name);
}

int StringMapping::AddDoubleColumn(char key, double defaultValue, std::string_view name) {
    modified_ = true;
    return ColumnInfoListBase::AddDoubleColumn(key, defaultValue, name);
}

int StringMapping::AddStringColumn(char key, std::string_view defaultValue, std::string_view name) {
    modified_ = true;
    return ColumnInfoListBase::AddStringColumn(key, defaultValue, name);
}

// Adds at most one cell to each column shorter than rowCount. A row without a value after one
// holding 5 gets 6, and the first row gets 0.
void StringMapping::FillMissingCells(int rowCount) {
    for (const auto& column : Columns()) {
        if (CellCount(column) >= rowCount)
            continue;
        if (column.type == ListColumnType::Integer && column.storageIndex == kValueColumn) {
            auto last = LastIntCell(kValueColumn);
            AppendIntCell(kValueColumn, last ? *last + 1 : 0);
        } else {
            AppendDefaultCell(column);
        }
    }
}

void StringMapping::ClearRows() {
    modified_ = true;
    ColumnInfoListBase::ClearRows();
}

// The flag is set before the base call, so an insertion that is refused or throws still leads to a
// rebuild.
int StringMapping::InsertRows(int position, int count) {
    modified_ = true;
    return ColumnInfoListBase::InsertRows(position, count);
}

int StringMapping::DeleteRows(int firstRow, int count) {
    modified_ = true;
    return ColumnInfoListBase::DeleteRows(firstRow, count);
}

void StringMapping::GetText(std::string& text) {
    if (modified_) {
        sourceText_ = RebuildText();
        modified_ = false;
    }
    text = sourceText_;
}

std::string StringMapping::RebuildText() const {
    std::string text;
    // The value a reader would assume if none were written. Values 0, 1, 5, 6 for a, b, c, d give
    // "a|b|c=5|d": only c departs from the expected 2, and d follows from 5.
    int32_t expected = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        // Works as a test for the first row because each row puts something into the text, if need
        // be through the fallback at the end of the loop.
        if (!text.empty())
            text += kRowSeparator;
        const std::string& shortName = GetString(row, kShortNameColumn);
        text += EscapeText(shortName);
        bool written = !shortName.empty();
        for (const auto& column : Columns()) {
            if (column.type != ListColumnType::String || column.storageIndex == kShortNameColumn)
                continue;
            const std::string& cell = GetString(row, column.storageIndex);
            // A cell equal to its column's default is left out.
            if (cell != column.stringDefault) {
                text += column.key;
                text += EscapeText(cell);
                written = true;
            }
        }
        int32_t value = GetInt(row, kValueColumn);
        if (value != expected) {
            text += kValueKey;
            AppendIntText(text, value);
            // Counting resumes from the written value, and the increment at the end of the loop
            // makes it the next row's expectation.
            expected = value;
            written = true;
        }
        for (const auto& column : Columns()) {
            if (column.type != ListColumnType::Integer || column.storageIndex == kValueColumn)
                continue;
            int32_t cell = GetInt(row, column.storageIndex);
            if (cell != column.intDefault) {
                text += column.key;
                AppendIntText(text, cell);
                written = true;
            }
        }
        for (const auto& column : Columns()) {
            if (column.type != ListColumnType::Double)
                continue;
            double cell = GetDouble(row, column.storageIndex);
            if (cell != column.doubleDefault) {
                text += column.key;
                AppendDoubleText(text, cell);
                written = true;
            }
        }
        // A row that would otherwise vanish from the text keeps its place by its value.
        if (!written) {
            // An empty third row after values 0 and 1 becomes "=2".
            text += kValueKey;
            AppendIntText(text, expected);
        }
        ++expected;
    }
    return text;
}

int StringMapping::FindRowByValue(int32_t value) const {
    return FindRowByInt(value, kValueColumn, -1);
}

int StringMapping::FindRowByShortName(std::string_view text) const {
    return FindRowByString(text, kShortNameColumn, -1);
}

// Hands out the address of the string GetString refers to, not a copy; the Copy getters serve
// callers that need their own.
const std::string* StringMapping::CellOf(int row, int storageIndex) const {
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    return &GetString(row, storageIndex);
}

const std::string* StringMapping::GetShortName(int row) const {
    return CellOf(row, kShortNameColumn);
}

const std::string* StringMapping::GetLongName(int row) const {
    return CellOf(row, kLongNameColumn);
}

const std::string* StringMapping::GetBitmapResourceName(int row) const {
    return CellOf(row, kBitmapColumn);
}

void StringMapping::GetShortNameCopy(int row, std::string& text) const {
    if (const std::string* cell = GetShortName(row))
        text = *cell;
}

void StringMapping::GetLongNameCopy(int row, std::string& text) const {
    if (const std::string* cell = GetLongName(row))
        text = *cell;
}

int32_t StringMapping::GetValue(int row) const {
    // A row can itself hold -1, so that result alone does not prove the row is out of range.
    if (row < 0 || row >= GetRowCount())
        return -1;
    return GetInt(row, kValueColumn);
}

bool StringMapping::SetRowValue(int row, int32_t value) {
    if (row < 0 || row >= GetRowCount())
        return false;
    UpdateInt(value, row, kValueColumn);
    // UpdateInt has no override here to mark the change, so the flag is set by hand; otherwise
    // GetText could return the old text.
    modified_ = true;
    return true;
}

// Replaces only the cached text, without parsing it or touching the rows; GetText returns it as
// given until the next marked change.
void StringMapping::SetSourceText(std::string_view text) {
    sourceText_ = text;
    modified_ = false;
}

} // namespace TheTovrik
