/*
 * Declares the classes for the built-in interface kinds. IfaceDefPredefined keeps a kind's traits
 * and row groups and answers queries from them, while a derived class adds only a constructor that
 * picks the constants. The derived classes hold no state and override nothing, so a further kind
 * is a matter of new tables and traits.
 */
#pragma once

#include "interface/InterfaceDefinition.h"

#include <array>
#include <cstdint>
#include <span>

namespace TheTovrik {

// Holds a bare pointer to the name, so the text has to outlive the row; the tables use string
// literals.
struct PropertyRow {
    int32_t id;
    const char* name;
};

// One table of rows per InterfacePropertyType, in type order.
using PropertyGroups = std::array<std::span<const PropertyRow>, InterfacePropertyTypeCount>;

// The constructors fill this by position, so reordering or inserting members changes what their
// brace lists mean.
struct PredefinedTraits {
    int32_t kind;
    const char* displayName;
    bool numbered;
    InterfaceFileLayout defaultLayout;
    const char* fileNamePattern;
};

// A registered kind: constant tables, shared by every store of the kind.
class IfaceDefPredefined : public InterfaceDefinition {
public:
    bool IsCustom() const override { return false; }
    bool IsNumbered() const override { return traits_.numbered; }
    int32_t GetKind() const override { return traits_.kind; }
    const char* GetDisplayName() const override { return traits_.displayName; }
    InterfaceFileLayout GetDefaultLayout() const override { return traits_.defaultLayout; }
    const char* GetFileNamePattern() const override { return traits_.fileNamePattern; }
    int32_t GetPropertyCount() const override;
    int32_t GetPropertyId(int32_t index) const override;
    // Searches only the group the id's type names, so a row filed under another group has no name here.
    const char* GetPropertyName(int32_t id) const override;
    const char* GetPropertyNameAt(int32_t index) const override;

protected:
    // Copies the traits and the spans but not the rows behind them, so the tables passed in must
    // live at least as long as the definition. Protected, so that only a derived kind can supply
    // them.
    IfaceDefPredefined(const PredefinedTraits& traits, const PropertyGroups& groups)
        : traits_(traits), groups_(groups) {}

private:
    // Null when index lies outside 0 to GetPropertyCount() - 1.
    const PropertyRow* RowAt(int32_t index) const;

    PredefinedTraits traits_;
    PropertyGroups groups_;
};

class IfaceDefGeneral : public IfaceDefPredefined {
public:
    IfaceDefGeneral();
};

class IfaceDefScreen : public IfaceDefPredefined {
public:
    IfaceDefScreen();
};

class IfaceDefDataCalc : public IfaceDefPredefined {
public:
    IfaceDefDataCalc();
};

class IfaceDefTovrikScreen : public IfaceDefPredefined {
public:
    IfaceDefTovrikScreen();
};

class IfaceDefChart : public IfaceDefPredefined {
public:
    IfaceDefChart();
};

class IfaceDefSymbolDataDef : public IfaceDefPredefined {
public:
    IfaceDefSymbolDataDef();
};

class IfaceDefPersistentWorkspace : public IfaceDefPredefined {
public:
    IfaceDefPersistentWorkspace();
};

class IfaceDefGovPXRecord : public IfaceDefPredefined {
public:
    IfaceDefGovPXRecord();
};

class IfaceDefGovPXArchive : public IfaceDefPredefined {
public:
    IfaceDefGovPXArchive();
};

class IfaceDefTigerArchive : public IfaceDefPredefined {
public:
    IfaceDefTigerArchive();
};

class IfaceDefCMEArchive : public IfaceDefPredefined {
public:
    IfaceDefCMEArchive();
};

} // namespace TheTovrik
