#pragma once

#include "lists/ColumnInfoListBase.h"

#include <string_view>

namespace TheTovrik::testing {

// Code (string, plain first column), Count (integer, '='), Label (string, '~'), Rate (double, '#').
template <class LockType> class ExampleTable : public ColumnInfoListBase<LockType> {
public:
    static constexpr int kCode = 0;  // string
    static constexpr int kCount = 0; // integer
    static constexpr int kLabel = 1; // string
    static constexpr int kRate = 0;  // double

    ExampleTable() {
        this->AddStringColumn(kPlainColumnKey, "", "Code");
        this->AddIntColumn('=', 0, "Count");
        this->AddStringColumn('~', "", "Label");
        this->AddDoubleColumn('#', 0.0, "Rate");
    }
    using ColumnInfoListBase<LockType>::SetListId;

    // Adds one row the way a feeder does.
    int AddRow(std::string_view code, int count, std::string_view label, double rate, int position = -1) {
        int row = this->InsertRows(position, 1);
        this->UpdateString(code, row, kCode);
        this->UpdateInt(count, row, kCount);
        this->UpdateString(label, row, kLabel);
        this->UpdateDouble(rate, row, kRate);
        this->EndInsertRow(row);
        return row;
    }

    std::string Text(int row = -1) const {
        std::string text;
        this->GetText(text, row);
        return text;
    }
};

} // namespace TheTovrik::testing
