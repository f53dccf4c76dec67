#pragma once

#include "lists/StringMapping.h"
#include "util/RefCounted.h"

#include <memory>
#include <utility>

namespace TheTovrik {

// The shared holder of one mapping. Fields that share a mapping hold the same cell, so putting
// another mapping into it changes what every holder sees. A cell may be empty: a field can be
// referred to before its own table has been read.
class StringMappingCell {
public:
    StringMappingCell() = default;
    explicit StringMappingCell(std::unique_ptr<StringMapping> mapping) : mapping_(std::move(mapping)) {}
    StringMappingCell(const StringMappingCell&) = delete;
    StringMappingCell& operator=(const StringMappingCell&) = delete;

    StringMapping* Get() const { return mapping_.get(); }
    bool IsEmpty() const { return !mapping_; }
    void Set(std::unique_ptr<StringMapping> mapping) { mapping_ = std::move(mapping); }

private:
    std::unique_ptr<StringMapping> mapping_;
};

// A counted reference to a cell; copies share the cell.
using StringMappingRef = smartptr_ref<StringMappingCell>;

inline StringMappingRef MakeStringMappingCell(std::unique_ptr<StringMapping> mapping = nullptr) {
    return StringMappingRef(new StringMappingCell(std::move(mapping)));
}

} // namespace TheTovrik
