#pragma once

#include "net/GuidString.h"
#include "util/KQStream.h"
#include "util/RefCounted.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// One image window of a stored workspace. Held through KQRef_Ptr by the sheet that lists it.
class clsWorkspaceImageConfiguration : public KQRef_Counted<> {
public:
    clsWorkspaceImageConfiguration();
    clsWorkspaceImageConfiguration(const clsWorkspaceImageConfiguration&) = delete;
    clsWorkspaceImageConfiguration& operator=(const clsWorkspaceImageConfiguration&) = delete;
    ~clsWorkspaceImageConfiguration() override;

    // Replaces the view's stream; the previous one is deleted.
    void SetViewState(std::unique_ptr<KQStream> stream);

    // All-zero for a window that shows no server image.
    GuidString ImageId{0};
    int32_t ScreenId = 0;
    // The frame's normal rectangle in its parent's client coordinates; a size of 0 by 0 is not kept.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Set only for a screen opened from a local document.
    std::string DocumentName;
    bool Minimized = false;
    int32_t MinimizedX = 0;
    int32_t MinimizedY = 0;
    std::string Information;
    double Zoom = 1.0;
    double Scale2 = 1.0;
    double Scale3 = 1.0;
    // Colour-table indexes of the view.
    int32_t DataNormalColor = 0;
    int32_t DataBackgroundColor = 0;
    int32_t ScreenForegroundColor = 0;
    int32_t ScreenBackgroundColor = 0;
    int32_t Version = 0;
    // The view's own interface in stream form; never null.
    std::unique_ptr<KQStream> ViewState;
};

} // namespace TheTovrik
