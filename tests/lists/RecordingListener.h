/*
 * Turns notifications into text, so a test can compare a whole sequence with a list of strings or
 * walk through it to follow nested updates. The overrides append to one vector, and Take() starts
 * a new sequence.
 */
#pragma once

#include "lists/ListUpdateNotification.h"

#include <string>
#include <vector>

namespace TheTovrik::testing {

// Writes down every notification it hears, in order, as "Name(args)".
class RecordingListener : public ListUpdateNotification {
public:
    void OnBeginUpdate() override { calls.push_back("BeginUpdate"); }
    void OnEndUpdate() override { calls.push_back("EndUpdate"); }
    void OnListCleared() override { calls.push_back("ListCleared"); }
    void OnListReloaded() override { calls.push_back("ListReloaded"); }
    void OnRowsInserted(int first, int count) override { Record("RowsInserted", first, count); }
    void OnRowInserted(int row) override { calls.push_back("RowInserted(" + std::to_string(row) + ")"); }
    void OnRowsDeleting(int first, int count) override { Record("RowsDeleting", first, count); }
    void OnRowsDeleted(int first, int count) override { Record("RowsDeleted", first, count); }
    void OnIntCellChanged(int row, int index) override { Record("IntCellChanged", row, index); }
    void OnDoubleCellChanged(int row, int index) override { Record("DoubleCellChanged", row, index); }
    void OnStringCellChanged(int row, int index) override { Record("StringCellChanged", row, index); }

    // The swap leaves calls empty and hands its content to the caller without copying the strings.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    // Public so that a test can read the record without emptying it.
    std::vector<std::string> calls;

private:
    // Gives two-number notifications one format: "RowsInserted", 2, 3 becomes "RowsInserted(2,3)".
    void Record(const char* name, int a, int b) {
        calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }
};

} // namespace TheTovrik::testing
