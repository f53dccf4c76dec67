#pragma once

#include "controls/BaseDialog.h"
#include "lists/ListUpdateNotification.h"
#include "net/GuidString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

class ListField;
class OpenImageServices;

// The open-image dialog: the screens of the server's stock list in groups chosen by a scheme
// (category, first character of the name, or the server of the running instances), the running
// instances of the chosen screen, and the buttons that create a new image, bring up or delete a
// running one, open one by its typed name, preview, and keep a personal preferred list. Follows
// the changes of both image lists while it is up. Its choices are stored under the profile
// section "Open Dialog". GUI thread only.
class OpenDialog : public BaseDialog, public ListUpdateNotification {
public:
    static constexpr int32_t kPreferredGroup = INT32_MIN;
    // Ends the dialog for "Open\nOther Document".
    static constexpr int kOtherDocumentResult = 7;
    // Posted to itself: shows the stored message after the current event.
    static constexpr platform::UINT kShowMessage = 0x408;
    // A list's update has ended: the catalogue is read again once its notification is over.
    static constexpr platform::UINT kRefreshMessage = 0x409;
    static constexpr const char* kSettingsSection = "Open Dialog";
    static constexpr const char* kOpenFailed = "Open Failed";
    static constexpr const char* kCanNotOpen = "Can not open existing screen";
    static constexpr const char* kCanNotFind = "Can not Find Image ";
    static constexpr const char* kAddPreferred = "Add To My \nPreferred List";
    static constexpr const char* kRemovePreferred = "Remove From \nPreferred List";
    // Button colours (colour table entries).
    static constexpr int32_t kColorNormal = 15;
    static constexpr int32_t kColorSelected = 129;
    static constexpr int32_t kColorRecovery = 130;
    static constexpr int32_t kColorUsed = 131;
    // Item sort codes.
    static constexpr int32_t kSortScreenName = 1;
    static constexpr int32_t kSortInformation = 2;
    static constexpr int32_t kSortServer = 3;
    static constexpr int32_t kSortInstance = 4;

    struct GroupInfo {
        int32_t value = 0;
        int32_t count = 0;
        std::string abbreviation;
        std::string text;
        std::string caption;
    };
    struct SubGroupInfo {
        int32_t row = 0;
        int32_t screenId = 0;
        int32_t version = 0;
        int32_t count = 0;
        std::string text;
        std::string caption;
    };
    struct ItemInfo {
        int32_t row = 0;
        int32_t instanceId = 0;
        bool openHere = false;
        bool used = false;
        bool inRecovery = false;
        std::string screenName;
        std::string information;
        std::string caption;
    };
    struct SIDKey {
        int32_t screenId = 0;
        int32_t version = 0;
        bool operator==(const SIDKey&) const = default;
    };

    class OpenScheme;
    class OpenSchemeCategory;
    class OpenSchemeImageName;
    class OpenSchemeServer;

    // Shows a preview of a screen, or of a running image when the GUID is not empty.
    using PreviewRunner = std::function<void(int screenId, int version, const GuidString& image)>;

    OpenDialog(OpenImageServices& services, platform::Window* parent);
    ~OpenDialog() override;

    void RefreshAll();
    void SelectScheme();
    void FilterCategories();
    void UpdateCreateAs(int32_t screenId, int32_t version);
    void TogglePreferred();
    void OpenByName(BaseField* field);
    void SetCreateAs();
    void ShowMessage(const std::string& text, const std::string& caption);
    // The preview of the current scheme's selected screen, without an instance.
    void ShowPreview();
    // Tests replace the preview dialog.
    void SetPreviewRunner(PreviewRunner runner) { previewRunner_ = std::move(runner); }

    void LoadSettings();
    void SaveSettings();
    // "My List": "version,screen id|" per entry.
    static std::vector<SIDKey> ParsePreferredList(std::string_view text);
    static std::string FormatPreferredList(const std::vector<SIDKey>& list);

    // FieldListContainer.
    void OnFieldEvent(BaseField* field) override;
    bool OnFieldButton(BaseField* field) override;
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

    // ListUpdateNotification.
    void OnBeginUpdate() override {}
    // Posted, not read at once: the list that ends its update may still hold its lock or another
    // list's, and reading the other lists from inside its notification takes their locks in the
    // opposite order of an update of theirs.
    void OnEndUpdate() override;
    void OnListCleared() override;
    void OnListReloaded() override {}
    void OnRowsInserted(int, int) override {}
    void OnRowInserted(int) override {}
    void OnRowsDeleting(int, int) override {}
    void OnRowsDeleted(int, int) override {}
    void OnIntCellChanged(int, int) override {}
    void OnDoubleCellChanged(int, int) override {}
    void OnStringCellChanged(int row, int storageIndex) override;

    OpenScheme& GetCurrentScheme() const { return *schemes_[current_]; }
    int GetCurrentSchemeIndex() const { return current_; }
    const std::vector<GroupInfo>& GetGroups() const { return groups_; }
    const std::vector<SubGroupInfo>& GetSubGroups() const { return subGroups_; }
    const std::vector<ItemInfo>& GetItems() const { return items_; }
    const std::vector<SIDKey>& GetPreferredList() const { return preferred_; }
    int32_t GetCreateAsCode() const { return createAs_; }
    bool IsOpenMultiple() const { return openMultiple_ != 0; }
    bool IsCategoryListFiltered() const { return categoriesFiltered_; }
    // The message the dialog posted itself to show.
    const std::string& GetMessageText() const { return messageText_; }

private:
    friend class OpenScheme;
    friend class OpenSchemeCategory;
    friend class OpenSchemeImageName;
    friend class OpenSchemeServer;

