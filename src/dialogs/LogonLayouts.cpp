#include "dialogs/LogonLayouts.h"

#include "controls/LayoutBuilder.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

constexpr int32_t kCaptionType = 0;
constexpr int32_t kStringType = 13;
constexpr int32_t kListType = 20;
constexpr int32_t kPushButtonType = 25;
constexpr int32_t kUrlButtonType = 57;

constexpr int32_t kTitleBackColor = 71;
constexpr int32_t kTitleForeColor = 79;
constexpr int32_t kBackColor = 43;
constexpr int32_t kForeColor = 51;
constexpr int32_t kPictureBackColor = 19;
// Height of a field the layout leaves to the field's class.
constexpr int kDefaultHeight = 20;

void RootColours(L& layout) {
    layout.Int(L::kTitleBackColor, kTitleBackColor).Int(L::kTitleForeColor, kTitleForeColor);
    layout.Int(L::kBackColor, kBackColor).Int(L::kForeColor, kForeColor);
}

void Picture(L& layout, int32_t id, int left, int top, int width, int height) {
    layout.Add(id, kPushButtonType, left, top, width, height).Title("%splash");
    layout.Int(L::kTitleBackColor, kPictureBackColor).Int(L::kJustify, L::kJustifyLeft);
}

} // namespace

void LogonLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Logon");
        RootColours(layout);
        layout.Add(kUserName, kStringType, 81, 230, 171, 24).Title("NameVal");
        layout.Add(kPassword, kStringType, 81, 262, 171, 24).Title("PasswordVal");
        layout.Add(kNameLabel, kCaptionType, 27, 232, 41, 20).Title("  Name");
        layout.Add(kPasswordLabel, kCaptionType, -2, 260, 69, 20).Title("  Password");
        layout.Add(kConnect, kPushButtonType, 258, 231, 105, 50).Title("%ok");
        layout.Add(kCancel, kPushButtonType, 364, 231, 105, 50).Title("%Cancel");
        Picture(layout, kPicture, -3, -3, 584, 223);
        layout.Add(kSettings, kPushButtonType, 470, 231, 105, 50).Title("Settings...").Font(20);
        layout.Add(kStatusLine, kCaptionType, -2, 196, 581, 24).Title("Trying to Connect ");
        layout.Add(kBankSelector, kListType, 334, 298, 240, 20).Title("System").Int(L::kTitleWidth, 56);
        layout.Add(kForgotPassword, kUrlButtonType, 10, 298, 120, kDefaultHeight).Title("Forgot password?");
        layout.Int(L::kTitleForeColor, -1);
        layout.Add(kUnused, kStringType, 0, 0, 0, 0).Hidden();
        layout.Register(kName);
    });
}

void ChangePasswordLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Change Password");
        RootColours(layout);
        layout.Add(kUserName, kStringType, 155, 221, 151, 24).Title("NameVal").Order(kUserName * 10);
        layout.Add(kOldPassword, kStringType, 155, 253, 151, 24).Title("PasswordVal").Order(kOldPassword * 10);
        layout.Add(kNewPassword, kStringType, 155, 285, 151, 24).Title("NewPassVal").Order(kNewPassword * 10);
        layout.Add(kConfirmation, kStringType, 155, 318, 151, 24).Title("NewPasswordVal").Order(kConfirmation * 10);
        constexpr struct {
            int32_t id;
            int top;
            const char* text;
        } kLabels[] = {{3, 221, "Name"}, {4, 253, "Old Password"}, {8, 285, "New Password"},
                       {10, 316, "Confirm New Password"}};
        for (const auto& label : kLabels)
            layout.Add(label.id, kCaptionType, 11, label.top, 140, 32).Title(label.text).Order(label.id * 10);
        layout.Add(kOk, kPushButtonType, 329, 230, 105, 50).Title("%ok").Order(kOk * 10);
        layout.Add(kCancel, kPushButtonType, 329, 293, 105, 50).Title("%Cancel").Order(kCancel * 10);
        Picture(layout, kPicture, -57, -1, 584, 200);
        layout.Order(kPicture * 10);
        layout.Register(kName);
    });
}

} // namespace TheTovrik
