/*
 * Runs the dialogs that load, save, configure and switch workspaces. Their constructors load the
 * fields from a registered layout and fill in starting values; OnFieldEvent then acts by field id,
 * keeps choices in members and ends the dialog with a result code, which the caller reads together
 * with the getters. The load, save and configure dialogs leave the work on the workspaces to the
 * caller, while ViewManagerDlg changes the tabs at once through ViewManagerTabs. A button with a
 * popup editor is handled in two events: one opens the editor, a later one, with the editor
 * active, takes its text.
 */
#include "dialogs/WorkspaceDialogs.h"

#include "controls/EditorLayouts.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/ViewManagerTabs.h"
#include "dialogs/WorkspaceLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"
#include "util/Profile.h"

#include <algorithm>

namespace TheTovrik {

namespace {

BaseField* Field(const BaseDialog& dialog, int32_t id) {
    FieldList* list = dialog.GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

// A null field or one of another type is left alone, as the dynamic_cast then yields null.
void SetListData(BaseField* field, const std::string& mapping) {
    if (auto* list = dynamic_cast<ListField*>(field))
        list->SetListText(mapping.c_str());
}

// Turns a missing field or a null string into an empty text, because a std::string must not be
// built from a null pointer.
std::string TextOf(const BaseField* field) {
    const char* text = field ? field->GetStringValue() : nullptr;
    return text ? text : "";
}

// The value of the first entry of the mapping, 0 for an empty one.
int32_t FirstValue(const std::string& mapping) {
    StringMapping entries(mapping.c_str());
    return entries.GetRowCount() > 0 ? entries.GetValue(0) : 0;
}

// The text the open popup editor of the dialog reports; false when none is open.
bool TakeEditorText(const BaseDialog& dialog, std::string& text) {
    FieldList* list = dialog.GetFieldList();
    auto* editor = list ? dynamic_cast<ValueWidget*>(list->GetActiveWidget()) : nullptr;
    if (!editor)
        return false;
    text = editor->GetStringValue();
    return true;
}

void ShowBox(platform::Window* parent, const std::string& text, const std::string& caption) {
    KQ_MsgBox box(text, caption, parent);
    box.DoModal();
}

} // namespace

LoadWorkspaceDlg::LoadWorkspaceDlg(const std::string& mapping, platform::Window* parent) : BaseDialog(parent) {
    // Registration comes before LoadFieldList, which asks for the layout by its name.
    LoadWorkspaceLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(LoadWorkspaceLayout::kName, nullptr);
    SetDefaultButton(LoadWorkspaceLayout::kOk);
    BaseField* list = Field(*this, LoadWorkspaceLayout::kWorkspaces);
    if (!list)
        return;
    SetListData(list, mapping);
    StringMapping entries(mapping.c_str());
    const int last = entries.FindRowByShortName(kLastName);
    // An entry named "Last" wins, otherwise the first entry is taken, and an empty list gives 0.
    // With "Day=1|Last=2" the start value is 2; with "Day=1" alone it is 1. Keeping it in the
    // member lets OK work without a list event.
    selection_ = last >= 0 ? entries.GetValue(last) : FirstValue(mapping);
    list->SetIntValue(selection_);
}

void LoadWorkspaceDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case LoadWorkspaceLayout::kWorkspaces:
        selection_ = field->GetIntValue();
        break;
    case LoadWorkspaceLayout::kOk:
        EndDialog(platform::IDOK);
        break;
    case LoadWorkspaceLayout::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    default:
        break;
    }
}

SaveWorkspaceDlg::SaveWorkspaceDlg(const std::string& mapping, const std::string& name, platform::Window* parent)
    : BaseDialog(parent), name_(name), nameList_(mapping) {
    SaveWorkspaceLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(SaveWorkspaceLayout::kName, nullptr);
    SetDefaultButton(SaveWorkspaceLayout::kOk);
    // The stored mode replaces the value preset in the layout; 0 is used when the profile has
    // none.
    saveMode_ = GetProfileInt("", kSaveModeEntry, 0);
    if (BaseField* text = Field(*this, SaveWorkspaceLayout::kWorkspaceName))
        text->SetStringValue(name_.c_str());
    if (BaseField* mode = Field(*this, SaveWorkspaceLayout::kSaveMode))
        mode->SetIntValue(saveMode_);
}

void SaveWorkspaceDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case SaveWorkspaceLayout::kWorkspaceName:
        name_ = TextOf(field);
        break;
    case SaveWorkspaceLayout::kSaveMode:
        saveMode_ = field->GetIntValue();
        break;
    case SaveWorkspaceLayout::kSelectFromList:
        SelectFromList(*field);
        break;
    case SaveWorkspaceLayout::kOk:
        // Stored before the name is checked, so the mode is kept even when an empty name leaves
        // the dialog open.
        WriteProfileInt("", kSaveModeEntry, saveMode_);
        if (name_.empty())
            ShowBox(this, kEmptyNameText, kEmptyNameCaption);
        else
            EndDialog(platform::IDOK);
        break;
    case SaveWorkspaceLayout::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    default:
        break;
    }
}

void SaveWorkspaceDlg::SelectFromList(BaseField& button) {
    std::string chosen;
    // With the list already open, this event delivers its text, which goes into both the member
    // and the name field so that the two agree.
    if (TakeEditorText(*this, chosen)) {
        name_ = chosen;
        if (BaseField* text = Field(*this, SaveWorkspaceLayout::kWorkspaceName))
            text->SetStringValue(name_.c_str());
        return;
    }
    // An empty list is reported in a box instead of opening an editor with nothing to choose.
    if (nameList_.empty()) {
        ShowBox(this, kNoItemsText, kNoItemsCaption);
        return;
    }
    WidgetFactory* factory = GetWidgetFactory();
    if (ValueWidget* editor = factory ? factory->CreateListWidget(button, false) : nullptr)
        editor->SetList(nameList_.c_str(), -1);
}

WorkspaceConfigDlg::WorkspaceConfigDlg(const std::string& mapping, platform::Window* parent) : BaseDialog(parent) {
    WorkspaceConfigLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(WorkspaceConfigLayout::kName, nullptr);
    SetDefaultButton(WorkspaceConfigLayout::kOk);
    if (BaseField* list = Field(*this, WorkspaceConfigLayout::kWorkspaces)) {
        SetListData(list, mapping);
        list->SetIntValue(FirstValue(mapping));
    }
}

void WorkspaceConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case WorkspaceConfigLayout::kAction:
        ShowRenameField(field->GetIntValue() == 2);
        break;
    case WorkspaceConfigLayout::kOk:
        OnOK();
        break;
    case WorkspaceConfigLayout::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    default:
        break;
    }
}

void WorkspaceConfigDlg::ShowRenameField(bool show) {
    BaseField* rename = Field(*this, WorkspaceConfigLayout::kRenameTo);
    // Returning when nothing changes keeps the shift from being added twice. The buttons thus
    // switch between two positions: from the layout's top of 100 down to 150, and back to 100.
    if (!rename || rename->IsVisible() == show)
        return;
    rename->SetVisible(show);
    const int shift = show ? kRenameShift : -kRenameShift;
    for (int32_t id : {WorkspaceConfigLayout::kOk, WorkspaceConfigLayout::kCancel}) {
        if (BaseField* button = Field(*this, id))
            button->SetTop(button->GetTop() + shift);
    }
    // The constructor and early events may run before there is a window; only an existing one is
    // placed again.
    if (GetSafeHwnd())
        PlaceWindow();
}

void WorkspaceConfigDlg::OnOK() {
    const BaseField* list = Field(*this, WorkspaceConfigLayout::kWorkspaces);
    const BaseField* action = Field(*this, WorkspaceConfigLayout::kAction);
    // A list that is missing or not in state 0 counts as no choice, which the caller sees as
    // selection 0.
    selection_ = list && list->GetState() == 0 ? list->GetIntValue() : 0;
    // The values are positions in the layout's list: 1 is Delete, 2 is Rename. No action and a
    // missing field both end as a cancel.
    switch (action ? action->GetIntValue() : 0) {
    case 1:
        EndDialog(kDeleteResult);
        break;
    case 2:
        newName_ = TextOf(Field(*this, WorkspaceConfigLayout::kRenameTo));
        EndDialog(kRenameResult);
        break;
    default:
        EndDialog(platform::IDCANCEL);
        break;
    }
}

ViewManagerDlg::ViewManagerDlg(ViewManagerTabs& tabs, platform::Window* parent) : BaseDialog(parent), tabs_(tabs) {
    ViewManagerLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(ViewManagerLayout::kName, nullptr);
    // A negative index becomes 0. The page shown first is the one holding the current tab: with
    // six rows to a page, tab index 7 gives 7 / 6 = page 1.
    current_ = std::max(0, tabs_.GetCurrentTabIndex());
    page_ = current_ / ViewManagerLayout::kRowsPerPage;
    ShowPage();
}

