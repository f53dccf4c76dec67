/*
 * Lets the user edit the stored spacing defaults. OnInitDialog reads them from the profile into
 * values_ and the controls; OnOK goes the other way, turning each text into a number with
 * TextToInt and writing all of them back. The Value enum indexes values_, texts_ and kEditIds
 * alike, so the three must keep the same order.
 */
#include "views/DefaultSpacingDialog.h"
#include "views/DefaultSpacing.h"

#include <cctype>
#include <climits>

namespace TheTovrik {

namespace {

using namespace platform::DialogStyle;
using Dlg = DefaultSpacingDialog;

constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

constexpr platform::DialogControl kDefaultSpacingDialogControls[] = {
    {-1, "button", "Spacing", 7, 7, 170, 78, BS_GROUPBOX},
    {-1, "static", "X Gap", 14, 21, 36, 8, 0},
    {Dlg::IDC_XGAP, "edit", "", 52, 19, 30, 12, kEdit},
    {-1, "static", "Y Gap", 14, 39, 36, 8, 0},
    {Dlg::IDC_YGAP, "edit", "", 52, 37, 30, 12, kEdit},
    {-1, "static", "X Offset", 92, 21, 38, 8, 0},
    {Dlg::IDC_XOFFSET, "edit", "", 132, 19, 30, 12, kEdit},
    {-1, "static", "Y Offset", 92, 39, 38, 8, 0},
    {Dlg::IDC_YOFFSET, "edit", "", 132, 37, 30, 12, kEdit},
    {Dlg::IDC_EQUALGAP, "button", "Equal gaps when spacing evenly", 14, 60, 150, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {-1, "button", "Default Field Values", 7, 90, 170, 46, BS_GROUPBOX},
    {-1, "static", "ID\nOffset", 14, 101, 28, 18, 0},
    {Dlg::IDC_IDOFFSET, "edit", "", 42, 104, 22, 12, kEdit},
    {-1, "static", "Width", 68, 106, 24, 8, 0},
    {Dlg::IDC_WIDTH, "edit", "", 92, 104, 22, 12, kEdit},
    {-1, "static", "Title\nWidth", 118, 101, 24, 18, 0},
    {Dlg::IDC_TITLEWIDTH, "edit", "", 142, 104, 28, 12, kEdit},
    {ModalDialog::IDOK, "button", "OK", 183, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {ModalDialog::IDCANCEL, "button", "Cancel", 183, 24, 50, 14, WS_TABSTOP},
};

constexpr platform::DialogTemplate kDefaultSpacingDialogTemplate = {
    "Default Values",
    "MS Sans Serif",
    8,
    240,
    143,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    kDefaultSpacingDialogControls,
};

} // namespace

const platform::DialogTemplate& DefaultSpacingDialog::GetTemplate() const {
    return kDefaultSpacingDialogTemplate;
}

// Skips leading blanks, takes at most one sign and stops at the first character that is not a
// digit: " -12px" gives -12, while "+-5" gives 0.
int DefaultSpacingDialog::TextToInt(const std::string& text) {
    size_t at = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values other
    // than EOF.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // Held at 2147483648, one above INT_MAX, so longer input cannot overflow the long long.
        // The extra one lets INT_MIN come out exactly: "-99999999999" ends as -2147483648, and
        // without the minus the check below gives 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

// Reads the profile afresh, so the dialog starts from what is stored and not from earlier values
// of this object.
void DefaultSpacingDialog::OnInitDialog() {
    const DefaultSpacing spacing = DefaultSpacing::FromProfile();
    values_[kIdOffset] = spacing.idOffset;
    values_[kWidth] = spacing.width;
    values_[kTitleWidth] = spacing.titleWidth;
    values_[kXGap] = spacing.xGap;
    values_[kYGap] = spacing.yGap;
    values_[kXOffset] = spacing.xOffset;
    values_[kYOffset] = spacing.yOffset;
    equalGapCheck_ = spacing.equalGaps ? BST_CHECKED : BST_UNCHECKED;
    for (int i = 0; i < kValueCount; ++i) {
        texts_[i] = std::to_string(values_[i]);
        SetItemText(kEditIds[i], texts_[i]);
    }
    CheckDlgButton(IDC_EQUALGAP, equalGapCheck_);
    // OnOK still reads these three edits, so the values loaded above are written back with the
    // rest.
    if (fieldDefaultsFixed_) {
        EnableItem(IDC_IDOFFSET, false);
        EnableItem(IDC_WIDTH, false);
        EnableItem(IDC_TITLEWIDTH, false);
    }
}

// Refuses no input: a text without a leading number is stored as 0.
bool DefaultSpacingDialog::OnOK() {
    for (int i = 0; i < kValueCount; ++i) {
        texts_[i] = GetItemText(kEditIds[i]);
        values_[i] = TextToInt(texts_[i]);
    }
    equalGapCheck_ = IsDlgButtonChecked(IDC_EQUALGAP);
    // Each member is overwritten below, so none of the built-in defaults reaches the profile from
    // here.
    DefaultSpacing spacing;
    spacing.idOffset = values_[kIdOffset];
    spacing.width = values_[kWidth];
    spacing.titleWidth = values_[kTitleWidth];
    spacing.xGap = values_[kXGap];
    spacing.yGap = values_[kYGap];
    spacing.xOffset = values_[kXOffset];
    spacing.yOffset = values_[kYOffset];
    // Any check state other than BST_CHECKED is saved as false.
    spacing.equalGaps = equalGapCheck_ == BST_CHECKED;
    spacing.WriteToProfile();
    return true;
}

} // namespace TheTovrik
