/*
 * Sits in the path from a feeder to a list: a call is written down, counted if it opens or closes
 * something, and forwarded to the target. Results come back unchanged, so the feeder acts as it
 * would on the list itself.
 */
#pragma once

#include "lists/ListDataSubscriber.h"

#include <string>
#include <vector>

namespace TheTovrik::testing {

// Passes everything on to a list and writes each call down as "Name(args)", with the balance of
// updates begun and rows opened, so that a test sees exactly what a feeder did.
class RecordingSubscriber : public ListDataSubscriber {
public:
    // Only a reference is kept, so the target must outlive this object.
    explicit RecordingSubscriber(ListDataSubscriber& target) : target_(target) {}

    void ClearRows() override {
        calls.push_back("Clear");
        target_.ClearRows();
    }
    int InsertRows(int position, int count) override {
        // Forwarded before it is recorded, because the text includes the answer: position 50
        // answered with row 2 reads "Insert(50,1)=2".
        const int row = target_.InsertRows(position, count);
        calls.push_back("Insert(" + std::to_string(position) + "," + std::to_string(count) +
                        ")=" + std::to_string(row));
        // Adds one per accepted call, whatever count is; a negative row means nothing was opened.
        // The balance thus suits feeders that insert row by row.
        if (row >= 0)
            ++openRows;
        return row;
    }
    void EndInsertRow(int row) override {
        calls.push_back("EndInsert(" + std::to_string(row) + ")");
        --openRows;
        target_.EndInsertRow(row);
    }
    int DeleteRows(int firstRow, int count) override {
        calls.push_back("Delete(" + std::to_string(firstRow) + "," + std::to_string(count) + ")");
        return target_.DeleteRows(firstRow, count);
    }
    void UpdateInt(int32_t value, int row, int index) override {
        calls.push_back("Int(" + std::to_string(value) + "," + std::to_string(row) + "," +
                        std::to_string(index) + ")");
        target_.UpdateInt(value, row, index);
    }
    void UpdateDouble(double value, int row, int index) override {
        // std::to_string writes six decimals, so 2.5 is recorded as "2.500000".
        calls.push_back("Double(" + std::to_string(value) + "," + std::to_string(row) + "," +
                        std::to_string(index) + ")");
        target_.UpdateDouble(value, row, index);
    }
    void UpdateString(std::string_view text, int row, int index) override {
        // The view is copied into a string, so the record stays valid after the feeder's text is
        // gone.
        calls.push_back("String(" + std::string(text) + "," + std::to_string(row) + "," +
                        std::to_string(index) + ")");
        target_.UpdateString(text, row, index);
    }
    void BeginUpdate() override {
        calls.push_back("Begin");
        ++openUpdates;
        target_.BeginUpdate();
    }
    void EndUpdate() override {
        calls.push_back("End");
        --openUpdates;
        target_.EndUpdate();
    }

    // Empties the record but leaves both counters alone, so the balance covers the object's whole
    // life.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    int openUpdates = 0;
    int openRows = 0;

private:
    ListDataSubscriber& target_;
};

} // namespace TheTovrik::testing
