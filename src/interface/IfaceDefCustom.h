#pragma once

#include "interface/InterfaceDefinition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

class KQStream;

// A schema carried inside an interface file: it extends a registered kind (its base) with entries
// of its own, which rename base properties and add new ones.
class IfaceDefCustom : public InterfaceDefinition {
public:
    IfaceDefCustom() = default;
    IfaceDefCustom(const IfaceDefCustom& other);

    bool IsCustom() const override { return true; }
    bool IsNumbered() const override { return numbered_; }
    int32_t GetKind() const override;
    const char* GetDisplayName() const override { return nullptr; }
    InterfaceFileLayout GetDefaultLayout() const override;
    const char* GetFileNamePattern() const override { return pattern_.c_str(); }
    int32_t GetPropertyCount() const override;
    int32_t GetPropertyId(int32_t index) const override;
    const char* GetPropertyName(int32_t id) const override;
    const char* GetPropertyNameAt(int32_t index) const override;

    // Custom definitions are followed to the registered definition they extend.
    void SetBase(const InterfaceDefinition* base);
    const InterfaceDefinition* GetBase() const { return base_; }

    // The block of an interface file, little-endian: layout, pattern, entries. Read throws
    // StreamException on a malformed block.
    void Read(KQStream* stream);
    void Write(KQStream* stream);
    int32_t GetStoredSize() const;

    std::unique_ptr<IfaceDefCustom> Clone() const { return std::make_unique<IfaceDefCustom>(*this); }

private:
    struct Entry {
        int32_t id;
        std::string name;
    };

    const std::vector<int32_t>& MergedIds() const;
    void SortEntries();

    const InterfaceDefinition* base_ = nullptr; // registered, never owned
    int16_t defaultLayout_ = -1;                // -1: the base's
    bool numbered_ = false;
    std::string pattern_;
    std::vector<Entry> entries_;
    mutable std::vector<int32_t> mergedIds_; // built on first use when there is a base
};

} // namespace TheTovrik
