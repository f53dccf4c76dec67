/*
 * Appends sheets to a workspace; the returned pointer stays valid while the vector grows.
 */
#include "app/clsWorkspaceConfiguration.h"

namespace TheTovrik {

clsWorkspaceSheetConfiguration* clsWorkspaceConfiguration::AddSheet() {
    Sheets.push_back(std::make_unique<clsWorkspaceSheetConfiguration>());
    return Sheets.back().get();
}

} // namespace TheTovrik
