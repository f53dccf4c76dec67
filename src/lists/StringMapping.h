#pragma once

#include "lists/ColumnInfoListBase.h"
#include "util/Locks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// Ties integer values to a short name, a long name and a bitmap resource name. Its text form is
// "short[~long][%bitmap][=value]|..."; a value left out is the previous row's plus one (the first
// row's 0). Used on the GUI thread only.
class StringMapping : public ColumnInfoListBase<KQNull_Lock> {
public:
    static constexpr int kShortNameColumn = 0; // string storage index
    static constexpr int kLongNameColumn = 1;  // string storage index
    static constexpr int kBitmapColumn = 2;    // string storage index
    static constexpr int kValueColumn = 0;     // integer storage index
    static constexpr char kValueKey = '=';
    static constexpr char kLongNameKey = '~';
    static constexpr char kBitmapKey = '%';

    StringMapping();
    explicit StringMapping(const char* text);
    StringMapping(const StringMapping& other);
    StringMapping& operator=(const StringMapping&) = delete;
    ~StringMapping() override = default;

    int SetText(const char* text, int row) override;
    int AppendText(const char* text) override;
    int AddIntColumn(char key, int32_t defaultValue, std::string_view name) override;
    int AddDoubleColumn(char key, double defaultValue, std::string_view name) override;
    int AddStringColumn(char key, std::string_view defaultValue, std::string_view name) override;
    // "Value" continues from its last cell; other columns take their default.
    void FillMissingCells(int rowCount) override;
    void ClearRows() override;
    int InsertRows(int position, int count) override;
    int DeleteRows(int firstRow, int count) override;

    // The generic row text stays available beside the mapping's own text form.
    using ColumnInfoListBase::GetText;
    // The mapping's text form: the source text, rebuilt from the rows after a change.
    virtual void GetText(std::string& text);

    // First matching row, -1 if none.
    int FindRowByValue(int32_t value) const;
    // Case-sensitive.
    int FindRowByShortName(std::string_view text) const;
    // Null when the row is out of range.
    const std::string* GetShortName(int row) const;
    const std::string* GetLongName(int row) const;
    const std::string* GetBitmapResourceName(int row) const;
    // An out-of-range row leaves the text unchanged.
    void GetShortNameCopy(int row, std::string& text) const;
    void GetLongNameCopy(int row, std::string& text) const;
    // -1 when the row is out of range.
    int32_t GetValue(int row) const;
    bool SetRowValue(int row, int32_t value);
    void SetSourceText(std::string_view text);

    // Whether a field list's registry writes the mapping into an interface; mappings the program
    // makes for itself are kept out.
    bool GetRegistryFlag() const { return registryFlag_; }
    void SetPersistent(bool persistent) { registryFlag_ = persistent; }
    bool IsModified() const { return modified_; }

private:
    void AddMappingColumns();
    const std::string* CellOf(int row, int storageIndex) const;
    std::string RebuildText() const;

    bool registryFlag_ = true;
    bool modified_ = false;
    std::string sourceText_;
};

} // namespace TheTovrik
