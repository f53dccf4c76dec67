/*
 * Describes the fields of the workspace dialogs, with their places, titles and starting lists, and
 * registers each layout under its name. A once_flag in each Register function lets the dialog
 * constructors call it every time while the layout is built a single time, even with several
 * threads. Settings come after the Add of the field they belong to. The dialogs look fields up by
 * the ids given here, so an id and its handling there must change together.
 */
#include "dialogs/WorkspaceLayouts.h"

#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

constexpr int32_t kFormatProperty = 11;
constexpr int32_t kIntValueProperty = 22;
constexpr int32_t kBlankableProperty = 46;
// Sizes the layouts leave to the field's class.
constexpr int kClassHeight = 20;
constexpr int kButtonWidth = 105;
constexpr int kTopButtonHeight = 30;
constexpr int kLabelFontSize = 11;

void TitleColours(L& layout) {
    layout.DialogTitleColours();
}

} // namespace

void LoadWorkspaceLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Load Workspace");
        TitleColours(layout);
        // The list text is a placeholder that LoadWorkspaceDlg replaces with the real workspaces.
        layout.Add(kWorkspaces, FT_LIST, 144, 76, 120, 26).List("0");
        layout.Add(kOk, FT_PUSHBUTTON, 32, 123, 105, 50).Title("%OK");
        layout.Add(kCancel, FT_PUSHBUTTON, 145, 123, 105, 50).Title("%Cancel");
        layout.Add(100, FT_CAPTION, 9, 84, 131, 16).Title("Load  Workspace");
        // This caption and the next form one sentence on two lines, so their texts belong
        // together.
        layout.Add(103, FT_CAPTION, 10, 10, 252, 26).Title("Loading a Workspace will close currently");
        layout.Font(kLabelFontSize);
        layout.Add(104, FT_CAPTION, 10, 38, 252, 26).Title("open windows!").Font(kLabelFontSize);
        layout.Add(105, FT_HORZLINE, -1, 64, 280, 2);
        layout.Register(kName);
    });
}

void SaveWorkspaceLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Save Workspace");
        layout.Int(L::kBackColor, L::kDialogBack).Int(L::kForeColor, L::kDialogFore);
        TitleColours(layout);
        layout.Add(kWorkspaceName, FT_STRING, 129, 55, 140, 26);
        // The preset value lasts only until the constructor of SaveWorkspaceDlg sets the mode from
        // the profile.
        layout.Add(kSaveMode, FT_CYCLEBUTTON, 129, 101, 140, kClassHeight)
            .List("Always Replace|Never Replace|Ask Before Replacing")
            .Int(kIntValueProperty, 2);
        layout.Add(kSelectFromList, FT_PUSHBUTTON, 129, 12, 140, kClassHeight).Title("Select From List");
        layout.Add(kSaveAsDefault, FT_CYCLEBUTTON, 218, 147, 61, 18).List("No|Yes").Hidden();
        layout.Add(kOk, FT_PUSHBUTTON, 27, 156, 110, 50).Title("%OK");
        layout.Add(kCancel, FT_PUSHBUTTON, 147, 155, 110, 50).Title("%Cancel");
        // The labels take the small face so that they fit their width.
        layout.Add(100, FT_CAPTION, 7, 61, 120, 16).Title("Save Workspace As ").Font(kLabelFontSize);
        layout.Int(L::kJustify, L::kJustifyLeft);
        layout.Add(102, FT_CAPTION, 7, 105, 120, 16).Title("If Workspace Exists").Font(kLabelFontSize);
        layout.Int(L::kJustify, L::kJustifyLeft);
        layout.Add(103, FT_CAPTION, 10, 147, 170, 14).Title("Save As Default Workspace").Hidden();
        layout.Register(kName);
    });
}

void WorkspaceConfigLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "WorkSpace Configuration");
        // The title takes 120 of the 307 units and leaves 187 for the value; the two rows below
        // use the same split.
        layout.Add(kWorkspaces, FT_LIST, 3, 24, 307, 23).Title("Select Workspace").Int(L::kTitleWidth, 120);
        layout.Int(kBlankableProperty, 1).Font(kLabelFontSize);
        layout.Add(kAction, FT_LIST, 3, 60, 307, 23).Title("Select Action").Int(L::kTitleWidth, 120);
        // WorkspaceConfigDlg tests the position in this list, 1 for Delete and 2 for Rename, so a
        // new action belongs at the end.
        layout.List("No Action|Delete|Rename").Font(kLabelFontSize);
        // Has the same top, 100, as the buttons and therefore starts hidden. When it is shown, the
        // dialog moves them down by 50 to 150, clear of its lower edge at 123.
        layout.Add(kRenameTo, FT_STRING, 2, 100, 307, 23)
            .Title("Rename To")
            .Int(L::kTitleWidth, 120)
            .Hidden();
        layout.Font(kLabelFontSize);
        layout.Add(kOk, FT_PUSHBUTTON, 47, 100, 105, 50).Title("%OK");
        layout.Add(kCancel, FT_PUSHBUTTON, 163, 100, 105, 50).Title("%Cancel");
        layout.Register(kName);
    });
}

void ViewManagerLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "View Manager");
        layout.Add(kCreateNew, FT_PUSHBUTTON, 10, 10, kButtonWidth, kTopButtonHeight).Title("Create New");
        layout.Add(kRename, FT_PUSHBUTTON, 122, 10, kButtonWidth, kTopButtonHeight).Title("Rename");
        layout.Add(kDelete, FT_PUSHBUTTON, 234, 10, kButtonWidth, kTopButtonHeight).Title("Delete");
        layout.Add(kSwitchTo, FT_PUSHBUTTON, 345, 10, kButtonWidth, kTopButtonHeight).Title("Switch To");
        layout.Add(kNext, FT_PUSHBUTTON, 10, 268, kButtonWidth, 47).Title("Next >").Font(24);
        layout.Add(kPrev, FT_PUSHBUTTON, 123, 268, kButtonWidth, 47).Title("< Prev").Font(24);
        layout.Add(kOk, FT_PUSHBUTTON, 344, 268, kButtonWidth, 47).Title("%OK");
        // Ids run without gaps from kFirstRow, because the dialog recognises row buttons by that
        // range. Tops are 30 apart and buttons 28 high, which leaves 2 units between them; the
        // last of six rows spans 208 to 236, above the line at 251.
        for (int k = 0; k < kRowsPerPage; ++k) {
            layout.Add(kFirstRow + k, FT_SELECTBUTTON, 53, 58 + 30 * k, 340, 28).Int(kFormatProperty, k);
            // Placeholder texts: ShowPage fills the rows that have a tab and hides the others.
            layout.List("View 1:|View 2:");
        }
        // The four lines frame the rows, from x = 24 to 24 + 392 = 416 and from y = 48 to 48 + 203
        // = 251. Changing one length means moving the line that it meets.
        layout.Add(1000, FT_HORZLINE, 24, 48, 392, 2);
        layout.Add(1001, FT_HORZLINE, 24, 251, 392, 2);
        layout.Add(1002, FT_VERTLINE, 416, 48, 2, 203);
        layout.Add(1003, FT_VERTLINE, 24, 48, 2, 203);
        layout.Register(kName);
    });
}

} // namespace TheTovrik
