#pragma once

#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

class clsWorkspaceImageConfiguration;

// What a workspace load asks of the default server's view manager: open or restore an image of
// the workspace on its tab, place a local document, and report what could not be restored.
class WorkspaceImageOpener {
public:
    virtual ~WorkspaceImageOpener() = default;

    // Opens or restores the image on the tab and registers its window there; false on failure.
    virtual bool OpenConfiguredImage(clsWorkspaceImageConfiguration& image, int tabIndex, bool shared) = 0;
    // Opens the document and places its window; false when it cannot be opened.
    virtual bool PlaceActiveImage(const std::string& document, platform::POINT position, platform::SIZE size) = 0;
    // Tells the user which images could not be restored.
    virtual void ReportRestoreFailures() = 0;
    // An image was restored from a shared-image entry of older workspace data.
    virtual void MarkSharedImageUsed() = 0;
};

} // namespace TheTovrik
