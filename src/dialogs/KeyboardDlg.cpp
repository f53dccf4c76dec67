/*
 * Lets the user pick a screen from paged buttons and tie a pressed key to it in the shortcut map.
 * Refresh is the centre: the current OpenScheme fills groups_ and then items_ from the stock list,
 * and RedrawGroups and RedrawItems copy one page of each onto the fixed buttons. Button events
 * change the scheme's choices or the map, while PreTranslateMessage feeds pressed keys into the
 * key field that Assign and Remove read. List notifications are posted to the window, so groups_
 * and items_ are rebuilt on its thread. ListReader holds the list's lock during a read.
 */
#include "dialogs/KeyboardDlg.h"
#include "controls/LayoutBuilder.h"
#include "dialogs/ShortcutMap.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"
#include "platform/gui/KeyState.h"
#include "util/Profile.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <string_view>

namespace TheTovrik {

using platform::UINT;

namespace {

constexpr int kGroupButtons = 15;
constexpr int kItemRows = 15;
constexpr int kItemColumns = 2;
// The step exceeds the button height by 2, which is the gap between rows. The fifteenth button
// starts at 28 + 14 * 28 = 420 and ends at 446, just above the paging buttons at 450.
constexpr int kButtonStep = 28;
constexpr int kKeyButtonHeight = 26;

// The numbers are single bits tested against the Category column, so one screen can belong to
// several groups. The last one is the top bit, 0x80000000, written as a signed 32-bit value. The
// order here is the order of the group buttons.
constexpr const char* kCategories =
    "Swaps=1|FRA/OIS|Options=4|Fixed Income=8|Foreign Exchange=16|Credit=8192|Equities=16384|"
    "News and Market Info=64|Futures=32768|Yield Curves=4096|Transactional=256|Reports=2048|"
    "Utilities=512|My Preferred List=-2147483648";
// The position in this list is used as the index into schemes_, so the order must match the
// push_back calls in the constructor.
constexpr const char* kSchemes = "Category=0|Name=1";

// Changes of the image lists, posted to the window: wParam 0 a batch ended, 1 a list was cleared.
constexpr UINT kListChanged = platform::WM_USER + 0x190;
constexpr platform::WPARAM kBatchEnded = 0;
constexpr platform::WPARAM kCleared = 1;

// Entry names in the profile, under the key of each scheme. Renaming one makes the choice
// remembered under the old name unreachable.
constexpr const char* kGroupValue = "Group";
constexpr const char* kSubGroupValue = "SubGroup";
constexpr const char* kSubGroupVersionValue = "SubGroupVersion";
constexpr const char* kGroupPageValue = "Group Page";
constexpr const char* kSubGroupPageValue = "SubGroup Page";
constexpr const char* kSubGroupSortValue = "SubGroup Sort";

// The layout is registered once per process, however many dialogs are made. The constructor calls
// this before LoadFieldList, which loads the layout by name.
void RegisterLayout() {
    static std::once_flag once;
    std::call_once(once, [] {
        using L = LayoutBuilder;
        L layout(L::kScreenKind, KeyboardDlg::kCaption);
        layout.Add(KeyboardDlg::kGroupsFrame, FT_FRAME, 8, 8, 180, 470).Title("Category");
        layout.Add(KeyboardDlg::kItemsFrame, FT_FRAME, 196, 8, 556, 470).Title("Available Screens");
        layout.Add(KeyboardDlg::kKeyFrame, FT_FRAME, 216, 484, 536, 70).Title("Shortcut key");
        // The group buttons have consecutive ids and start hidden without a title; RedrawGroups
        // gives them both. The constructor finds out how many there are by probing these ids.
        for (int i = 0; i < kGroupButtons; ++i) {
            layout.Add(KeyboardDlg::kFirstGroupButton + i, FT_PUSHBUTTON, 16, 28 + i * kButtonStep, 164,
                       kKeyButtonHeight);
            layout.Title("").Hidden();
        }
        // Items fill the left column first, then the right. Button 17 is in column 17 / 15 = 1 and
        // row 17 % 15 = 2, so it stands at x = 204 + 274 = 478 and y = 28 + 2 * 28 = 84.
        for (int i = 0; i < kItemRows * kItemColumns; ++i) {
            layout.Add(KeyboardDlg::kFirstItemButton + i, FT_PUSHBUTTON, 204 + (i / kItemRows) * 274,
                       28 + (i % kItemRows) * kButtonStep, 266, kKeyButtonHeight);
            layout.Title("").Hidden();
        }
        layout.Add(KeyboardDlg::kGroupsBack, FT_PUSHBUTTON, 16, 450, 50, 22).Title("<<").Hidden();
        layout.Add(KeyboardDlg::kGroupsNext, FT_PUSHBUTTON, 130, 450, 50, 22).Title(">>").Hidden();
        layout.Add(KeyboardDlg::kItemsBack, FT_PUSHBUTTON, 204, 450, 50, 22).Title("<<").Hidden();
        layout.Add(KeyboardDlg::kItemsNext, FT_PUSHBUTTON, 694, 450, 50, 22).Title(">>").Hidden();
        layout.Add(KeyboardDlg::kOpenBy, FT_LIST, 8, 500, 200, 24).Title("Open By").List(kSchemes);
        layout.Int(L::kTitleWidth, 72);
        // Filled only by the keys pressed, never by typing.
        layout.Add(KeyboardDlg::kKeyText, FT_STRING, 224, 508, 200, 24).Title("").Disabled();
        layout.Add(KeyboardDlg::kStatus, FT_CAPTION, 432, 508, 312, 24).Title("");
        layout.Add(KeyboardDlg::kAssign, FT_PUSHBUTTON, 8, 562, 120, 36).Title("Assign").Disabled();
        layout.Add(KeyboardDlg::kRemove, FT_PUSHBUTTON, 136, 562, 120, 36).Title("Remove").Disabled();
        layout.Add(KeyboardDlg::kResetAll, FT_PUSHBUTTON, 264, 562, 120, 36).Title("Reset All");
        layout.Add(KeyboardDlg::kCancel, FT_PUSHBUTTON, 632, 562, 120, 36).Title("%Cancel");
        // Has no size and stays hidden: the field serves to turn the category text into a mapping
        // of names to values, which FilterCategories and BuildGroups read.
        layout.Add(KeyboardDlg::kCategoryList, FT_LIST, 0, 0, 0, 0).List(kCategories).Hidden();
        layout.Register(KeyboardDlg::kLayoutName);
    });
}

// Reads an image list on the GUI thread while its transport may write it.
class ListReader {
public:
    // The lock is held for the reader's whole life, so keep its scope short. A null list is
    // accepted and takes no lock.
    explicit ListReader(const KeyboardDlg::ImageList* list) : list_(list) {
        if (list_)
            list_->Lock();
    }
    ~ListReader() {
        if (list_)
            list_->Unlock();
    }
    // A copy would release the same lock a second time.
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    // A null list counts as having no rows. Int and Text use the list without a test, so call them
    // only for rows below this count.
    int Rows() const { return list_ ? list_->GetRowCount() : 0; }
    int Int(int row, std::string_view column) const {
        return list_->GetInt(row, list_->FindColumnStorageIndex(column));
    }
    // Returns a reference, not a copy. Use it or copy it while the reader still holds the lock, as
    // the callers here do.
    const std::string& Text(int row, std::string_view column) const {
        return list_->GetString(row, list_->FindColumnStorageIndex(column));
    }

private:
    const KeyboardDlg::ImageList* list_;
};

constexpr std::string_view kScreenName = "Screen Name";
constexpr std::string_view kScreenId = "Screen ID";
constexpr std::string_view kVersion = "Version";
constexpr std::string_view kCategory = "Category";

// INT_MIN as the default tells a missing entry from a stored 0. A missing entry is written as 0,
// so it exists in the profile after the first read.
int ReadCreatingZero(const std::string& section, const char* entry) {
    constexpr int kMissing = INT_MIN;
    const int value = GetProfileInt(section, entry, kMissing);
    if (value != kMissing)
        return value;
    WriteProfileInt(section, entry, 0);
    return 0;
}

} // namespace

// ---- Schemes ----

void KeyboardDlg::OpenScheme::SettleGroupChoice() {
    // Runs after groups_ is rebuilt and before the items are, because BuildItems filters by the
    // group settled here.
    const std::vector<GroupInfo>& groups = dialog_.groups_;
    if (groups.empty()) {
        group = -1;
        return;
    }
    // A remembered group may have gone from the list. The first group then takes its place and the
    // selected screen is dropped, since it was chosen under the other group.
    const bool known = std::any_of(groups.begin(), groups.end(), [&](const GroupInfo& g) { return g.id == group; });
    if (!known) {
        group = groups.front().id;
        subGroup = -1;
    }
}

template <class Accept> void KeyboardDlg::OpenScheme::CollectItems(Accept accept) {
    std::vector<SubGroupInfo>& items = dialog_.items_;
    items.clear();
    const ListReader stock(dialog_.stock_);
    // Counts the rows of each screen over the whole stock, not just the accepted rows, so a screen
    // with two versions shows its version in whichever group it appears.
    std::map<int, int> rowsOfScreen;
    for (int row = 0; row < stock.Rows(); ++row)
        ++rowsOfScreen[stock.Int(row, kScreenId)];
    for (int row = 0; row < stock.Rows(); ++row) {
        if (!accept(stock, row))
            continue;
        // The text is copied into the item, so items_ stays valid after the lock is released.
        SubGroupInfo item{row, stock.Int(row, kScreenId), stock.Int(row, kVersion), stock.Text(row, kScreenName)};
        if (rowsOfScreen[item.screenId] >= 2)
            item.text += " V:" + std::to_string(item.version);
        items.push_back(std::move(item));
    }
    if (!AreItemsSorted())
        return;
    // Exchange sort, ascending by the finished text including the version suffix. The comparison
    // is by character, so "Bond V:10" comes before "Bond V:9".
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (items[j].text < items[i].text)
                std::swap(items[i], items[j]);
        }
    }
}

