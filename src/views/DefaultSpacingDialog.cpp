#include "views/DefaultSpacingDialog.h"
#include "views/DefaultSpacing.h"

#include <cctype>
#include <climits>

namespace TheTovrik {

int DefaultSpacingDialog::TextToInt(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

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
    if (fieldDefaultsFixed_) {
        EnableItem(IDC_IDOFFSET, false);
        EnableItem(IDC_WIDTH, false);
        EnableItem(IDC_TITLEWIDTH, false);
    }
}

bool DefaultSpacingDialog::OnOK() {
    for (int i = 0; i < kValueCount; ++i) {
        texts_[i] = GetItemText(kEditIds[i]);
        values_[i] = TextToInt(texts_[i]);
    }
    equalGapCheck_ = IsDlgButtonChecked(IDC_EQUALGAP);
    DefaultSpacing spacing;
    spacing.idOffset = values_[kIdOffset];
    spacing.width = values_[kWidth];
    spacing.titleWidth = values_[kTitleWidth];
    spacing.xGap = values_[kXGap];
    spacing.yGap = values_[kYGap];
    spacing.xOffset = values_[kXOffset];
    spacing.yOffset = values_[kYOffset];
    spacing.equalGaps = equalGapCheck_ == BST_CHECKED;
    spacing.WriteToProfile();
    return true;
}

} // namespace TheTovrik
