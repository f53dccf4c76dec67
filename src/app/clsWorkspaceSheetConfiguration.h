#pragma once

#include "app/clsWorkspaceImageConfiguration.h"
#include "util/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// One workspace tab: its image windows in the tab's window order.
class clsWorkspaceSheetConfiguration {
public:
    clsWorkspaceSheetConfiguration() = default;
    clsWorkspaceSheetConfiguration(const clsWorkspaceSheetConfiguration&) = delete;
    clsWorkspaceSheetConfiguration& operator=(const clsWorkspaceSheetConfiguration&) = delete;

    // A new image record with every default, appended.
    clsWorkspaceImageConfiguration* AddImage();
    // Throws ValueException when the range lies outside the array.
    void RemoveImages(int32_t index, int32_t count);

    std::vector<KQRef_Ptr<clsWorkspaceImageConfiguration>> Images;
    std::string Name;
    int32_t TabIndex = 0;
};

} // namespace TheTovrik
