#pragma once

#include "views/ModalDialog.h"

#include <string>

namespace TheTovrik {

// "Default Values": edits the designer's spacing and default field values kept in the profile
// section "Defaults". The three field-default edits are disabled when the view fixes them.
class DefaultSpacingDialog : public ModalDialog {
public:
    static constexpr int IDD = 262;
    static constexpr int IDC_XGAP = 1118;
    static constexpr int IDC_YGAP = 1119;
    static constexpr int IDC_XOFFSET = 1120;
    static constexpr int IDC_YOFFSET = 1121;
    static constexpr int IDC_IDOFFSET = 1122;
    static constexpr int IDC_WIDTH = 1124;
    static constexpr int IDC_TITLEWIDTH = 1109;
    static constexpr int IDC_EQUALGAP = 1129;

    explicit DefaultSpacingDialog(bool fieldDefaultsFixed) : fieldDefaultsFixed_(fieldDefaultsFixed) {}

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override { return "Default Values"; }
    const platform::DialogTemplate& GetTemplate() const override;
    void OnInitDialog() override;
    bool OnOK() override;

    // A leading decimal number of the text, 0 when there is none; beyond the range of int it
    // stops at the nearest limit.
    static int TextToInt(const std::string& text);

private:
    enum Value { kIdOffset, kWidth, kTitleWidth, kXGap, kYGap, kXOffset, kYOffset, kValueCount };
    static constexpr int kEditIds[kValueCount] = {IDC_IDOFFSET, IDC_WIDTH,   IDC_TITLEWIDTH, IDC_XGAP,
                                                  IDC_YGAP,     IDC_XOFFSET, IDC_YOFFSET};

    std::string texts_[kValueCount];
    int equalGapCheck_ = BST_UNCHECKED;
    int values_[kValueCount] = {};
    bool fieldDefaultsFixed_;
};

} // namespace TheTovrik
