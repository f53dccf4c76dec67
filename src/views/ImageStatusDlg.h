#pragma once

#include "controls/BaseDialog.h"
#include "platform/Guarded.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

namespace platform {
class ListControl;
class Window;
} // namespace platform

// The image view a status window reports to.
class ImageStatusOwner : public virtual platform::GuardedTarget {
public:
    virtual ~ImageStatusOwner() = default;
    // The window the status window is made over.
    virtual platform::Window& GetStatusOwnerWindow() = 0;
    // The user changed the description: the view takes it at its next turn of the loop.
    virtual void PostStatusFieldText(const std::string& text) = 0;
};

// The small window an image view opens when its caption is clicked: the image's name, its status
// code and text, what the user did, and, where the layout holds it, the image's description for
// editing. It closes as soon as it loses the focus and deletes itself; a changed description goes
// to the view. GUI thread only.
class ImageStatusDlg : public BaseDialog {
public:
    static constexpr const char* kLayoutName = "ImageStatusDialog";
    static constexpr int32_t kTextField = 1;
    static constexpr int32_t kOkButton = 2;
    static constexpr int32_t kDescriptionCaption = 5;
    static constexpr int32_t kNameField = 6;
    static constexpr int32_t kStatusField = 7;
    static constexpr int32_t kDescriptionField = 12;
    static constexpr int kListId = 100;
    static constexpr platform::RECT kListRect{10, 70, 480, 380};
    static constexpr int kListColumnWidth = 450;
    // Posted to itself to close after the current message.
    static constexpr platform::UINT kCloseMessage = 0x40F;
    static constexpr int32_t kWarningCode = 200;
    static constexpr int32_t kErrorCode = 300;
    static constexpr const char* kStatusHeading = "                    ----- Image Status ----\n";
    static constexpr const char* kActionsHeading = "\n                  ----User Actions ----\n";

    ImageStatusDlg();
    ~ImageStatusDlg() override;

    // Adds the layout to the program's resources; later calls do nothing.
    static void RegisterLayout();
    // "Error (300)", "Warning (200)", "Normal (199)".
    static std::string StatusLine(int32_t statusCode);
    // The status block and the user actions, every line ended by "\r\n".
    static std::string ReportText(const std::string& statusText, const std::string& userActions);

    // Creates the window as a child of the view and shows it.
    bool ShowModeless(ImageStatusOwner& ownerView);
    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;
    // Escape: closes without reporting.
    void OnCancel() override;
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

    // Filled by the view before ShowModeless.
    std::string imageName;
    std::string statusText;
    std::string description;
    std::string userActions;
    int32_t statusCode = 0;
    // -1: the image has no description.
    int32_t descriptionState = -1;
    int32_t descriptionManual = 0;
    // -1, -1: centred.
    platform::POINT position{-1, -1};

    platform::ListControl* GetListControl() const { return list_.get(); }

private:
    BaseField* Field(int32_t id) const;
    // Tells the view of a changed description, then closes.
    void CloseReporting();

    platform::Guarded<ImageStatusOwner> ownerView_;
    std::unique_ptr<platform::ListControl> list_;
    bool closing_ = false;
};

} // namespace TheTovrik
