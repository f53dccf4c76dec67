/*
 * Adapts the view manager to the interface through which a workspace load opens its images.
 */
#pragma once

#include "app/WorkspaceImageOpener.h"

namespace TheTovrik {

class TovrikViewManager;

// A workspace load's images go to the application's view manager.
class ViewManagerImageOpener final : public WorkspaceImageOpener {
public:
    explicit ViewManagerImageOpener(TovrikViewManager& manager) : manager_(manager) {}

    bool OpenConfiguredImage(clsWorkspaceImageConfiguration& image, int tabIndex, bool shared) override;
    bool PlaceActiveImage(const std::string& document, platform::POINT position, platform::SIZE size) override;
    void ReportRestoreFailures() override;
    void MarkSharedImageUsed() override;

private:
    // Held by reference and not owned: the manager must outlive this object, since each call goes
    // straight to it.
    TovrikViewManager& manager_;
};

} // namespace TheTovrik
