/*
 * Forwards the image requests of a workspace load to the view manager.
 */
#include "app/ViewManagerImageOpener.h"

#include "app/TovrikViewManager.h"

namespace TheTovrik {

bool ViewManagerImageOpener::OpenConfiguredImage(clsWorkspaceImageConfiguration& image, int tabIndex, bool shared) {
    // The address comes from a reference, so the pointer handed on is not null.
    return manager_.OpenConfiguredImage(&image, tabIndex, shared);
}

bool ViewManagerImageOpener::PlaceActiveImage(const std::string& document, platform::POINT position,
                                              platform::SIZE size) {
    return manager_.PlaceActiveImage(document, position, size);
}

void ViewManagerImageOpener::ReportRestoreFailures() {
    manager_.ReportRestoreFailures(0);
}

// Passes only true; this class offers no way to clear the mark.
void ViewManagerImageOpener::MarkSharedImageUsed() {
    manager_.SetSharedImageUsed(true);
}

} // namespace TheTovrik
