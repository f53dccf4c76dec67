/*
 * Helpers with which the chart tests fill a KQInterface store and read it back in forms that are
 * easy to compare. PutInts and PutValues add an element and its properties; WrittenOrder, Contents
 * and Bytes show a store by order, by value or as its saved bytes. A property's id decides how its
 * value is read.
 */
#pragma once

#include "chart/DataChangedNotifier.h"
#include "interface/KQInterface.h"
#include "util/BufferStream.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik::ChartTest {

struct CountingNotifier : DataChangedNotifier {
    void OnDataChanged() override { ++calls; }
    int calls = 0;
};

// The properties of an element in the order they were first written (the store keeps the newest
// first).
inline std::vector<int32_t> WrittenOrder(const KQInterface& store, int32_t field) {
    std::vector<int32_t> ids;
    // NextProperty returns the current id and moves the cursor on, until it tests false.
    KQInterface::PropertyCursor cursor = store.GetFirstProperty(field);
    while (cursor)
        ids.push_back(store.NextProperty(&cursor));
    std::reverse(ids.begin(), ids.end());
    return ids;
}

inline std::vector<int32_t> ElementIds(const KQInterface& store) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < store.GetElementCount(); ++i)
        ids.push_back(store.GetElementIdAt(i));
    return ids;
}

inline int32_t IntOf(const KQInterface& store, int32_t field, int32_t prop) {
    // Set beforehand, so that a property the store does not fill in shows up as an unlikely
    // number.
    int32_t value = -999999;
    store.GetInt(field, prop, &value);
    return value;
}

inline std::string StringOf(const KQInterface& store, int32_t field, int32_t prop) {
    const char* text = nullptr;
    // Keeps a missing string apart from an empty one.
    return store.GetString(field, prop, &text) && text ? text : "<absent>";
}

inline void PutInts(KQInterface& store, int32_t field,
                    std::initializer_list<std::pair<int32_t, int32_t>> values) {
    store.AddField(field);
    for (const auto& [prop, value] : values)
        store.SetInt(field, prop, value);
}

inline void PutValues(KQInterface& store, int32_t field, const std::vector<double>& values) {
    store.AddField(field);
    // The length is in bytes: two values give 16.
    store.SetBinary(field, 10000, values.data(), static_cast<int32_t>(values.size() * sizeof(double)));
}

// Every property of every element with its value, independent of the order of writing.
inline std::map<std::pair<int32_t, int32_t>, std::string> Contents(const KQInterface& store) {
    std::map<std::pair<int32_t, int32_t>, std::string> contents;
    for (int32_t field : ElementIds(store)) {
        // An entry for the element itself, so that one without properties still counts in a
        // comparison.
        contents[{field, -1}] = "";
        for (int32_t prop : WrittenOrder(store, field)) {
            std::string value;
            // The id range gives the type: from 10000 binary, from 8000 string, from 2000 double,
            // below that integer. Id 8000 is thus read as a string and 36 as an integer.
            if (prop >= 10000) {
                const void* data = nullptr;
                int32_t length = 0;
                store.GetBinary(field, prop, &data, &length);
                value.assign(static_cast<const char*>(data), static_cast<size_t>(length));
            } else if (prop >= 8000) {
                value = StringOf(store, field, prop);
            } else if (prop >= 2000) {
                double number = 0;
                store.GetDouble(field, prop, &number);
                // The raw bytes of the number, so that no rounding to text can hide a difference.
                value.assign(reinterpret_cast<const char*>(&number), sizeof number);
            } else {
                value = std::to_string(IntOf(store, field, prop));
            }
            contents[{field, prop}] = value;
        }
    }
    return contents;
}

// The stored form as bytes, for comparing two stores.
inline std::vector<uint8_t> Bytes(KQInterface& store) {
    BufferStream stream(0, true);
    store.SaveToStream(&stream, 0);
    // Copied out, because the stream ends with this function.
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

} // namespace TheTovrik::ChartTest