    BaseField* Field(int32_t id) const;
    ListField* List(int32_t id) const;
    int32_t ValueOf(int32_t id) const;
    // Consecutive fields from the id.
    int CountFields(int32_t firstId) const;
    void DisplayAll();
    struct ButtonFace {
        std::string caption;
        int32_t color;
    };
    // One page of a column of buttons: the faces of the records on it, the other buttons hidden,
    // then the paging pair from backId.
    void ShowColumn(int32_t firstId, int perPage, int start, int count, int32_t backId,
                    const std::function<ButtonFace(size_t index)>& face);
    void SortGroups();
    void SortSubGroups();
    void SortItems(int32_t code);
    std::string ItemCaption(const ItemInfo& item) const;
    void ShowPreviewOf(int32_t screenId, int32_t version, const GuidString& image);
    void EndUnlessMultiple();
    void ShowPostedMessage();

    OpenImageServices& services_;
    std::array<std::unique_ptr<OpenScheme>, 3> schemes_;
    int current_ = 0;
    std::vector<GroupInfo> groups_;
    std::vector<SubGroupInfo> subGroups_;
    std::vector<ItemInfo> items_;
    std::vector<SIDKey> preferred_;
    std::string categoryText_;
    bool categoriesFiltered_ = false;
    int32_t openMultiple_ = 0;
    bool preview_ = false;
    int32_t createAs_ = 0;
    // The "Create As" list text last given.
    std::string createAsText_;
    std::string messageText_;
    std::string messageCaption_;
    // A refresh after a list update waits in the queue.
    bool refreshPosted_ = false;
    bool subscribed_ = false;
    PreviewRunner previewRunner_;
};

// One way of grouping the screens, with its own selection, pages and item order.
class OpenDialog::OpenScheme {
public:
    explicit OpenScheme(OpenDialog& dialog);
    virtual ~OpenScheme() = default;

    virtual const char* GetName() const = 0;
    virtual void BuildGroups() = 0;
    virtual void BuildSubGroups() = 0;
    virtual void BuildItems();
    virtual void OnGroupClicked(int32_t id);
    virtual void OnSubGroupClicked(int32_t id);
    // True when the click opened (or deleted) an image.
    virtual bool OnItemClicked(int32_t id);
    virtual void CreateNewImage();
    virtual int32_t GetSubGroup() const { return screenId_; }
    virtual bool SortsGroups() const { return false; }
    virtual bool SortsSubGroups() const { return true; }
    virtual int32_t GetItemSort() const { return itemSort_; }
    virtual void LoadSettings(const std::string& section);
    virtual void SaveSettings(const std::string& section);

    void DisplayGroups();
    void DisplaySubGroups();
    void DisplayItems();
    void PageGroups(int delta);
    void PageSubGroups(int delta);
    void PageItems(int delta);

    int32_t GetGroup() const { return group_; }
    int32_t GetVersion() const { return version_; }
    int GetGroupPage() const { return groupPage_; }
    int GetSubGroupPage() const { return subGroupPage_; }
    int GetItemPage() const { return itemPage_; }
    void SetItemSort(int32_t code) { itemSort_ = code; }
    void SelectScreen(int32_t screenId, int32_t version) {
        screenId_ = screenId;
        version_ = version;
    }

protected:
    // Selects the first group when the selected one is gone.
    void SelectAfterBuild();
    // The records of the screens whose stock rows pass the test, with their texts.
    void AddStockScreens(const std::function<bool(int row)>& accept);
    void CountInstances();
    // An item record of the active row.
    ItemInfo MakeItem(int row, bool withScreenName) const;

    OpenDialog& dialog_;
    int32_t group_ = -1;
    int32_t screenId_ = -1;
    int32_t version_ = 0;
    int32_t itemSort_ = kSortInformation;
    int groupPage_ = 0;
    int subGroupPage_ = 0;
    int itemPage_ = 0;
    const int groupsPerPage_;
    const int subGroupsPerPage_;
    const int itemsPerPage_;
};

class OpenDialog::OpenSchemeCategory final : public OpenScheme {
public:
    using OpenScheme::OpenScheme;
    const char* GetName() const override { return "Category"; }
    void BuildGroups() override;
    void BuildSubGroups() override;
};

class OpenDialog::OpenSchemeImageName final : public OpenScheme {
public:
    using OpenScheme::OpenScheme;
    const char* GetName() const override { return "Name"; }
    void BuildGroups() override;
    void BuildSubGroups() override;
};

class OpenDialog::OpenSchemeServer final : public OpenScheme {
public:
    explicit OpenSchemeServer(OpenDialog& dialog) : OpenScheme(dialog) { itemSort_ = kSortInstance; }
    const char* GetName() const override { return "Server"; }
    void BuildGroups() override;
    void BuildSubGroups() override;
    void BuildItems() override;
    bool SortsGroups() const override { return true; }
    bool SortsSubGroups() const override { return false; }
};

} // namespace TheTovrik
