#pragma once

#include "controls/BaseDialog.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class ViewManagerTabs;

// Chooses the stored workspace to load; "Last" is chosen at first when the list holds it.
class LoadWorkspaceDlg : public BaseDialog {
public:
    static constexpr const char* kLastName = "Last";

    // mapping: "name=row|..." of the main frame's workspace list.
    LoadWorkspaceDlg(const std::string& mapping, platform::Window* parent);
    void OnFieldEvent(BaseField* field) override;
    // The row of the workspace list to load.
    int32_t GetSelection() const { return selection_; }

private:
    int32_t selection_ = 0;
};

// Asks for the name to save under and what to do when it exists; the replace mode persists in
// the profile value "SaveMode".
class SaveWorkspaceDlg : public BaseDialog {
public:
    static constexpr const char* kSaveModeEntry = "SaveMode";
    static constexpr const char* kEmptyNameText = "Enter a name to save the workspace\nor hit \"Cancel\"";
    static constexpr const char* kEmptyNameCaption = "Save Workspace";
    static constexpr const char* kNoItemsText = "No Items in The List To Select From";
    static constexpr const char* kNoItemsCaption = "Save As";

    SaveWorkspaceDlg(const std::string& mapping, const std::string& name, platform::Window* parent);
    void OnFieldEvent(BaseField* field) override;
    const std::string& GetName() const { return name_; }
    int32_t GetSaveMode() const { return saveMode_; }

private:
    void SelectFromList(BaseField& button);

    std::string name_;
    std::string nameList_;
    int32_t saveMode_ = 0;
};

// Chooses a stored workspace to delete or rename. Ends with 100 (delete), 200 (rename) or
// IDCANCEL.
class WorkspaceConfigDlg : public BaseDialog {
public:
    static constexpr int kDeleteResult = 100;
    static constexpr int kRenameResult = 200;
    // The buttons move down by this much while the rename field shows.
    static constexpr int kRenameShift = 50;

    WorkspaceConfigDlg(const std::string& mapping, platform::Window* parent);
    void OnFieldEvent(BaseField* field) override;
    // The value of the chosen entry (its row plus 1); 0 for none.
    int32_t GetSelection() const { return selection_; }
    const std::string& GetNewName() const { return newName_; }

private:
    void ShowRenameField(bool show);
    void OnOK() override;

    int32_t selection_ = 0;
    std::string newName_;
};

// Creates, renames, deletes and switches the workspace tabs, six to a page.
class ViewManagerDlg : public BaseDialog {
public:
    static constexpr const char* kDeleteText =
        "Are you sure?\nYou will lose all the windows in that view, \nand will not be able to UNDO.\n"
        " Press \"YES\" if you would like to proceed with deleting this view.";
    static constexpr const char* kDeleteCaption = "View Management";

    ViewManagerDlg(ViewManagerTabs& tabs, platform::Window* parent);
    void OnFieldEvent(BaseField* field) override;

    int GetCurrent() const { return current_; }
    int GetPage() const { return page_; }
    void ShowPage();

private:
    // The text the open keyboard reports, or nothing when no keyboard is open.
    bool TakeTypedText(std::string& text) const;
    void OpenKeyboard(BaseField& button, const std::string& text);

    ViewManagerTabs& tabs_;
    int current_ = 0;
    int page_ = 0;
};

} // namespace TheTovrik
