#pragma once

#include "views/ModalDialog.h"

namespace TheTovrik {

// "Copy/Paste Settings": how many cells the image view's copy and paste commands handle at a
// time. The count belongs to the view code, 0 until the user first sets it.
class CCopyPasteSettingsDlg : public ModalDialog {
public:
    static constexpr int IDD = 101;
    static constexpr int IDC_CELLS = 59166;
    static constexpr int IDC_SPIN = 59167;
    static constexpr int kMinCells = 1;
    static constexpr int kMaxCells = 16960;
    static constexpr const char* kNotAnInteger = "Please enter an integer.";

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override { return "Copy/Paste Settings"; }
    const platform::DialogTemplate& GetTemplate() const override;
    // Shows the view code's current count.
    void OnInitDialog() override;
    // Refused, with the message, while the text is not an integer.
    bool OnOK() override;

    int GetCells() const { return cells_; }

    static int GetCopyPasteCount();
    static void SetCopyPasteCount(int count);
    // What the view's commands do: ask, and on OK take the new count; false when cancelled.
    static bool AskCopyPasteCount();

private:
    int cells_ = 0;
};

} // namespace TheTovrik
