#pragma once

#include "ExampleTable.h"
#include "net/ListTransportMessage.h"
#include "net/MessageTypes.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace TheTovrik::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Operation codes as they travel (all fit the one-byte form of the member-wise encoding).
inline constexpr uint8_t kOpSchema = 0x00;
inline constexpr uint8_t kOpReload = 0x01;
inline constexpr uint8_t kOpClear = 0x02;
inline constexpr uint8_t kOpInsert = 0x03;
inline constexpr uint8_t kOpDelete = 0x04;
inline constexpr uint8_t kOpSetInt = 0x05;
inline constexpr uint8_t kOpSetDouble = 0x06;
inline constexpr uint8_t kOpSetString = 0x07;
inline constexpr uint8_t kOpEndInsertRow = 0x08;
inline constexpr uint8_t kOpEnd = 0x64;

inline constexpr uint8_t kTypeInt = 0x00;
inline constexpr uint8_t kTypeDouble = 0x01;
inline constexpr uint8_t kTypeString = 0x04;

// A short string: one length byte, then the bytes.
inline Bytes Name(std::string_view text) {
    Bytes b{static_cast<uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// A long string of fewer than 128 bytes: its length in the one-byte form, then the bytes.
inline Bytes Text(std::string_view text) {
    return Name(text);
}

// A double in the full eight-byte form.
inline Bytes Dbl(double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    Bytes b{0xFD};
    for (int shift = 56; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(bits >> shift));
    return b;
}

// The schema of ExampleTable, column for column.
inline Bytes ExampleSchema() {
    return Bytes{kOpSchema, 0x04} + Name("Code") + Bytes{kTypeString, 0x00} + Name("Count") +
           Bytes{kTypeInt, 0x00} + Name("Label") + Bytes{kTypeString, 0x01} + Name("Rate") +
           Bytes{kTypeDouble, 0x00};
}

inline std::unique_ptr<MessageObject> ListMessage(int listId, const Bytes& body,
                                                  int type = MessageType::kListTransport) {
    auto message = std::make_unique<ListTransportMessage>(listId, type);
    if (!body.empty())
        message->Write(body.data(), static_cast<int32_t>(body.size()));
    message->Pack();
    return message;
}

// "Code,Count,Label,Rate" of one row.
template <class Table> std::string RowOf(const Table& table, int row) {
    return table.GetString(row, Table::kCode) + "," + std::to_string(table.GetInt(row, Table::kCount)) + "," +
           table.GetString(row, Table::kLabel) + "," + std::to_string(table.GetDouble(row, Table::kRate));
}

template <class Table> std::vector<std::string> RowsOf(const Table& table) {
    std::vector<std::string> rows;
    for (int row = 0; row < table.GetRowCount(); ++row)
        rows.push_back(RowOf(table, row));
    return rows;
}

// Blocks for good when the caller's thread still holds the table's lock.
template <class Table> void LockFromAnotherThread(const Table& table) {
    std::thread([&] {
        table.Lock();
        table.Unlock();
    }).join();
}

} // namespace TheTovrik::testing