void KeyboardDlg::OpenScheme::OnGroupPressed(int32_t id) {
    // With no screen selected, RedrawItems leaves the page as it is, so the new group has to be
    // put on its first page here.
    subGroupPage = 0;
    // Turns the button id into an index over the pages: on page 1 with 15 buttons, id 103 gives 15
    // + 103 - 100 = 18. A negative result becomes a huge size_t and fails the range test.
    const size_t index = static_cast<size_t>(groupPage * dialog_.groupsPerPage_ + id - kFirstGroupButton);
    if (index < dialog_.groups_.size())
        group = dialog_.groups_[index].id;
    subGroup = -1;
    subGroupVersion = -1;
    dialog_.ClearKey();
    dialog_.Refresh();
}

void KeyboardDlg::OpenScheme::OnItemPressed(int32_t id) {
    const size_t index = static_cast<size_t>(subGroupPage * dialog_.itemsPerPage_ + id - kFirstItemButton);
    if (index >= dialog_.items_.size())
        return;
    // Screen and version together make the selection; two versions of one screen are separate
    // items and can have separate keys. The items themselves don't change, so a redraw is enough.
    subGroup = dialog_.items_[index].screenId;
    subGroupVersion = dialog_.items_[index].version;
    dialog_.ShowSelectedKey();
    dialog_.RedrawItems();
}