void ViewManagerDlg::ShowPage() {
    using namespace ViewManagerLayout;
    const int count = tabs_.GetTabCount();
    std::string rows;
    for (int k = 0; k < kRowsPerPage; ++k) {
        const int tab = page_ * kRowsPerPage + k;
        BaseField* button = Field(*this, kFirstRow + k);
        if (!button)
            continue;
        if (tab >= count) {
            button->SetVisible(false);
            continue;
        }
        // The list grows from row to row, so button k receives the entries of rows 0 to k. An
        // entry pairs a label counted from one with the tab index as its value: page 1 starts with
        // "View 7: " and the tab's name, then "=6".
        rows += (rows.empty() ? "" : "|") + std::string("View ") + std::to_string(tab + 1) + ": " +
                tabs_.GetTabName(tab) + "=" + std::to_string(tab);
        SetListData(button, rows);
        button->SetIntValue(current_);
        button->SetVisible(true);
    }
    // Enabled only when tabs follow this page: with 12 tabs, page 1 tests 6 + 6 < 12 and disables
    // the button.
    if (BaseField* next = Field(*this, kNext))
        next->SetEnabled(page_ * kRowsPerPage + kRowsPerPage < count);
    if (BaseField* prev = Field(*this, kPrev))
        prev->SetEnabled(page_ > 0);
}

bool ViewManagerDlg::TakeTypedText(std::string& text) const {
    return TakeEditorText(*this, text);
}

void ViewManagerDlg::OpenKeyboard(BaseField& button, const std::string& text) {
    WidgetFactory* factory = GetWidgetFactory();
    if (ValueWidget* editor =
            factory ? factory->CreateKeyBoardWidget(button, EditorLayouts::kKeyBoard) : nullptr)
        editor->SetStringValue(text.c_str(), static_cast<int>(text.size()), "");
}

void ViewManagerDlg::OnFieldEvent(BaseField* field) {
    using namespace ViewManagerLayout;
    if (!field)
        return;
    const int32_t id = field->GetId();
    // The row buttons have consecutive ids, so one range test covers them. Their value is a tab
    // index over all pages, not a row on this page.
    if (id >= kFirstRow && id < kFirstRow + kRowsPerPage) {
        current_ = field->GetIntValue();
        return;
    }
    std::string typed;
    switch (id) {
    case kCreateNew:
        if (TakeTypedText(typed)) {
            // An index past the count appends. The selection and the page stay as they were.
            tabs_.AddTab(tabs_.GetTabCount() + 1, typed.c_str());
            ShowPage();
        } else {
            OpenKeyboard(*field, "");
        }
        break;
    case kRename:
        if (TakeTypedText(typed)) {
            tabs_.RenameTab(current_, typed);
            ShowPage();
        } else {
            // The keyboard starts with the present name, so that it can be edited rather than
            // typed anew.
            OpenKeyboard(*field, tabs_.GetTabName(current_));
        }
        break;
    case kDelete: {
        KQ_MsgBox box(kDeleteText, kDeleteCaption, true, true, false, false, this);
        if (box.DoModal() == platform::IDYES) {
            tabs_.DeleteTab(current_);
            // The selection and page may now lie past the end. Deleting the last of 7 tabs leaves
            // 6, so current_ goes from 6 to 5 and page_ from 1 to min(1, 5 / 6) = 0. With no tabs
            // left, the inner max keeps the upper bound at 0, since std::clamp needs bounds in
            // order.
            current_ = std::clamp(current_, 0, std::max(0, tabs_.GetTabCount() - 1));
            page_ = std::min(page_, current_ / kRowsPerPage);
            ShowPage();
        }
        break;
    }
    case kSwitchTo:
        tabs_.SwitchToTab(current_);
        EndDialog(platform::IDOK);
        break;
    case kNext:
        // The upper limit is kept by ShowPage, which disables this button on the last page.
        ++page_;
        ShowPage();
        break;
    case kPrev:
        page_ = std::max(0, page_ - 1);
        ShowPage();
        break;
    // Closes without switching tabs; creations, renames and deletions have already been passed on.
    case kOk:
        EndDialog(platform::IDOK);
        break;
    default:
        break;
    }
}

} // namespace TheTovrik
