#pragma once

#include "controls/BaseDialog.h"
#include "lists/ColumnInfoListBase.h"
#include "lists/ListUpdateNotification.h"
#include "platform/gui/Menu.h"
#include "util/Locks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// Binds keystrokes to screens: the screens the user may open, grouped by category or by the first
// character of their names, a key captured as the user presses it, and Assign, Remove and Reset
// All acting on the shortcut map at once. The map is stored when the dialog ends, also after
// Cancel. GUI thread only; the image lists may announce their changes from any thread.
class KeyboardDlg : public BaseDialog, public ListUpdateNotification {
public:
    using ImageList = ColumnInfoListBase<KQLocal_Lock>;

    static constexpr const char* kLayoutName = "KeyboardDlg";
    static constexpr const char* kCaption = "Shortcut Keyboard Dialog";
    static constexpr const char* kSection = "Keyboard Dialog";
    static constexpr const char* kDefaultSchemeValue = "Default Scheme";

    enum Field : int32_t {
        kAssign = 1,
        kRemove = 2,
        kResetAll = 3,
        kCancel = 4,
        kCategoryList = 5,
        kGroupsBack = 10,
        kGroupsNext = 11,
        kItemsBack = 20,
        kItemsNext = 21,
        kOpenBy = 30,
        kKeyText = 40,
        kStatus = 50,
        kFirstGroupButton = 100,
        kFirstItemButton = 200,
        kItemsFrame = 64001,
        kGroupsFrame = 64002,
        kKeyFrame = 64004,
    };
    // Colour manager indexes of the texts and buttons.
    static constexpr int32_t kDefaultColor = -1;
    static constexpr int32_t kNormalColor = 53;
    static constexpr int32_t kWarningColor = 107;
    static constexpr int32_t kSelectedColor = 129;
    static constexpr int32_t kButtonColor = 132;

    static constexpr const char* kNotAssignable = ": Not assignable!";
    static constexpr const char* kAlreadyAssigned = "Already assigned!";
    static constexpr const char* kAssignedOk = "Assigned OK.";
    static constexpr const char* kAssigned = "Assigned!";

    struct GroupInfo {
        int id = 0;
        int count = 0;
        std::string name;
        std::string caption;
    };
    struct SubGroupInfo {
        int row = 0;
        int screenId = 0;
        int version = 0;
        std::string text;
    };

    class OpenScheme;
    class OpenSchemeCategory;
    class OpenSchemeImageName;

    // The lists may be null (no server yet); the accelerators are the application's, whose keys
    // cannot be bound.
    KeyboardDlg(ImageList* stock, ImageList* active, const std::vector<platform::Accelerator>* accelerators);
    ~KeyboardDlg() override;

    void OnFieldEvent(BaseField* field) override;
    bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam) override;
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

    // Rebuilds groups and items of the current scheme and redraws both button sets.
    void Refresh();
    const std::vector<GroupInfo>& GetGroups() const { return groups_; }
    const std::vector<SubGroupInfo>& GetItems() const { return items_; }
    int GetCurrentSchemeIndex() const { return current_; }
    OpenScheme& GetScheme(int index) { return *schemes_[static_cast<size_t>(index)]; }
    OpenScheme& CurrentScheme() { return GetScheme(current_); }
    BaseField* Field(int32_t id) const;
    // The captured key text (field 40).
    std::string KeyText() const;

    // ListUpdateNotification: each change is posted to the window and handled there.
    void OnBeginUpdate() override {}
    void OnEndUpdate() override;
    void OnListCleared() override;
    void OnListReloaded() override {}
    void OnRowsInserted(int, int) override {}
    void OnRowInserted(int) override {}
    void OnRowsDeleting(int, int) override {}
    void OnRowsDeleted(int, int) override {}
    void OnIntCellChanged(int, int) override {}
    void OnDoubleCellChanged(int, int) override {}
    void OnStringCellChanged(int, int) override {}

private:
    friend class OpenScheme;
    friend class OpenSchemeCategory;
    friend class OpenSchemeImageName;

    bool IsAccelerator(platform::UINT key) const;
    void OnKey(const std::string& keyText, bool reserved);
    void Assign();
    void Remove();
    void ResetAll();
    // Key text and status both emptied in the normal colour, both buttons disabled.
    void ClearKey();
    void SetKeyText(const std::string& text, int32_t color);
    void SetStatus(const std::string& text, int32_t color);
    void EnableButtons(bool assign, bool remove);
    // The selected screen's key, when it has one, with "Assigned!".
    void ShowSelectedKey();
    void FilterCategories();
    void RedrawGroups();
    void RedrawItems();
    void LoadSettings();
    void SaveSettings();
    std::string SchemeKey(const OpenScheme& scheme) const;

    ImageList* stock_;
    ImageList* active_;
    const std::vector<platform::Accelerator>* accelerators_;
    std::vector<std::unique_ptr<OpenScheme>> schemes_;
    std::vector<GroupInfo> groups_;
    std::vector<SubGroupInfo> items_;
    int current_ = 0;
    int groupsPerPage_ = 0;
    int itemsPerPage_ = 0;
    bool categoriesFiltered_ = false;
    bool ready_ = false;
    std::string categoryText_;
};

// One way of grouping the screens, with its remembered choices.
class KeyboardDlg::OpenScheme {
public:
    explicit OpenScheme(KeyboardDlg& dialog) : dialog_(dialog) {}
    virtual ~OpenScheme() = default;

    virtual const char* GetName() const = 0;
    virtual void BuildGroups() = 0;
    virtual void BuildItems() = 0;
    virtual void OnGroupPressed(int32_t id);
    virtual void OnItemPressed(int32_t id);
    virtual bool AreGroupsSorted() const { return false; }
    virtual bool AreItemsSorted() const { return true; }
    virtual void LoadSettings(const std::string& key);
    virtual void SaveSettings(const std::string& key);

    int group = 0;
    int subGroup = 0;
    int subGroupVersion = 0;
    int groupPage = 0;
    int subGroupPage = 0;

protected:
    // What both kinds do after building their groups.
    void SettleGroupChoice();
    // Every stock row the test accepts, as items in text order.
    template <class Accept> void CollectItems(Accept accept);

    KeyboardDlg& dialog_;
};

class KeyboardDlg::OpenSchemeCategory final : public OpenScheme {
public:
    using OpenScheme::OpenScheme;
    const char* GetName() const override { return "Category"; }
    void BuildGroups() override;
    void BuildItems() override;
};

class KeyboardDlg::OpenSchemeImageName final : public OpenScheme {
public:
    using OpenScheme::OpenScheme;
    const char* GetName() const override { return "Name"; }
    void BuildGroups() override;
    void BuildItems() override;
};

} // namespace TheTovrik