void KeyboardDlg::OpenScheme::LoadSettings(const std::string& key) {
    // Pairs each entry name with the member it fills. A stored 0, or an entry just created, leaves
    // the member as it is.
    for (auto [entry, field] : {std::pair{kGroupValue, &group}, std::pair{kSubGroupValue, &subGroup},
                                std::pair{kSubGroupVersionValue, &subGroupVersion},
                                std::pair{kGroupPageValue, &groupPage}, std::pair{kSubGroupPageValue, &subGroupPage}}) {
        if (const int value = ReadCreatingZero(key, entry); value != 0)
            *field = value;
    }
}

void KeyboardDlg::OpenScheme::SaveSettings(const std::string& key) {
    WriteProfileInt(key, kGroupValue, group);
    WriteProfileInt(key, kSubGroupValue, subGroup);
    WriteProfileInt(key, kSubGroupVersionValue, subGroupVersion);
    WriteProfileInt(key, kGroupPageValue, groupPage);
    WriteProfileInt(key, kSubGroupPageValue, subGroupPage);
    // Only makes sure that the entry exists; a value already stored there is kept.
    ReadCreatingZero(key, kSubGroupSortValue);
}

void KeyboardDlg::OpenSchemeCategory::BuildGroups() {
    std::vector<GroupInfo>& groups = dialog_.groups_;
    groups.clear();
    // Reads the hidden list, which FilterCategories has cut down to the categories in use once the
    // stock has rows. The category's bit mask becomes the group id, and the count stays 0 because
    // this caption doesn't show it.
    auto* list = dynamic_cast<ListField*>(dialog_.Field(kCategoryList));
    const StringMapping* categories = list ? list->GetStringMapping() : nullptr;
    for (int row = 0; categories && row < categories->GetRowCount(); ++row) {
        const std::string* name = categories->GetShortName(row);
        GroupInfo info{categories->GetValue(row), 0, name ? *name : std::string(), {}};
        info.caption = info.name;
        groups.push_back(std::move(info));
    }
    SettleGroupChoice();
}

