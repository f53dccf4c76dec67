#pragma once

#include "fields/GridRecordEnd.h"

#include <cstdint>
#include <map>
#include <span>

namespace TheTovrik {

class GridField;
class KQStream;
class MemberwisePack;
class MemberwiseUnpack;

// The record lists a grid's groups travel in, on the wire and in screen definitions: (index,
// size) pairs, heading, column, row, cell and grid records, each list closed by kEnd. Readers
// apply through the field and the control; with clear, what they apply keeps no change mark.
// Given a Decoding, a reader reads every value and applies none.
struct GridRecords {
    // What a decode learns from the lists it read for the ones read after it: the column data
    // types it carried decide how cell values are read.
    struct Decoding {
        std::map<int, int> colDataTypes;
    };

    static constexpr int32_t kEnd = GridRecordEnd;
    // Grid record codes with a value, in record order.
    static constexpr int kWireGridCodes[] = {1, 10, 12, 15, 16, 17, 19, 20, 18, 11, 13, 14,
                                             2, 3,  8,  7,  5,  6,  4,  21, 23, 24, 25};
    static constexpr int kDefinitionGridCodes[] = {1, 10, 12, 15, 16, 17, 11, 2, 3, 8, 7, 5, 6, 4, 23, 24, 25};

    // (column, width) or (row, height) pairs; a store writes the changed ones.
    static void LoadSizes(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear,
                          Decoding* decoding = nullptr);
    static void SaveSizes(MemberwisePack& out, GridField& grid, bool columns, bool clear);
    // Edited-cell records of the wire: the value state after the value.
    static void LoadCells(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding = nullptr);
    static void SaveCells(MemberwisePack& out, GridField& grid, bool clear);
    // Cell records of a screen definition: the value state before the value; a store writes every
    // cell with changes and reports whether there was one.
    static void LoadDefinitionCells(MemberwiseUnpack& in, GridField& grid);
    static bool SaveDefinitionCells(MemberwisePack& out, GridField& grid, bool clear);
    static void LoadHeadings(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear,
                             Decoding* decoding = nullptr);
    static void SaveHeadings(MemberwisePack& out, GridField& grid, bool columns, bool clear);
    static void LoadColumns(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding = nullptr);
    static void SaveColumn(MemberwisePack& out, GridField& grid, int col, bool clear);
    static void LoadRows(MemberwiseUnpack& in, GridField& grid, bool clear, Decoding* decoding = nullptr);
    static void SaveRow(MemberwisePack& out, GridField& grid, long row);
    // A descriptor or log count is checked against what source has left before anything is made.
    static void LoadGridRecord(MemberwiseUnpack& in, GridField& grid, bool clear, const KQStream* source,
                               std::span<const int> codes, Decoding* decoding = nullptr);
    static void SaveGridRecord(MemberwisePack& out, GridField& grid, std::span<const int> codes);
    // Makes every property that differs from the defaults count as changed, so that a full image
    // carries the whole grid. forSend adds the cells' own colours and marks the field's column,
    // row and grid groups that now have changes; otherwise the counts are marked.
    static void MarkAll(GridField& grid, bool forSend);
    static void CheckCount(const KQStream* source, int32_t count, int entryBytes);
};

} // namespace TheTovrik
