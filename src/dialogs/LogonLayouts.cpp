/*
 * Builds the layouts for logging on, changing the password and the connection settings in code,
 * and registers each under its name. Each Register function fills a local builder and hands it
 * over at the end, once per process. Order matters: a call such as Int, Title or Hidden acts on
 * the field added last, or on the screen itself while there is none, and later fields paint over
 * earlier ones. Dialogs find the fields again by the ids given here.
 */
#include "dialogs/LogonLayouts.h"

#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>
#include <string>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

constexpr int32_t kPictureBackColor = 19;
// The font style property and the small style some texts use.
constexpr int32_t kFontStyleProperty = 15;
constexpr int32_t kSmallStyle = 8;
constexpr int kLogonLabelFontSize = 11;
// Height of a field the layout leaves to the field's class.
constexpr int kDefaultHeight = 20;

// Left and top may be negative, which pushes the edges past the dialog's corner: the logon layout
// passes -3 and 584, so the picture ends at 581.
void Picture(L& layout, int32_t id, int left, int top, int width, int height) {
    layout.Add(id, FT_PUSHBUTTON, left, top, width, height).Title("%splash");
    layout.Int(L::kTitleBackColor, kPictureBackColor).Int(L::kJustify, L::kJustifyLeft);
}

} // namespace

// Has to run before a dialog loads kName, as the LogonDialog constructor does. Threads arriving
// together wait for the first to finish; if building throws, the next call builds again.
void LogonLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Logon");
        layout.DialogColors();
        layout.Add(kUserName, FT_STRING, 81, 230, 171, 24).Title("NameVal");
        layout.Add(kPassword, FT_STRING, 81, 262, 171, 24).Title("PasswordVal");
        layout.Add(kNameLabel, FT_CAPTION, 27, 232, 41, 20).Title("  Name");
        // The two labels are lined up by their right edges, -2 + 69 = 67 here and 27 + 41 = 68
        // above, just before the edit fields at 81.
        layout.Add(kPasswordLabel, FT_CAPTION, -2, 260, 69, 20).Title("  Password");
        // The three large buttons stand one pixel apart: 258 + 105 = 363 with the next at 364,
        // then 469 and 470. A new width moves the buttons after it.
        layout.Add(kConnect, FT_PUSHBUTTON, 258, 231, 105, 50).Title("%ok");
        layout.Add(kCancel, FT_PUSHBUTTON, 364, 231, 105, 50).Title("%Cancel");
        Picture(layout, kPicture, -3, -3, 584, 223);
        layout.Add(kSettings, FT_PUSHBUTTON, 470, 231, 105, 50).Title("Settings...").Font(20);
        // Lies over the foot of the picture, both ending at 220 (196 + 24 and -3 + 223), so it has
        // to be added after it. LogonDialog::SetStatusText replaces the title.
        layout.Add(kStatusLine, FT_CAPTION, -2, 196, 581, 24).Title("Trying to Connect ");
        layout.Int(kFontStyleProperty, kSmallStyle);
        layout.Add(kBankSelector, FT_LIST, 334, 298, 240, 20).Title("System").Int(L::kTitleWidth, 56);
        // A link shows its items: its Title property is never read.
        layout.Add(kForgotPassword, FT_URLBUTTON, 10, 298, 120, kDefaultHeight).List("Forgot password?");
        layout.Int(kFontStyleProperty, kSmallStyle);
        layout.Int(L::kTitleForeColor, -1);
        layout.Add(kUnused, FT_STRING, 0, 0, 0, 0).Hidden();
        layout.Register(kName);
    });
}

void ChangePasswordLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Change Password");
        layout.DialogColors();
        layout.Add(kUserName, FT_STRING, 155, 221, 151, 24).Title("NameVal");
        layout.Add(kOldPassword, FT_STRING, 155, 253, 151, 24).Title("PasswordVal");
        layout.Add(kNewPassword, FT_STRING, 155, 285, 151, 24).Title("NewPassVal");
        layout.Add(kConfirmation, FT_STRING, 155, 318, 151, 24).Title("NewPasswordVal");
        // The label ids have no constants in the header, so they must stay clear of the named ones
        // there. The labels end at 11 + 140 = 151, four short of the edit fields.
        constexpr struct {
            int32_t id;
            int top;
            const char* text;
        } kLabels[] = {{3, 221, "Name"}, {4, 253, "Old Password"}, {8, 285, "New Password"},
                       {10, 316, "Confirm New Password"}};
        // The small face, so that the longest label fits its width as it is, like the others.
        for (const auto& label : kLabels)
            layout.Add(label.id, FT_CAPTION, 11, label.top, 140, 32).Title(label.text).Font(kLogonLabelFontSize);
        layout.Add(kOk, FT_PUSHBUTTON, 329, 230, 105, 50).Title("%ok");
        layout.Add(kCancel, FT_PUSHBUTTON, 329, 293, 105, 50).Title("%Cancel");
        Picture(layout, kPicture, -57, -1, 584, 200);
        layout.Register(kName);
    });
}

void ServerConfigLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Connection Settings ");
        layout.DialogTitleColours();
        // The frames first, so that the fields paint over them.
        layout.Add(59, FT_RAISEDFRAME, 5, 151, 435, 86).Title(" ");
        layout.Add(60, FT_RAISEDFRAME, 5, 10, 437, 51).Title(" ");
        layout.Add(61, FT_RAISEDFRAME, 5, 71, 437, 68).Title(" Server Setup");
        layout.Add(kApplyAndReconnect, FT_PUSHBUTTON, 206, 271, 107, 50).Title("Apply Changes\n& Reconnect");
        layout.Add(kCancel, FT_PUSHBUTTON, 333, 271, 107, 50).Title("%Cancel");
        layout.Add(kApply, FT_PUSHBUTTON, 80, 271, 107, 50).Title("Apply Changes");
        layout.Add(kReviveImages, FT_CHECKBOX, 11, 246, 358, 19).Title("Revieve Open Images").Enabled();
        layout.Add(kBankSelector, FT_LIST, 6, 92, 200, kDefaultHeight)
            .Title("System")
            .Int(L::kTitleWidth, 50);
        layout.Add(kCreateBank, FT_PUSHBUTTON, 211, 90, 130, 20).Title("Create New System");
        // Top 7 sets the button across the frame's upper edge at 10, where a heading would stand;
        // the frame's own title is blank. HTTP Tunnel does the same at 148 on the frame at 151.
        layout.Add(kAutoLogon, FT_TOGGLEBUTTON, 10, 7, 90, 20)
            .Title("Auto Logon")
            .Int(kFontStyleProperty, kSmallStyle);
        layout.Add(kUserName, FT_STRING, 6, 34, 149, kDefaultHeight).Title("Login").Int(L::kTitleWidth, 38);
        layout.Add(kPassword, FT_STRING, 162, 34, 150, kDefaultHeight)
            .Title("Password")
            .Int(L::kTitleWidth, 65);
        layout.Add(kHttpTunnel, FT_TOGGLEBUTTON, 11, 148, 90, 20)
            .Title("HTTP Tunnel")
            .Int(kFontStyleProperty, kSmallStyle);
        // Fields starting at 15 share the title width 80 and those at 276 share 73, so that the
        // values line up in each column.
        layout.Add(kTunnelUrl, FT_STRING, 15, 173, 418, kDefaultHeight)
            .Title("Tunnel URL")
            .Int(L::kTitleWidth, 80);
        layout.Add(kProxyServer, FT_STRING, 15, 193, 254, kDefaultHeight).Title("Proxy Server");
        layout.Int(L::kTitleWidth, 80);
        layout.Add(kProxyPort, FT_INTEGER, 276, 193, 158, kDefaultHeight)
            .Title("Port")
            .Int(L::kTitleWidth, 73);
        layout.Add(kProxyUser, FT_STRING, 15, 213, 254, kDefaultHeight)
            .Title("Proxy Login")
            .Int(L::kTitleWidth, 80);
        layout.Add(kProxyPassword, FT_STRING, 276, 213, 158, kDefaultHeight).Title("Password");
        layout.Int(L::kTitleWidth, 73);
        // A push button that shows and hides the server rows in place of a popup panel.
        layout.Add(kServerList, FT_PUSHBUTTON, 348, 90, 90, 20).Title("Server List");
        layout.Add(kChangePassword, FT_PUSHBUTTON, 322, 31, 116, 20).Title("Change Password");
        layout.Add(kCurrentlyUsing, FT_CAPTION, 19, 114, 380, 16).Title("Currently Using");
        // The server rows open below the settings, where the dialog grows to take them.
        for (int k = 0; k < kRows; ++k) {
            // Rows are 17 apart, closer than the nominal field height of 20: the first is at 346,
            // the tenth at 346 + 17 * 9 = 499.
            const int top = kFirstRowTop + 17 * k;
            const std::string title = std::to_string(k + 1) + ".";
            layout.Add(kServerNames + k, FT_STRING, 15, top, 254, kDefaultHeight).Title(title.c_str());
            layout.Int(L::kTitleWidth, 40).Hidden();
            layout.Add(kServerPorts + k, FT_INTEGER, 276, top, 65, kDefaultHeight).Hidden();
            layout.Add(kServerRetries + k, FT_INTEGER, 348, top, 85, kDefaultHeight).Hidden();
        }
        // Gives 328, so the headings end at 344, between the large buttons, which end at 321, and
        // the first row at 346.
        const int headingTop = kFirstRowTop - 18;
        layout.Add(kHeadings, FT_CAPTION, 99, headingTop, 99, 16).Title("Name").Hidden();
        layout.Add(kHeadings + 1, FT_CAPTION, 276, headingTop, 65, 16).Title("Port").Hidden();
        layout.Add(kHeadings + 2, FT_CAPTION, 348, headingTop, 85, 16).Title("Retry").Hidden();
        layout.Register(kName);
    });
}

} // namespace TheTovrik