void KeyboardDlg::OpenSchemeCategory::BuildItems() {
    const uint32_t bits = static_cast<uint32_t>(group);
    CollectItems([bits](const ListReader& stock, int row) {
        // One common bit is enough. A screen with category 8200 (8192 + 8) is listed under both
        // Credit and Fixed Income.
        return (static_cast<uint32_t>(stock.Int(row, kCategory)) & bits) != 0;
    });
}

void KeyboardDlg::OpenSchemeImageName::BuildGroups() {
    std::vector<GroupInfo>& groups = dialog_.groups_;
    groups.clear();
    // One counter for each possible first byte of a name.
    int counts[256] = {};
    {
        const ListReader stock(dialog_.stock_);
        for (int row = 0; row < stock.Rows(); ++row) {
            const std::string& name = stock.Text(row, kScreenName);
            // The cast keeps bytes from 128 up from becoming negative indexes where char is
            // signed. Empty names belong to no group.
            if (!name.empty())
                ++counts[static_cast<unsigned char>(name.front())];
        }
    }
    // Groups come out in byte order, so "Z" (90) stands before "a" (97). The byte is also the
    // group id: twelve names starting with B give id 66 and the caption "B [12]".
    for (int c = 1; c < 256; ++c) {
        if (counts[c] == 0)
            continue;
        GroupInfo info{c, counts[c], std::string(1, static_cast<char>(c)), {}};
        info.caption = info.name + " [" + std::to_string(info.count) + "]";
        groups.push_back(std::move(info));
    }
    SettleGroupChoice();
}

void KeyboardDlg::OpenSchemeImageName::BuildItems() {
    const int first = group;
    CollectItems([first](const ListReader& stock, int row) {
        const std::string& name = stock.Text(row, kScreenName);
        // Compares the same unsigned byte that BuildGroups used as the id. With no groups the id
        // is -1, which no byte equals, so the list stays empty.
        return !name.empty() && static_cast<unsigned char>(name.front()) == first;
    });
}

// ---- The dialog ----

