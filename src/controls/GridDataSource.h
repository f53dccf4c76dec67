#pragma once

#include "controls/GridSortFilter.h"

#include <string>
#include <vector>

namespace TheTovrik {

class CUGCell;
class GridServices;

// Where a grid's cells live, addressed by column and data row. The storage is the subclass's;
// sorting, filtering and grouping work on any storage through it and tell the grid which row
// records changed.
class CUGDataSource {
public:
    virtual ~CUGDataSource() = default;

    // The grid whose row records follow the data order; not owned.
    void SetGrid(GridServices* grid) { grid_ = grid; }
    GridServices* GetGrid() const { return grid_; }

    // The stored cell of (col, data row), null when there is none.
    virtual CUGCell* GetStoredCell(int col, long row) = 0;
    // Merges the stored cell into the given one; 1 when there is no stored cell.
    virtual int GetCell(int col, long row, CUGCell* cell);
    // Copies the properties into the stored cell, making it when there is none.
    virtual int SetCell(int col, long row, const CUGCell* cell) = 0;
    // Data rows at and after row move down (insert) or up (delete) by one.
    virtual int InsertRow(long row) = 0;
    virtual int DeleteRow(long row) = 0;
    virtual void SwapRows(long first, long second) = 0;

    // Orders the data rows by the keys, keeping the order of rows with equal keys, and renumbers
    // the row records so that each row keeps its data. Returns 1 when the rows were in order
    // already, 2 when rows moved.
    int SortBy(const int* cols, int count, const int* directions);
    // Moves every data row to its new place (moved[old] is the new data row); the default follows
    // the cycles with SwapRows.
    virtual void MoveRows(const std::vector<long>& moved);
    // Sets or clears the filtered-out byte of every row; an empty array changes nothing.
    int Filter(const std::vector<FilterInfo>& filters);
    // Resets every row's grouping state and makes headers of runs of equal key texts.
    bool BuildGroups(int key1, int key2);
    void SetGroupState(int key, int state);
    // -1 when no group has the key.
    int GetGroupState(int key) const;
    // The text of (col, data row) and whether the row has a cell there.
    bool GetKeyText(int col, long row, std::string& text);

private:
    struct Group {
        std::string text;
        int key;
        int state;
    };

    bool PassesFilter(long row, const std::vector<FilterInfo>& filters);
    Group* FindGroup(const std::string& text);
    void MakeExpander(long dataRow, int extension, int key);

    GridServices* grid_ = nullptr;
    std::vector<Group> groups_;
    int nextGroupKey_ = 1;
};

} // namespace TheTovrik
