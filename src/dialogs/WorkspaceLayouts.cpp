#include "dialogs/WorkspaceLayouts.h"

#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

constexpr int32_t kCaptionType = FT_CAPTION;
constexpr int32_t kHorzLineType = FT_HORZLINE;
constexpr int32_t kVertLineType = FT_VERTLINE;
constexpr int32_t kStringType = FT_STRING;
constexpr int32_t kListType = FT_LIST;
constexpr int32_t kCycleButtonType = FT_CYCLEBUTTON;
constexpr int32_t kSelectButtonType = FT_SELECTBUTTON;
constexpr int32_t kPushButtonType = FT_PUSHBUTTON;

constexpr int32_t kTitleBackColor = 71;
constexpr int32_t kTitleForeColor = 79;
constexpr int32_t kBackColor = 43;
constexpr int32_t kForeColor = 51;
constexpr int32_t kFormatProperty = 11;
constexpr int32_t kValueProperty = 22;
constexpr int32_t kBlankableProperty = 46;
// Sizes the layouts leave to the field's class.
constexpr int kDefaultHeight = 20;
constexpr int kButtonWidth = 105;
constexpr int kTopButtonHeight = 30;
constexpr int kLabelFontSize = 11;

void TitleColours(L& layout) {
    layout.Int(L::kTitleBackColor, kTitleBackColor).Int(L::kTitleForeColor, kTitleForeColor);
}

} // namespace

void LoadWorkspaceLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Load Workspace");
        TitleColours(layout);
        layout.Add(kWorkspaces, kListType, 144, 76, 120, 26).List("0");
        layout.Add(kOk, kPushButtonType, 32, 123, 105, 50).Title("%OK");
        layout.Add(kCancel, kPushButtonType, 145, 123, 105, 50).Title("%Cancel");
        layout.Add(100, kCaptionType, 9, 84, 131, 16).Title("Load  Workspace");
        layout.Add(103, kCaptionType, 10, 10, 252, 26).Title("Loading a Workspace will close currently");
        layout.Font(kLabelFontSize);
        layout.Add(104, kCaptionType, 10, 38, 252, 26).Title("open windows!").Font(kLabelFontSize);
        layout.Add(105, kHorzLineType, -1, 64, 280, 2);
        layout.Register(kName);
    });
}

void SaveWorkspaceLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Save Workspace");
        layout.Int(L::kBackColor, kBackColor).Int(L::kForeColor, kForeColor);
        TitleColours(layout);
        layout.Add(kWorkspaceName, kStringType, 129, 55, 140, 26);
        layout.Add(kSaveMode, kCycleButtonType, 129, 101, 140, kDefaultHeight)
            .List("Always Replace|Never Replace|Ask Before Replacing")
            .Int(kValueProperty, 2);
        layout.Add(kSelectFromList, kPushButtonType, 129, 12, 140, kDefaultHeight).Title("Select From List");
        layout.Add(kSaveAsDefault, kCycleButtonType, 218, 147, 61, 18).List("No|Yes").Hidden();
        layout.Add(kOk, kPushButtonType, 27, 156, 110, 50).Title("%OK");
        layout.Add(kCancel, kPushButtonType, 147, 155, 110, 50).Title("%Cancel");
        // The labels take the small face so that they fit their width.
        layout.Add(100, kCaptionType, 7, 61, 120, 16).Title("Save Workspace As ").Font(kLabelFontSize);
        layout.Int(L::kJustify, L::kJustifyLeft);
        layout.Add(102, kCaptionType, 7, 105, 120, 16).Title("If Workspace Exists").Font(kLabelFontSize);
        layout.Int(L::kJustify, L::kJustifyLeft);
        layout.Add(103, kCaptionType, 10, 147, 170, 14).Title("Save As Default Workspace").Hidden();
        layout.Register(kName);
    });
}

void WorkspaceConfigLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "WorkSpace Configuration");
        layout.Add(kWorkspaces, kListType, 3, 24, 307, 23).Title("Select Workspace").Int(L::kTitleWidth, 120);
        layout.Int(kBlankableProperty, 1).Font(kLabelFontSize);
        layout.Add(kAction, kListType, 3, 60, 307, 23).Title("Select Action").Int(L::kTitleWidth, 120);
        layout.List("No Action|Delete|Rename").Font(kLabelFontSize);
        layout.Add(kRenameTo, kStringType, 2, 100, 307, 23).Title("Rename To").Int(L::kTitleWidth, 120).Hidden();
        layout.Font(kLabelFontSize);
        layout.Add(kOk, kPushButtonType, 47, 100, 105, 50).Title("%OK");
        layout.Add(kCancel, kPushButtonType, 163, 100, 105, 50).Title("%Cancel");
        layout.Register(kName);
    });
}

void ViewManagerLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "View Manager");
        layout.Add(kCreateNew, kPushButtonType, 10, 10, kButtonWidth, kTopButtonHeight).Title("Create New");
        layout.Add(kRename, kPushButtonType, 122, 10, kButtonWidth, kTopButtonHeight).Title("Rename");
        layout.Add(kDelete, kPushButtonType, 234, 10, kButtonWidth, kTopButtonHeight).Title("Delete");
        layout.Add(kSwitchTo, kPushButtonType, 345, 10, kButtonWidth, kTopButtonHeight).Title("Switch To");
        layout.Add(kNext, kPushButtonType, 10, 268, kButtonWidth, 47).Title("Next >").Font(24);
        layout.Add(kPrev, kPushButtonType, 123, 268, kButtonWidth, 47).Title("< Prev").Font(24);
        layout.Add(kOk, kPushButtonType, 344, 268, kButtonWidth, 47).Title("%OK");
        for (int k = 0; k < kRowsPerPage; ++k) {
            layout.Add(kFirstRow + k, kSelectButtonType, 53, 58 + 30 * k, 340, 28).Int(kFormatProperty, k);
            layout.List("View 1:|View 2:");
        }
        layout.Add(1000, kHorzLineType, 24, 48, 392, 2);
        layout.Add(1001, kHorzLineType, 24, 251, 392, 2);
        layout.Add(1002, kVertLineType, 416, 48, 2, 203);
        layout.Add(1003, kVertLineType, 24, 48, 2, 203);
        layout.Register(kName);
    });
}

} // namespace TheTovrik