KeyboardDlg::KeyboardDlg(ImageList* stock, ImageList* active, const std::vector<platform::Accelerator>* accelerators)
    : BaseDialog(nullptr), stock_(stock), active_(active), accelerators_(accelerators) {
    // The order matters from here on: the fields must exist before they are counted, and the
    // schemes before LoadSettings fills them and Refresh uses the current one.
    RegisterLayout();
    LoadFieldList(kLayoutName, nullptr);
    // Counts consecutive ids until one is missing. The registered layout gives 15 group buttons
    // and 30 item buttons, so a gap in the ids would shorten the page.
    while (Field(kFirstGroupButton + groupsPerPage_))
        ++groupsPerPage_;
    while (Field(kFirstItemButton + itemsPerPage_))
        ++itemsPerPage_;
    // Keeps the full category text, because filtering later replaces the text in the field.
    if (auto* categories = dynamic_cast<ListField*>(Field(kCategoryList)))
        categories->GetListText(categoryText_);
    FilterCategories();
    for (ImageList* list : {active_, stock_}) {
        if (list)
            list->Subscribe(this);
    }
    schemes_.push_back(std::make_unique<OpenSchemeCategory>(*this));
    schemes_.push_back(std::make_unique<OpenSchemeImageName>(*this));
    LoadSettings();
    auto* openBy = dynamic_cast<ListField*>(Field(kOpenBy));
    // The index may come from the profile, so it is forced into the range of schemes_; -1 for no
    // selection becomes 0.
    current_ = std::clamp(openBy ? openBy->GetSelectedIndex() : 0, 0, static_cast<int>(schemes_.size()) - 1);
    Refresh();
    // Set last: until then OnFieldEvent ignores changes of Open By, such as one caused while the
    // settings are being loaded.
    ready_ = true;
}

KeyboardDlg::~KeyboardDlg() {
    // Runs while the fields and schemes still exist, as both are read for saving. The image lists
    // are used below, so they must outlive the dialog.
    SaveSettings();
    for (ImageList* list : {active_, stock_}) {
        if (list)
            list->Unsubscribe(this);
    }
}

// Gives null for an unknown id. The redraw and key methods use their fields without a test, so the
// layout must contain those ids.
BaseField* KeyboardDlg::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

std::string KeyboardDlg::SchemeKey(const OpenScheme& scheme) const {
    // For example "Keyboard Dialog\Category Scheme"; the scheme's name is part of the stored key.
    return std::string(kSection) + "\\" + scheme.GetName() + " Scheme";
}

void KeyboardDlg::LoadSettings() {
    const int scheme = ReadCreatingZero(kSection, kDefaultSchemeValue);
    if (scheme != 0) {
        if (auto* openBy = dynamic_cast<ListField*>(Field(kOpenBy)))
            openBy->SelectIndex(scheme);
    }
    // Shortcuts and remembered choices are both loaded before the lookup below, which searches by
    // the remembered screen and version.
    LoadKeyboardShortcuts();
    for (const std::unique_ptr<OpenScheme>& each : schemes_)
        each->LoadSettings(SchemeKey(*each));
    OpenScheme& first = *schemes_.front();
    current_ = 0;
    if (const std::string key = FindShortcutText(first.subGroup, first.subGroupVersion); !key.empty()) {
        SetKeyText(key, kDefaultColor);
        SetStatus(kAssigned, kDefaultColor);
        EnableButtons(false, true);
    } else {
        EnableButtons(false, false);
    }
}

void KeyboardDlg::SaveSettings() {
    auto* openBy = dynamic_cast<ListField*>(Field(kOpenBy));
    WriteProfileInt(kSection, kDefaultSchemeValue, openBy ? openBy->GetSelectedIndex() : current_);
    SaveKeyboardShortcuts();
    for (const std::unique_ptr<OpenScheme>& each : schemes_)
        each->SaveSettings(SchemeKey(*each));
}

