#pragma once

#include "app/clsWorkspaceSheetConfiguration.h"
#include "util/RefCounted.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// A workspace: its name, one record per tab in tab order, and the zoom settings it was saved
// with. Held through KQRef_Ptr; it owns its sheets.
class clsWorkspaceConfiguration : public KQRef_Counted<> {
public:
    clsWorkspaceConfiguration() = default;
    explicit clsWorkspaceConfiguration(std::string name) : Name(std::move(name)) {}
    clsWorkspaceConfiguration(const clsWorkspaceConfiguration&) = delete;
    clsWorkspaceConfiguration& operator=(const clsWorkspaceConfiguration&) = delete;
    ~clsWorkspaceConfiguration() override = default;

    // A new sheet with an empty name and tab index 0, appended.
    clsWorkspaceSheetConfiguration* AddSheet();

    std::string Name;
    std::vector<std::unique_ptr<clsWorkspaceSheetConfiguration>> Sheets;
    double ZoomDefault = 1.0;
    double ZoomMax = 1.0;
    double ZoomMin = 1.0;
    int32_t ActiveTab = 0;
};

} // namespace TheTovrik