void KeyboardDlg::FilterCategories() {
    auto* categories = dynamic_cast<ListField*>(Field(kCategoryList));
    // Filtering happens once, at the first call that finds stock rows. Until then the complete
    // category list is offered.
    if (categoriesFiltered_ || !categories)
        return;
    const ListReader stock(stock_);
    if (stock.Rows() == 0)
        return;
    // Starts from the complete text again, so the result depends only on the stock.
    categories->SetListText(categoryText_.c_str());
    const StringMapping* mapping = categories->GetStringMapping();
    std::string remaining;
    for (int row = 0; mapping && row < mapping->GetRowCount(); ++row) {
        const uint32_t bits = static_cast<uint32_t>(mapping->GetValue(row));
        bool used = false;
        for (int screen = 0; screen < stock.Rows() && !used; ++screen)
            used = (static_cast<uint32_t>(stock.Int(screen, kCategory)) & bits) != 0;
        if (!used)
            continue;
        const std::string* name = mapping->GetShortName(row);
        if (!remaining.empty())
            remaining += '|';
        // The value is written as signed, in the form of the original text: 0x80000000 becomes
        // -2147483648.
        remaining += (name ? *name : std::string()) + "=" + std::to_string(static_cast<int32_t>(bits));
    }
    categories->SetListText(remaining.c_str());
    categoriesFiltered_ = true;
}

void KeyboardDlg::Refresh() {
    // Each step uses the result of the one before: the filtered categories make the groups, the
    // settled group selects the items, and the buttons show both.
    FilterCategories();
    OpenScheme& scheme = CurrentScheme();
    scheme.BuildGroups();
    scheme.BuildItems();
    RedrawGroups();
    RedrawItems();
    // The constructor also comes through here, when there may be no window to repaint yet.
    if (GetSafeHwnd() != 0)
        Invalidate(true);
}

void KeyboardDlg::RedrawGroups() {
    OpenScheme& scheme = CurrentScheme();
    const int count = static_cast<int>(groups_.size());
    for (int i = 0; i < groupsPerPage_; ++i) {
        BaseField* button = Field(kFirstGroupButton + i);
        // Buttons beyond the last group are hidden rather than left with the caption of another
        // page.
        const int index = scheme.groupPage * groupsPerPage_ + i;
        button->SetVisible(index < count);
        if (index >= count)
            continue;
        const GroupInfo& info = groups_[static_cast<size_t>(index)];
        button->SetTitle(info.caption.c_str());
        button->SetTitleBackColor(info.id == scheme.group ? kSelectedColor : kButtonColor);
    }
    // Shown only if a further page has something on it: 15 groups fit on one page, while 16 bring
    // up the button.
    Field(kGroupsNext)->SetVisible((scheme.groupPage + 1) * groupsPerPage_ < count);
    Field(kGroupsBack)->SetVisible(scheme.groupPage > 0);
}

void KeyboardDlg::RedrawItems() {
    OpenScheme& scheme = CurrentScheme();
    const int count = static_cast<int>(items_.size());
    // Moves to the page that holds the selected screen: with 30 buttons, index 34 is on page 34 /
    // 30 = 1. Without a match the page stays. The test of itemsPerPage_ also prevents a division
    // by zero.
    for (int index = 0; index < count && itemsPerPage_ > 0; ++index) {
        if (items_[static_cast<size_t>(index)].screenId == scheme.subGroup) {
            scheme.subGroupPage = index / itemsPerPage_;
            break;
        }
    }
    for (int i = 0; i < itemsPerPage_; ++i) {
        BaseField* button = Field(kFirstItemButton + i);
        const int index = scheme.subGroupPage * itemsPerPage_ + i;
        button->SetVisible(index < count);
        if (index >= count)
            continue;
        const SubGroupInfo& item = items_[static_cast<size_t>(index)];
        button->SetTitle(item.text.c_str());
        const bool selected = item.screenId == scheme.subGroup && item.version == scheme.subGroupVersion;
        button->SetTitleBackColor(selected ? kSelectedColor : kButtonColor);
    }
    Field(kItemsNext)->SetVisible((scheme.subGroupPage + 1) * itemsPerPage_ < count);
    Field(kItemsBack)->SetVisible(scheme.subGroupPage > 0);
}

void KeyboardDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    const int32_t id = field->GetId();
    OpenScheme& scheme = CurrentScheme();
    if (id >= kFirstGroupButton && id < kFirstGroupButton + groupsPerPage_) {
        scheme.OnGroupPressed(id);
        return;
    }
    if (id >= kFirstItemButton && id < kFirstItemButton + itemsPerPage_) {
        scheme.OnItemPressed(id);
        return;
    }
    switch (id) {
    case kAssign:
        Assign();
        break;
    case kRemove:
        Remove();
        break;
    case kResetAll:
        ResetAll();
        break;
    case kCancel:
        EndDialog(2);
        break;
    case kGroupsNext:
    case kGroupsBack: {
        scheme.groupPage = id == kGroupsNext ? scheme.groupPage + 1 : std::max(scheme.groupPage - 1, 0);
        // Paging selects the first group of the new page, and Refresh then lists that group's
        // items.
        const size_t first = static_cast<size_t>(scheme.groupPage * groupsPerPage_);
        if (first < groups_.size())
            scheme.group = groups_[first].id;
        scheme.subGroup = -1;
        Refresh();
        break;
    }
    case kItemsNext:
    case kItemsBack: {
        scheme.subGroupPage = id == kItemsNext ? scheme.subGroupPage + 1 : std::max(scheme.subGroupPage - 1, 0);
        // The selection moves along with the page. Otherwise RedrawItems would turn back to the
        // page of the screen selected before.
        const size_t first = static_cast<size_t>(scheme.subGroupPage * itemsPerPage_);
        if (first < items_.size())
            scheme.subGroup = items_[first].screenId;
        RedrawItems();
        break;
    }
    case kOpenBy:
        if (ready_) {
            auto* openBy = dynamic_cast<ListField*>(field);
            current_ = std::clamp(openBy ? openBy->GetSelectedIndex() : 0, 0, static_cast<int>(schemes_.size()) - 1);
            Refresh();
        }
        break;
    default:
        break;
    }
}

bool KeyboardDlg::IsAccelerator(UINT key) const {
    if (!accelerators_)
        return false;
    uint8_t held = 0;
    if (platform::IsKeyDown(platform::VK_SHIFT))
        held |= platform::FSHIFT;
    if (platform::IsKeyDown(platform::VK_CONTROL))
        held |= platform::FCONTROL;
    if (platform::IsKeyDown(platform::VK_MENU))
        held |= platform::FALT;
    // Only these three flags are compared; other bits in an accelerator's flags are masked out.
    // The match is exact, so an entry for Ctrl+S doesn't reserve Ctrl+Shift+S.
    constexpr uint8_t kModifiers = platform::FSHIFT | platform::FCONTROL | platform::FALT;
    return std::any_of(accelerators_->begin(), accelerators_->end(), [&](const platform::Accelerator& a) {
        return a.key == key && (a.flags & kModifiers) == held;
    });
}

bool KeyboardDlg::PreTranslateMessage(UINT message, platform::WPARAM wParam) {
    // An empty text means the message is not a key to capture, and it goes to the base dialog
    // untouched.
    const std::string keyText = GetShortcutKeyText(message, wParam, 0);
    if (keyText.empty())
        return BaseDialog::PreTranslateMessage(message, wParam);
    if (IsAccelerator(static_cast<UINT>(wParam))) {
        // An accelerator key is reported as reserved and stops here. Other captured keys are shown
        // and still passed on to the base dialog.
        OnKey(keyText, true);
        return true;
    }
    OnKey(keyText, false);
    return BaseDialog::PreTranslateMessage(message, wParam);
}

void KeyboardDlg::OnKey(const std::string& keyText, bool reserved) {
    if (reserved) {
        // Assign and Remove take the key from this field, so emptying it leaves them nothing to
        // act on.
        SetKeyText("", kNormalColor);
        SetStatus(keyText + kNotAssignable, kWarningColor);
        EnableButtons(false, false);
        return;
    }
    SetKeyText(keyText, kNormalColor);
    SetStatus("", kNormalColor);
    // Assign is offered without looking in the map; a key that is already taken is found when
    // Assign runs.
    EnableButtons(true, false);
}

std::string KeyboardDlg::KeyText() const {
    const char* text = Field(kKeyText)->GetStringValue();
    return text ? text : "";
}

void KeyboardDlg::Assign() {
    const std::string text = KeyText();
    if (text.empty())
        return;
    const OpenScheme& scheme = CurrentScheme();
    ShortcutMap& map = GetShortcutMap();
    // A key already in the map keeps its target and is not overwritten. Only the key is checked,
    // so one screen can have several keys.
    if (scheme.subGroup == -1 || map.contains(text)) {
        SetStatus(kAlreadyAssigned, kNormalColor);
        EnableButtons(true, false);
        return;
    }
    // The new binding is in the map at once; the profile is written by SaveSettings in the
    // destructor.
    map[text] = ShortcutTarget{scheme.subGroup, scheme.subGroupVersion};
    SetStatus(kAssignedOk, kDefaultColor);
    Field(kKeyText)->SetForeColor(kDefaultColor);
    EnableButtons(false, true);
}

void KeyboardDlg::Remove() {
    const std::string text = KeyText();
    if (text.empty())
        return;
    // The display is cleared only if the key really was in the map.
    if (GetShortcutMap().erase(text) != 0)
        ClearKey();
}

void KeyboardDlg::ResetAll() {
    GetShortcutMap().clear();
    ClearKey();
}

void KeyboardDlg::ShowSelectedKey() {
    const OpenScheme& scheme = CurrentScheme();
    // Looks up the screen and version just chosen, so OnItemPressed must set both before calling
    // this.
    const std::string key = FindShortcutText(scheme.subGroup, scheme.subGroupVersion);
    if (key.empty()) {
        ClearKey();
        return;
    }
    SetKeyText(key, kDefaultColor);
    SetStatus(kAssigned, kDefaultColor);
    EnableButtons(false, true);
}

void KeyboardDlg::ClearKey() {
    SetKeyText("", kNormalColor);
    SetStatus("", kNormalColor);
    EnableButtons(false, false);
}

void KeyboardDlg::SetKeyText(const std::string& text, int32_t color) {
    BaseField* field = Field(kKeyText);
    field->SetStringValue(text.c_str());
    field->SetForeColor(color);
}

void KeyboardDlg::SetStatus(const std::string& text, int32_t color) {
    BaseField* field = Field(kStatus);
    field->SetTitle(text.c_str());
    field->SetTitleForeColor(color);
}

void KeyboardDlg::EnableButtons(bool assign, bool remove) {
    Field(kAssign)->SetEnabled(assign);
    Field(kRemove)->SetEnabled(remove);
}

void KeyboardDlg::OnEndUpdate() {
    // May run on the thread that changes the list, so it touches neither fields nor vectors. The
    // row and cell callbacks do nothing, so a batch leads to one refresh at its end.
    PostMessage(kListChanged, kBatchEnded, 0);
}

void KeyboardDlg::OnListCleared() {
    PostMessage(kListChanged, kCleared, 0);
}

platform::LRESULT KeyboardDlg::WindowProc(UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message != kListChanged)
        return BaseDialog::WindowProc(message, wParam, lParam);
    if (wParam == kBatchEnded) {
        Refresh();
    } else {
        // The items are emptied directly, without reading the stock, and their buttons disappear
        // in the redraw. They are built again at the next Refresh, for instance when a batch ends.
        items_.clear();
        CurrentScheme().BuildGroups();
        RedrawGroups();
        RedrawItems();
    }
    return 0;
}

} // namespace TheTovrik
