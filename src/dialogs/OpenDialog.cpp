/*
 * Lists the screens a user can open and the images already made from them, and opens, creates,
 * previews or deletes images through services_. StockRows and ActiveRows read the two lists, the
 * current scheme turns them into groups_, subGroups_ and items_, and its Display methods put one
 * page of these on the buttons. A click changes the scheme's selection or page and then rebuilds
 * what depends on it: groups decide the screens, screens decide the items. The schemes share the
 * three vectors, so changing the scheme needs a full rebuild. List updates arrive as a posted
 * refresh.
 */
#include "dialogs/OpenDialog.h"

#include "controls/EditorLayouts.h"
#include "dialogs/ImagePreviewDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/OpenImageServices.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "session/ActiveImages.h"
#include "util/Profile.h"
#include "util/TextCase.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace TheTovrik {

namespace {

// Held in group_ or screenId_ while nothing is chosen.
constexpr int32_t kNoSelection = -1;
// An instance limit of -1 sets no limit; it is also assumed when the column is missing.
constexpr int32_t kUnlimited = -1;
// "Server Flags": the screen is always created public.
constexpr int32_t kAlwaysPublicFlag = 0x2;
// "User Rights": may create private and public images.
constexpr int32_t kPrivateRight = 0x800;
constexpr int32_t kPublicRight = 0x1000;
// UpdateCreateAs cuts entries out of this text by searching for their exact spelling. Change the
// two together: a piece that is not found gives npos, and erase or replace then throws.
constexpr const char* kCreateAsFull = "Group=0|Public=1|Private=2";
// "Create As" values and the visibility codes they give.
constexpr int32_t kCreateAsPublic = 1;
constexpr int32_t kCreateAsPrivate = 2;
constexpr int32_t kVisibilityPublic = 4;
constexpr int32_t kVisibilityPrivate = 2;

// The cells of the stock list the dialog reads, by column name.
class StockRows {
public:
    // The view does not own the list. Column positions are looked up once here; with a null list
    // they stay -1 and Rows() is 0, so loops over the rows do nothing.
    explicit StockRows(const OpenImageServices::StockList* list) : list_(list) {
        if (!list_)
            return;
        screenId_ = list_->FindColumnStorageIndex("Screen ID");
        version_ = list_->FindColumnStorageIndex("Version");
        flags_ = list_->FindColumnStorageIndex("Server Flags");
        name_ = list_->FindColumnStorageIndex("Screen Name");
        category_ = list_->FindColumnStorageIndex("Category");
        limit_ = list_->FindColumnStorageIndex("Instance Limit");
        rights_ = list_->FindColumnStorageIndex("User Rights");
    }

    int Rows() const { return list_ ? list_->GetRowCount() : 0; }
    int32_t ScreenId(int row) const { return Int(row, screenId_, 0); }
    int32_t Version(int row) const { return Int(row, version_, 0); }
    int32_t Flags(int row) const { return Int(row, flags_, 0); }
    int32_t Category(int row) const { return Int(row, category_, 0); }
    // Without the column a screen counts as unlimited, so a missing limit does not block creating
    // images.
    int32_t Limit(int row) const { return Int(row, limit_, kUnlimited); }
    int32_t Rights(int row) const { return Int(row, rights_, 0); }
    std::string Name(int row) const { return name_ < 0 ? std::string() : list_->GetString(row, name_); }

    // A screen is identified by its id and version together. Gives the first matching row, or -1
    // when there is none or no list.
    int Find(int32_t screenId, int32_t version) const {
        for (int row = 0; row < Rows(); ++row)
            if (ScreenId(row) == screenId && Version(row) == version)
                return row;
        return -1;
    }
    // Compares the id alone, so a second version of the same screen counts as another row.
    bool HasOtherRowOf(int32_t screenId, int row) const {
        for (int other = 0; other < Rows(); ++other)
            if (other != row && ScreenId(other) == screenId)
                return true;
        return false;
    }
    // The name, or "name V:version" when the screen is listed in more than one version.
    std::string Text(int row) const {
        if (!HasOtherRowOf(ScreenId(row), row))
            return Name(row);
        // The buffer is large enough for any version: " V:-2147483648" takes 15 bytes with its
        // terminator. A screen "Main" listed as versions 1 and 2 becomes "Main V:1" and "Main
        // V:2".
        char version[32];
        std::snprintf(version, sizeof version, " V:%d", Version(row));
        return Name(row) + version;
    }

private:
    // A missing column yields the caller's substitute without touching the list. The row must be
    // below Rows().
    int32_t Int(int row, int column, int32_t missing) const { return column < 0 ? missing : list_->GetInt(row, column); }

    const OpenImageServices::StockList* list_;
    int screenId_ = -1;
    int version_ = -1;
    int flags_ = -1;
    int name_ = -1;
    int category_ = -1;
    int limit_ = -1;
    int rights_ = -1;
};

// The cells of the active list the dialog reads.
class ActiveRows {
public:
    // Only these two columns are looked up by name; the others come from the list's own column
    // methods. The row methods use the list unchecked, so callers must first keep the row below
    // Rows(), which is 0 for a null list.
    explicit ActiveRows(const ActiveImages* list) : list_(list) {
        if (!list_)
            return;
        instanceId_ = list_->FindColumnStorageIndex("Instance ID");
        inRecovery_ = list_->FindColumnStorageIndex("InRecovery");
    }

    int Rows() const { return list_ ? list_->GetRowCount() : 0; }
    int32_t ScreenId(int row) const { return list_->GetInt(row, list_->ScreenIdColumn()); }
    int32_t Version(int row) const { return list_->GetInt(row, list_->VersionColumn()); }
    int32_t InstanceId(int row) const { return instanceId_ < 0 ? 0 : list_->GetInt(row, instanceId_); }
    // A value other than exactly 1 counts as not in recovery, as does a missing column.
    bool InRecovery(int row) const { return inRecovery_ >= 0 && list_->GetInt(row, inRecovery_) == 1; }
    const std::string& Information(int row) const { return list_->GetString(row, list_->InformationColumn()); }
    const std::string& Host(int row) const { return list_->GetString(row, list_->HostMachineColumn()); }
    const std::string& Abbreviation(int row) const {
        return list_->GetString(row, list_->HostAbbreviationColumn());
    }
    const std::string& Owner(int row) const { return list_->GetString(row, list_->OwnerNameColumn()); }
    GuidString Guid(int row) const { return list_->GetRowGuid(row); }
    // "abbreviation:instance", then the information in brackets when there is one.
    std::string Caption(int row) const {
        // Abbreviation "AB", instance 3 and information "Night" give "AB:3 [Night]"; without
        // information the result is "AB:3".
        std::string caption = Abbreviation(row) + ":" + std::to_string(InstanceId(row));
        if (!Information(row).empty())
            caption += " [" + Information(row) + "]";
        return caption;
    }

private:
    const ActiveImages* list_;
    int instanceId_ = -1;
    int inRecovery_ = -1;
};

// For each position but the last, every later record that sorts before it is swapped in, from the
// end backwards; equal records keep no particular order.
template <class T, class Before> void ExchangeSort(std::vector<T>& records, Before before) {
    // For 3, 1, 2 the first pass swaps 3 with 2, then 2 with 1, giving 1, 2, 3. The test i + 1 < n
    // also keeps an empty vector from reaching n - 1, which would wrap around because size_t is
    // unsigned.
    const size_t n = records.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = n - 1; j > i; --j)
            if (before(records[j], records[i]))
                std::swap(records[i], records[j]);
}

// "Main" with count 2 becomes "Main [2]"; a count of zero leaves the text as it is.
std::string CountedCaption(const std::string& text, int32_t count) {
    if (count == 0)
        return text;
    return text + " [" + std::to_string(count) + "]";
}

// Reads the leading number and ignores what follows it, so "12x" gives 12. Empty text, text that
// starts with a letter, a blank or a plus sign, and numbers too large for 32 bits give 0.
int32_t ParseDecimal(std::string_view text) {
    int32_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

// A DWORD of the section, created with the default when missing.
int ReadCreating(const std::string& section, const char* entry, int defaultValue) {
    // The binary read only finds out whether the entry exists. GetProfileInt alone could not tell
    // a missing entry from one that holds the default.
    std::vector<uint8_t> bytes;
    if (!GetProfileBinary(section, entry, bytes)) {
        WriteProfileInt(section, entry, defaultValue);
        return defaultValue;
    }
    return GetProfileInt(section, entry, defaultValue);
}

} // namespace

// --- the dialog ----------------------------------------------------------------------------------

OpenDialog::OpenDialog(OpenImageServices& services, platform::Window* parent)
    : BaseDialog(parent), services_(services) {
    // The registrations come before LoadFieldList, which loads the layout by name. The schemes are
    // made further down because their constructors count the buttons this layout provides.
    OpenDialogLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(OpenDialogLayout::kName, nullptr);
    // The complete category text is kept, so that FilterCategories can start from the full list
    // each time and not from one it has already shortened.
    if (ListField* categories = List(OpenDialogLayout::kCategories)) {
        std::string text;
        categories->GetListText(text);
        categoryText_ = text;
    }
    if (ListField* sort = List(OpenDialogLayout::kSortBy))
        sort->SetIntValue(kSortInformation);
    // Nothing can be created before a screen of the stock list is chosen.
    if (BaseField* create = Field(OpenDialogLayout::kCreateNew))
        create->SetEnabled(false);
    // If the stock list is still empty, this leaves categoriesFiltered_ false and RefreshAll tries
    // again later.
    FilterCategories();
    if (auto* stock = services_.GetStockImages())
        stock->Subscribe(this);
    if (auto* active = services_.GetActiveImages())
        active->Subscribe(this);
    // Tells the destructor that the subscriptions have to be undone.
    subscribed_ = true;
    // The positions are the values of the "open by" field. Position 0 must stay the category
    // scheme, because other code tests current_ == 0 together with the preferred group.
    schemes_[0] = std::make_unique<OpenSchemeCategory>(*this);
    schemes_[1] = std::make_unique<OpenSchemeImageName>(*this);
    schemes_[2] = std::make_unique<OpenSchemeServer>(*this);
    // Settings are loaded into the schemes and the "open by" field, so the schemes must exist by
    // now. SelectScheme follows because it reads the restored field and makes the first full
    // build.
    LoadSettings();
    SelectScheme();
}

OpenDialog::~OpenDialog() {
    // Saving happens on destruction, so the preferred list, the sort order and the pages are kept
    // even when the user cancels.
    SaveSettings();
    if (subscribed_) {
        // Unsubscribing keeps the lists from notifying a dialog that no longer exists.
        if (auto* stock = services_.GetStockImages())
            stock->Unsubscribe(this);
        if (auto* active = services_.GetActiveImages())
            active->Unsubscribe(this);
    }
}

// Gives null when the field list is missing or has no such id; callers test for it, so a layout
// may leave fields out.
BaseField* OpenDialog::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

// Also null when the field exists but is not a ListField.
ListField* OpenDialog::List(int32_t id) const {
    return dynamic_cast<ListField*>(Field(id));
}

// A missing field reads as 0, which for "open by" means the first scheme and for the mode means
// closing after one opening.
int32_t OpenDialog::ValueOf(int32_t id) const {
    BaseField* field = Field(id);
    return field ? field->GetIntValue() : 0;
}

// Counts fields until the first missing id, so the buttons of a column must be numbered without a
// gap. Ids firstId to firstId + 9 give 10, and that becomes the page size.
int OpenDialog::CountFields(int32_t firstId) const {
    int count = 0;
    while (Field(firstId + count))
        ++count;
    return count;
}

// Cuts the category list down to the preferred group and the categories that some stock screen
// belongs to. Category values are bit masks: a single screen with category 5 keeps the entries 1
// and 4 and drops 2.
void OpenDialog::FilterCategories() {
    StockRows stock(services_.GetStockImages());
    // Without stock rows nothing can be judged, so the flag stays false and the next RefreshAll
    // repeats the attempt.
    if (stock.Rows() == 0) {
        categoriesFiltered_ = false;
        return;
    }
    ListField* field = List(OpenDialogLayout::kCategories);
    if (!field)
        return;
    // The field parses the full text first, and its mapping then supplies the names and values to
    // test.
    field->SetListText(categoryText_.c_str());
    const StringMapping* rows = field->GetStringMapping();
    std::string text;
    for (int row = 0; rows && row < rows->GetRowCount(); ++row) {
        const int32_t value = rows->GetValue(row);
        bool keep = value == kPreferredGroup;
        for (int s = 0; !keep && s < stock.Rows(); ++s)
            keep = (stock.Category(s) & value) != 0;
        if (!keep)
            continue;
        const std::string* name = rows->GetShortName(row);
        // Entries go back in the field's own form, such as "A=1|B=4", with the bar placed between
        // entries and not before the first.
        text += (text.empty() ? "" : "|") + (name ? *name : std::string()) + "=" + std::to_string(value);
    }
    field->SetListText(text.c_str());
    categoriesFiltered_ = true;
}

// The order is fixed. Building the groups settles group_, which picks the screens, and BuildItems
// may then choose the first of those screens. Drawing waits until the three columns agree.
void OpenDialog::RefreshAll() {
    if (!categoriesFiltered_)
        FilterCategories();
    OpenScheme& scheme = GetCurrentScheme();
    scheme.BuildGroups();
    scheme.BuildSubGroups();
    scheme.BuildItems();
    DisplayAll();
}

// Draws the vectors as they stand without rebuilding them; OnListCleared relies on this to show
// emptied columns.
void OpenDialog::DisplayAll() {
    OpenScheme& scheme = GetCurrentScheme();
    scheme.DisplayGroups();
    scheme.DisplaySubGroups();
    scheme.DisplayItems();
    InvalidateArea(nullptr);
}

// Puts one page of a column on its buttons. With 10 buttons, start 20 and 23 entries, three
// buttons show and seven hide; the back button shows because start is not 0, and the forward
// button hides because 30 is not below 23. The forward button must have the id backId + 1.
void OpenDialog::ShowColumn(int32_t firstId, int perPage, int start, int count, int32_t backId,
                            const std::function<ButtonFace(size_t index)>& face) {
    for (int k = 0; k < perPage; ++k) {
        BaseField* button = Field(firstId + k);
        if (!button)
            continue;
        const int index = start + k;
        if (index >= count) {
            button->SetVisible(false);
            continue;
        }
        // The callback runs just for entries on this page, so captions are not worked out for the
        // others.
        const ButtonFace shown = face(static_cast<size_t>(index));
        button->SetVisible(true);
        button->SetTitle(shown.caption.c_str());
        button->SetTitleBackColor(shown.color);
    }
    // A paging button that was just pressed loses its highlight before it hides.
    for (const auto& [id, visible] : {std::pair{backId + 1, start + perPage < count}, std::pair{backId, start != 0}})
        if (BaseField* paging = Field(id)) {
            if (paging->IsHighlighted())
                paging->SetHighlighted(false, nullptr);
            paging->SetVisible(visible);
        }
}

void OpenDialog::SelectScheme() {
    const int32_t value = ValueOf(OpenDialogLayout::kOpenBy);
    // A negative value or one past the last scheme selects scheme 0, so a bad stored number cannot
    // index outside schemes_.
    current_ = value >= 0 && value < static_cast<int32_t>(schemes_.size()) ? value : 0;
    // The group column holds categories, first letters or servers: its frame says which.
    if (BaseField* frame = Field(OpenDialogLayout::kGroupFrame))
        frame->SetTitle(schemes_[static_cast<size_t>(current_)]->GetName());
    RefreshAll();
}

// Sorts by the plain text and not by the caption, so instance counts do not affect the order. The
// comparison is by character code, which puts capitals before small letters.
void OpenDialog::SortGroups() {
    ExchangeSort(groups_, [](const GroupInfo& a, const GroupInfo& b) { return a.text < b.text; });
}

void OpenDialog::SortSubGroups() {
    ExchangeSort(subGroups_, [](const SubGroupInfo& a, const SubGroupInfo& b) { return a.text < b.text; });
}

// Sorts items_ in place by the chosen key. An unknown code leaves the items as they are, in the
// order of the active list when they have just been built.
void OpenDialog::SortItems(int32_t code) {
    ActiveRows active(services_.GetActiveImages());
    switch (code) {
    case kSortScreenName:
        // Screen names are filled in by the server scheme only. In the other schemes they are
        // empty and equal, so this sort moves nothing.
        ExchangeSort(items_, [](const ItemInfo& a, const ItemInfo& b) { return a.screenName < b.screenName; });
        break;
    case kSortInformation:
        ExchangeSort(items_, [](const ItemInfo& a, const ItemInfo& b) { return a.information < b.information; });
        break;
    case kSortServer:
        ExchangeSort(items_, [&](const ItemInfo& a, const ItemInfo& b) {
            // The host is read through the item's row number, so the items must have been built
            // from the active list as it is now.
            const std::string& hostA = active.Host(a.row);
            const std::string& hostB = active.Host(b.row);
            // On the same host the instance numbers decide, compared as numbers, so 2 comes before
            // 10.
            return hostA != hostB ? hostA < hostB : a.instanceId < b.instanceId;
        });
        break;
    case kSortInstance:
        ExchangeSort(items_, [](const ItemInfo& a, const ItemInfo& b) { return a.instanceId < b.instanceId; });
        break;
    default:
        break;
    }
}

std::string OpenDialog::ItemCaption(const ItemInfo& item) const {
    ActiveRows active(services_.GetActiveImages());
    // The active list can have shrunk since the items were built. The caption made at the last
    // display is then used again.
    if (item.row < 0 || item.row >= active.Rows())
        return item.caption;
    // Screen "Main", abbreviation "AB" and instance 3 give "Main AB:3". The user's own image gets
    // " (+)" behind it, another user's gets the owner's name in brackets, and one without an owner
    // gets nothing.
    std::string caption = item.screenName + " " + active.Caption(item.row);
    const std::string& owner = active.Owner(item.row);
    if (!owner.empty())
        caption += EqualsIgnoringCase(owner, services_.GetLogonUserName()) ? " (+)" : " (" + owner + ")";
    return caption;
}

// Offers just those kinds of image that the screen and the user's rights allow. DisplaySubGroups
// and OnSubGroupClicked call it, since the answer depends on the chosen screen.
void OpenDialog::UpdateCreateAs(int32_t screenId, int32_t version) {
    ListField* field = List(OpenDialogLayout::kCreateAs);
    if (!field)
        return;
    StockRows stock(services_.GetStockImages());
    // Without a chosen or listed screen the row is -1 and "Group" remains the sole choice.
    const int row = stock.Find(screenId, version);
    std::string text;
    if (row < 0) {
        text = "Group";
    } else if (stock.Flags(row) & kAlwaysPublicFlag) {
        // The screen's own flag decides before the rights are looked at.
        text = "Public";
    } else {
        text = kCreateAsFull;
        // With the public right alone the text becomes "Group=0|Public=1"; with the private right
        // alone it becomes "Group=0 |Private=2", as a blank takes the place of the removed entry.
        const int32_t rights = stock.Rights(row);
        if (!(rights & kPrivateRight))
            text.erase(text.find("|Private=2"), std::string_view("|Private=2").size());
        if (!(rights & kPublicRight))
            text.replace(text.find("|Public=1"), std::string_view("|Public=1").size(), " ");
    }
    // Replaced only when it changes, so that the entry chosen stays chosen.
    if (text == createAsText_)
        return;
    createAsText_ = text;
    field->SetListText(text.c_str());
}

// Turns the field's value into the visibility code that CreateNewImage passes on. Group and
// unknown values give 0.
void OpenDialog::SetCreateAs() {
    switch (ValueOf(OpenDialogLayout::kCreateAs)) {
    case kCreateAsPublic:
        createAs_ = kVisibilityPublic;
        break;
    case kCreateAsPrivate:
        createAs_ = kVisibilityPrivate;
        break;
    default:
        createAs_ = 0;
        break;
    }
}

// The same button adds and removes. The test for the preferred group matches the one in BuildItems
// that sets the button's title, so the two must change together.
void OpenDialog::TogglePreferred() {
    OpenScheme& scheme = GetCurrentScheme();
    // A negative id means that no screen is chosen.
    if (scheme.GetSubGroup() < 0)
        return;
    const SIDKey key{scheme.GetSubGroup(), scheme.GetVersion()};
    if (current_ == 0 && scheme.GetGroup() == kPreferredGroup) {
        if (const auto found = std::find(preferred_.begin(), preferred_.end(), key); found != preferred_.end())
            preferred_.erase(found);
        // A removal takes the screen out of the list on display, so the columns are rebuilt.
        // Adding happens while another group is shown, and nothing visible changes.
        RefreshAll();
        return;
    }
    // A screen already in the list is not added a second time.
    if (std::find(preferred_.begin(), preferred_.end(), key) == preferred_.end())
        preferred_.push_back(key);
}

// Works in two steps. Without an open editor it opens the keyboard editor on the field and
// returns; the next event, with the editor active, reads the typed text and looks for the image.
void OpenDialog::OpenByName(BaseField* field) {
    FieldList* list = GetFieldList();
    if (!list || !field)
        return;
    platform::Window* open = list->GetActiveWidget();
    if (!open) {
        if (WidgetFactory* factory = GetWidgetFactory())
            factory->CreateKeyBoardWidget(*field, EditorLayouts::kKeyBoard);
        return;
    }
    const auto* editor = dynamic_cast<const ValueWidget*>(open);
    const std::string typed = editor ? editor->GetStringValue() : std::string();
    // The text is split at the first colon: "ab:3" means host "AB" and instance 3, and without a
    // colon the instance is 0.
    const size_t colon = typed.find(':');
    const std::string host = ToUpperAscii(typed.substr(0, colon));
    const int32_t instance = colon == std::string::npos ? 0 : ParseDecimal(std::string_view(typed).substr(colon + 1));
    ActiveRows active(services_.GetActiveImages());
    GuidString image(0);
    for (int row = 0; row < active.Rows(); ++row) {
        const std::string abbreviation = ToUpperAscii(active.Abbreviation(row));
        // The typed host need match only the end of the abbreviation, in either case, so "ab"
        // finds "LAB". The first matching row in list order wins.
        if (abbreviation.ends_with(host) && active.InstanceId(row) == instance) {
            image = active.Guid(row);
            break;
        }
    }
    // The result of the activation alone decides whether the message appears, whether or not a row
    // matched.
    if (!services_.ActivateImageByGuid(image)) {
        // The text is kept in members because the box opens from the posted message, after this
        // method has returned. If posting fails, it is shown at once.
        messageText_ = std::string(kCanNotFind) + " " + typed + " ";
        messageCaption_ = kOpenFailed;
        if (!PostMessage(kShowMessage))
            ShowPostedMessage();
        return;
    }
    EndUnlessMultiple();
}

void OpenDialog::ShowMessage(const std::string& text, const std::string& caption) {
    KQ_MsgBox box(text, caption, this);
    box.DoModal();
}

void OpenDialog::ShowPostedMessage() {
    ShowMessage(messageText_, messageCaption_);
}

void OpenDialog::ShowPreview() {
    OpenScheme& scheme = GetCurrentScheme();
    ShowPreviewOf(scheme.GetSubGroup(), scheme.GetVersion(), GuidString(0));
}

// When previewRunner_ is set it replaces the preview dialog completely.
void OpenDialog::ShowPreviewOf(int32_t screenId, int32_t version, const GuidString& image) {
    if (previewRunner_) {
        previewRunner_(screenId, version, image);
        return;
    }
    ImagePreviewDlg preview(screenId, version, image, services_, this);
    preview.DoModal();
}

// Ends with the same result as the cancel button. The opening or creating has already been done
// through services_, so the result does not tell whether an image was opened.
void OpenDialog::EndUnlessMultiple() {
    if (!openMultiple_)
        EndDialog(platform::IDCANCEL);
}

// Sends an event to the column its id falls in, or to a single button. Each column reserves 100
// ids, however many buttons the layout has. The branches rebuild just what depends on the change.
void OpenDialog::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    const int32_t id = field->GetId();
    FieldList* list = GetFieldList();
    // Noted before anything is handled. The scheme, mode and sort fields act only on an event that
    // arrives while a popup is open.
    const bool popupChosen = list && list->GetActiveWidget();
    OpenScheme& scheme = GetCurrentScheme();
    if (id >= OpenDialogLayout::kFirstGroup && id < OpenDialogLayout::kFirstGroup + 100) {
        // A new group changes the screens and the items, so the whole dialog is rebuilt.
        scheme.OnGroupClicked(id);
        RefreshAll();
    } else if (id >= OpenDialogLayout::kFirstScreen && id < OpenDialogLayout::kFirstScreen + 100) {
        scheme.OnSubGroupClicked(id);
        // The click has already selected the screen, so the preview shows the one just pressed.
        // Preview then switches itself off and serves a single click.
        if (preview_) {
            ShowPreview();
            if (BaseField* toggle = Field(OpenDialogLayout::kPreview))
                toggle->SetIntValue(0);
            preview_ = false;
        }
        // The groups do not depend on the chosen screen and are left alone.
        scheme.DisplaySubGroups();
        scheme.BuildItems();
        scheme.DisplayItems();
    } else if (id >= OpenDialogLayout::kFirstItem && id < OpenDialogLayout::kFirstItem + 100) {
        // Taken before OnItemClicked, which may run a modal preview, so that the tests below work
        // with the state at the time of the click.
        const bool wasPreview = preview_;
        // OnItemClicked also returns true for a deletion, so the delete key is tested here to keep
        // a deleted image from being coloured as open.
        if (scheme.OnItemClicked(id) && !platform::IsKeyDown(platform::VK_DELETE) && !wasPreview)
            field->SetTitleBackColor(kColorSelected);
        if (!openMultiple_ && !wasPreview)
            EndDialog(platform::IDCANCEL);
        preview_ = false;
    } else {
        switch (id) {
        case OpenDialogLayout::kCreateNew:
            scheme.CreateNewImage();
            EndUnlessMultiple();
            break;
        case OpenDialogLayout::kCancel:
            EndDialog(platform::IDCANCEL);
            break;
        case OpenDialogLayout::kOpenByName:
            OpenByName(field);
            break;
        case OpenDialogLayout::kPreferred:
            TogglePreferred();
            break;
        case OpenDialogLayout::kOtherDocument:
            // A separate result lets the caller tell this button from a cancel.
            EndDialog(kOtherDocumentResult);
            break;
        case OpenDialogLayout::kGroupBack:
        case OpenDialogLayout::kGroupForward:
            scheme.PageGroups(id == OpenDialogLayout::kGroupBack ? -1 : 1);
            RefreshAll();
            break;
        case OpenDialogLayout::kScreenBack:
        case OpenDialogLayout::kScreenForward:
            scheme.PageSubGroups(id == OpenDialogLayout::kScreenBack ? -1 : 1);
            scheme.DisplaySubGroups();
            scheme.BuildItems();
            scheme.DisplayItems();
            break;
        case OpenDialogLayout::kItemBack:
        case OpenDialogLayout::kItemForward:
            // Turning the item page leaves the selection and the items alone, so displaying is
            // enough.
            scheme.PageItems(id == OpenDialogLayout::kItemBack ? -1 : 1);
            scheme.DisplayItems();
            break;
        case OpenDialogLayout::kOpenBy:
            if (popupChosen)
                SelectScheme();
            break;
        case OpenDialogLayout::kMode:
            if (popupChosen)
                openMultiple_ = ValueOf(OpenDialogLayout::kMode);
            break;
        case OpenDialogLayout::kSortBy:
            if (popupChosen) {
                scheme.SetItemSort(ValueOf(OpenDialogLayout::kSortBy));
                scheme.BuildItems();
                scheme.DisplayItems();
            }
            break;
        case OpenDialogLayout::kPreview:
            preview_ = field->GetIntValue() != 0;
            break;
        case OpenDialogLayout::kCreateAs:
            SetCreateAs();
            break;
        default:
            // Unknown fields change nothing, so the redraw below is skipped.
            return;
        }
    }
    InvalidateArea(nullptr);
}

// Handles the screen buttons: it selects the screen and at once creates an image of it. Returns
// true for fields it leaves alone and false for those it has dealt with.
bool OpenDialog::OnFieldButton(BaseField* field) {
    if (!field || field->GetId() < OpenDialogLayout::kFirstScreen ||
        field->GetId() >= OpenDialogLayout::kFirstScreen + 100)
        return true;
    OpenScheme& scheme = GetCurrentScheme();
    scheme.OnSubGroupClicked(field->GetId());
    scheme.DisplaySubGroups();
    scheme.BuildItems();
    scheme.DisplayItems();
    // BuildItems has just enabled or disabled this button from the instance limit, so its state
    // tells whether another image may be created. The test must stay behind that call.
    BaseField* create = Field(OpenDialogLayout::kCreateNew);
    if (create && create->IsEnabled()) {
        scheme.CreateNewImage();
        EndUnlessMultiple();
    }
    return false;
}

platform::LRESULT OpenDialog::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message == kShowMessage) {
        ShowPostedMessage();
        return 0;
    }
    if (message == kRefreshMessage) {
        // Cleared before the refresh, so that an update arriving while it runs can post another
        // one.
        refreshPosted_ = false;
        RefreshAll();
        return 0;
    }
    return BaseDialog::WindowProc(message, wParam, lParam);
}

// Several updates in a row share one posted refresh. If the message cannot be posted, the refresh
// runs directly and is not lost.
void OpenDialog::OnEndUpdate() {
    if (refreshPosted_)
        return;
    refreshPosted_ = PostMessage(kRefreshMessage);
    if (!refreshPosted_)
        RefreshAll();
}

void OpenDialog::OnListCleared() {
    // Once both columns are empty there is nothing more to clear, as when the second list follows
    // the first.
    if (subGroups_.empty() && items_.empty())
        return;
    // The entries hold row numbers of the lists, which mean nothing after a clear.
    subGroups_.clear();
    items_.clear();
    for (int32_t id :
         {OpenDialogLayout::kCreateNew, OpenDialogLayout::kOpenByName, OpenDialogLayout::kPreferred})
        if (BaseField* button = Field(id))
            button->SetEnabled(false);
    // Groups alone are built again. Screens and items stay empty on display until a later refresh
    // fills them.
    GetCurrentScheme().BuildGroups();
    DisplayAll();
}

// Only a changed host name matters here: the captions of the image in that row are refreshed
// through the services. The row is checked before its guid is read.
void OpenDialog::OnStringCellChanged(int row, int storageIndex) {
    ActiveImages* active = services_.GetActiveImages();
    if (active && storageIndex == active->HostMachineColumn() && row >= 0 && row < active->GetRowCount())
        services_.RefreshCaptions(active->GetRowGuid(row));
}

// --- settings ------------------------------------------------------------------------------------

std::vector<OpenDialog::SIDKey> OpenDialog::ParsePreferredList(std::string_view text) {
    // Reads entries of the form "version,screenId|": "2,15|0,7|" gives screen 15 version 2 and
    // screen 7 version 0. The bar is what completes an entry, so text after the last bar is
    // dropped.
    std::vector<SIDKey> list;
    std::string_view number;
    int32_t version = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            version = ParseDecimal(text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] == '|') {
            list.push_back({ParseDecimal(text.substr(start, i - start)), version});
            // Reset so that an entry without a comma gets version 0 and not the version of the one
            // before it.
            version = 0;
            start = i + 1;
        }
    }
    return list;
}

// Writes the version first and a bar after the last entry too, since ParsePreferredList needs
// both.
std::string OpenDialog::FormatPreferredList(const std::vector<SIDKey>& list) {
    std::string text;
    for (const SIDKey& key : list)
        text += std::to_string(key.version) + "," + std::to_string(key.screenId) + "|";
    return text;
}

// Fills the fields, the preferred list and the schemes. A stored 0 for the scheme or mode leaves
// the field as the layout set it.
void OpenDialog::LoadSettings() {
    const int scheme = ReadCreating(kSettingsSection, "Default Scheme", 0);
    const int multiple = ReadCreating(kSettingsSection, "Open Multiple", 0);
    preferred_ = ParsePreferredList(GetProfileStringCreating(kSettingsSection, "My List"));
    if (scheme != 0)
        if (BaseField* openBy = Field(OpenDialogLayout::kOpenBy))
            openBy->SetIntValue(scheme);
    if (multiple != 0) {
        openMultiple_ = multiple;
        if (BaseField* mode = Field(OpenDialogLayout::kMode))
            mode->SetIntValue(multiple);
    }
    // The scheme's name is part of its section, so renaming a scheme cuts it off from its saved
    // settings. SaveSettings builds the same section name.
    for (const auto& each : schemes_)
        each->LoadSettings(std::string(kSettingsSection) + "\\" + each->GetName() + " Scheme");
}

void OpenDialog::SaveSettings() {
    // Taken from the field, where SelectScheme also reads it.
    WriteProfileInt(kSettingsSection, "Default Scheme", ValueOf(OpenDialogLayout::kOpenBy));
    WriteProfileInt(kSettingsSection, "Open Multiple", openMultiple_);
    WriteProfileString(kSettingsSection, "My List", FormatPreferredList(preferred_).c_str());
    for (const auto& each : schemes_)
        if (each)
            each->SaveSettings(std::string(kSettingsSection) + "\\" + each->GetName() + " Scheme");
}

// --- schemes -------------------------------------------------------------------------------------

OpenDialog::OpenScheme::OpenScheme(OpenDialog& dialog)
    : dialog_(dialog), groupsPerPage_(dialog.CountFields(OpenDialogLayout::kFirstGroup)),
      subGroupsPerPage_(dialog.CountFields(OpenDialogLayout::kFirstScreen)),
      itemsPerPage_(dialog.CountFields(OpenDialogLayout::kFirstItem)) {}

// Keeps the chosen group if it still exists, else takes the first and drops the chosen screen.
// With groups 3, 5 and 8, a group_ of 5 stays, while 4 becomes 3.
void OpenDialog::OpenScheme::SelectAfterBuild() {
    const auto& groups = dialog_.groups_;
    if (groups.empty()) {
        group_ = kNoSelection;
        return;
    }
    for (const GroupInfo& group : groups)
        if (group.value == group_)
            return;
    group_ = groups.front().value;
    screenId_ = kNoSelection;
}

// Adds the accepted rows in list order. Count and caption are placeholders until CountInstances
// fills them, so that has to follow.
void OpenDialog::OpenScheme::AddStockScreens(const std::function<bool(int row)>& accept) {
    StockRows stock(dialog_.services_.GetStockImages());
    for (int row = 0; row < stock.Rows(); ++row)
        if (accept(row))
            dialog_.subGroups_.push_back({row, stock.ScreenId(row), stock.Version(row), 0, stock.Text(row), {}});
}

// Counts the active images with the same id and version for each screen and writes the count into
// the caption. Starting from 0 makes a repeated call harmless. Sorting comes last and only for
// schemes that ask for it.
void OpenDialog::OpenScheme::CountInstances() {
    ActiveRows active(dialog_.services_.GetActiveImages());
    for (SubGroupInfo& screen : dialog_.subGroups_) {
        screen.count = 0;
        for (int row = 0; row < active.Rows(); ++row)
            if (active.ScreenId(row) == screen.screenId && active.Version(row) == screen.version)
                ++screen.count;
        screen.caption = CountedCaption(screen.text, screen.count);
    }
    if (SortsSubGroups())
        dialog_.SortSubGroups();
}

// Describes one active image for display. The row must be valid for the active list.
OpenDialog::ItemInfo OpenDialog::OpenScheme::MakeItem(int row, bool withScreenName) const {
    ActiveRows active(dialog_.services_.GetActiveImages());
    OpenImageServices& services = dialog_.services_;
    ItemInfo item;
    item.row = row;
    item.instanceId = active.InstanceId(row);
    item.information = active.Information(row);
    const GuidString image = active.Guid(row);
    // The states are tested in order of weight: shown on this tab, then used, then in recovery.
    // Recovery is asked about only for an image that is not in use, so a new item carries at most
    // one of these marks.
    if (services.IsShownOnCurrentTab(image))
        item.openHere = true;
    else if (services.IsImageUsed(image))
        item.used = true;
    else
        item.inRecovery = active.InRecovery(row);
    // The server scheme mixes images of different screens and needs the name. It stays empty when
    // the screen is not in the stock list.
    if (withScreenName) {
        StockRows stock(services.GetStockImages());
        const int stockRow = stock.Find(active.ScreenId(row), active.Version(row));
        if (stockRow >= 0)
            item.screenName = stock.Name(stockRow);
    }
    return item;
}

// Collects the active images of the chosen screen and sets the buttons that depend on that choice.
// OpenSchemeServer has its own version.
void OpenDialog::OpenScheme::BuildItems() {
    auto& items = dialog_.items_;
    items.clear();
    const auto& screens = dialog_.subGroups_;
    // After a change of group no screen is chosen, so the first one in the list is taken.
    if (screenId_ == kNoSelection && !screens.empty())
        SelectScreen(screens.front().screenId, screens.front().version);
    StockRows stock(dialog_.services_.GetStockImages());
    // A screen chosen before the stock list has rows leaves the items empty and the buttons as
    // they were.
    if (screenId_ != kNoSelection && stock.Rows() == 0)
        return;
    bool mayCreate = false;
    if (screenId_ != kNoSelection) {
        ActiveRows active(dialog_.services_.GetActiveImages());
        for (int row = 0; row < active.Rows(); ++row)
            if (active.ScreenId(row) == screenId_ && active.Version(row) == version_)
                items.push_back(MakeItem(row, false));
        const int stockRow = stock.Find(screenId_, version_);
        // With a limit of 3, two images still allow another and three do not. A screen missing
        // from the stock list cannot be created.
        const int32_t limit = stockRow >= 0 ? stock.Limit(stockRow) : 0;
        mayCreate = stockRow >= 0 && (limit == kUnlimited || limit > static_cast<int32_t>(items.size()));
    }
    if (BaseField* create = dialog_.Field(OpenDialogLayout::kCreateNew))
        create->SetEnabled(mayCreate);
    if (BaseField* byName = dialog_.Field(OpenDialogLayout::kOpenByName))
        byName->SetEnabled(true);
    if (BaseField* preferred = dialog_.Field(OpenDialogLayout::kPreferred)) {
        preferred->SetEnabled(true);
        const bool inPreferred = dialog_.current_ == 0 && group_ == kPreferredGroup;
        preferred->SetTitle(inPreferred ? kRemovePreferred : kAddPreferred);
    }
    // A sort value of 0 keeps the order of the active list.
    if (itemSort_ != 0)
        dialog_.SortItems(itemSort_);
    // The sort order belongs to the scheme, so the shared field is set to this scheme's value.
    if (BaseField* sort = dialog_.Field(OpenDialogLayout::kSortBy))
        sort->SetIntValue(itemSort_);
}

void OpenDialog::OpenScheme::DisplayGroups() {
    const auto& groups = dialog_.groups_;
    dialog_.ShowColumn(OpenDialogLayout::kFirstGroup, groupsPerPage_, groupPage_ * groupsPerPage_,
                       static_cast<int>(groups.size()), OpenDialogLayout::kGroupBack, [&](size_t index) {
                           const GroupInfo& group = groups[index];
                           return ButtonFace{group.caption, group.value == group_ ? kColorSelected : kColorNormal};
                       });
}

void OpenDialog::OpenScheme::DisplaySubGroups() {
    const auto& screens = dialog_.subGroups_;
    const int count = static_cast<int>(screens.size());
    // Turns to the page that holds the chosen screen: index 23 with 10 buttons is page 2, counted
    // from 0. The test for a page size above 0 prevents a division by zero when the layout has no
    // screen buttons.
    for (int index = 0; index < count && subGroupsPerPage_ > 0; ++index)
        if (screens[static_cast<size_t>(index)].screenId == screenId_) {
            subGroupPage_ = index / subGroupsPerPage_;
            break;
        }
    dialog_.ShowColumn(OpenDialogLayout::kFirstScreen, subGroupsPerPage_, subGroupPage_ * subGroupsPerPage_,
                       count, OpenDialogLayout::kScreenBack, [&](size_t index) {
                           const SubGroupInfo& screen = screens[index];
                           const bool selected = screen.screenId == screenId_ && screen.version == version_;
                           return ButtonFace{screen.caption, selected ? kColorSelected : kColorNormal};
                       });
    dialog_.UpdateCreateAs(screenId_, version_);
}

void OpenDialog::OpenScheme::DisplayItems() {
    auto& items = dialog_.items_;
    const int count = static_cast<int>(items.size());
    // Goes back when the list has become shorter than the current page. With 12 items and 10
    // buttons, page 2 would start at 20, so page 1 is shown.
    while (itemPage_ > 0 && itemPage_ * itemsPerPage_ >= count)
        --itemPage_;
    dialog_.ShowColumn(OpenDialogLayout::kFirstItem, itemsPerPage_, itemPage_ * itemsPerPage_, count,
                       OpenDialogLayout::kItemBack, [&](size_t index) {
                           ItemInfo& item = items[index];
                           // Stored in the item because ItemCaption falls back on it once the row
                           // is gone.
                           item.caption = dialog_.ItemCaption(item);
                           int32_t color = kColorNormal;
                           // Recovery is tested first, so an image built as in recovery keeps that
                           // colour even after OnItemClicked has marked it as open here.
                           if (item.inRecovery)
                               color = kColorRecovery;
                           else if (item.openHere)
                               color = kColorSelected;
                           else if (item.used)
                               color = kColorUsed;
                           return ButtonFace{item.caption, color};
                       });
}

// Selects the first group of the new page and clears the screen, so that the rebuild starts from
// the first screen of that group. A page past the end leaves the group unchanged.
void OpenDialog::OpenScheme::PageGroups(int delta) {
    groupPage_ = std::max(0, groupPage_ + delta);
    const size_t first = static_cast<size_t>(groupPage_ * groupsPerPage_);
    if (first < dialog_.groups_.size())
        group_ = dialog_.groups_[first].value;
    screenId_ = kNoSelection;
    subGroupPage_ = 0;
}

void OpenDialog::OpenScheme::PageSubGroups(int delta) {
    subGroupPage_ = std::max(0, subGroupPage_ + delta);
    const size_t first = static_cast<size_t>(subGroupPage_ * subGroupsPerPage_);
    // The selection has to move with the page: DisplaySubGroups turns to the page of the chosen
    // screen and would otherwise go straight back.
    if (first < dialog_.subGroups_.size())
        SelectScreen(dialog_.subGroups_[first].screenId, dialog_.subGroups_[first].version);
}

void OpenDialog::OpenScheme::PageItems(int delta) {
    itemPage_ = std::max(0, itemPage_ + delta);
}

// Turns the button into an index: the fourth button on page 2 with 10 per page is 3 + 20 = 23. A
// new group starts with no screen chosen and both lower columns on their first page.
void OpenDialog::OpenScheme::OnGroupClicked(int32_t id) {
    const size_t index =
        static_cast<size_t>(id - OpenDialogLayout::kFirstGroup + groupPage_ * groupsPerPage_);
    if (index < dialog_.groups_.size())
        group_ = dialog_.groups_[index].value;
    screenId_ = kNoSelection;
    subGroupPage_ = 0;
    itemPage_ = 0;
}

void OpenDialog::OpenScheme::OnSubGroupClicked(int32_t id) {
    const size_t index =
        static_cast<size_t>(id - OpenDialogLayout::kFirstScreen + subGroupPage_ * subGroupsPerPage_);
    if (index >= dialog_.subGroups_.size())
        return;
    const SubGroupInfo& screen = dialog_.subGroups_[index];
    // Pressing the chosen screen again keeps the current item page.
    if (screen.screenId == screenId_ && screen.version == version_)
        return;
    SelectScreen(screen.screenId, screen.version);
    dialog_.UpdateCreateAs(screenId_, version_);
    itemPage_ = 0;
}

// Previews, deletes or activates the image behind the button. Returns true after a deletion or a
// successful activation, and false when nothing was opened.
bool OpenDialog::OpenScheme::OnItemClicked(int32_t id) {
    const size_t index = static_cast<size_t>(id - OpenDialogLayout::kFirstItem + itemPage_ * itemsPerPage_);
    if (index >= dialog_.items_.size())
        return false;
    ItemInfo& item = dialog_.items_[index];
    ActiveRows active(dialog_.services_.GetActiveImages());
    // The active list may have changed since the items were built, so the row is checked before it
    // is read.
    if (item.row < 0 || item.row >= active.Rows())
        return false;
    const GuidString image = active.Guid(item.row);
    OpenImageServices& services = dialog_.services_;
    // Preview comes before the delete key, so a click with preview switched on deletes nothing.
    if (dialog_.preview_) {
        int32_t screenId = screenId_;
        int32_t version = version_;
        // The server scheme has no chosen screen, so the id and version come from the image's own
        // row.
        if (screenId == kNoSelection || version == kNoSelection) {
            screenId = active.ScreenId(item.row);
            version = active.Version(item.row);
        }
        dialog_.ShowPreviewOf(screenId, version, image);
        if (BaseField* toggle = dialog_.Field(OpenDialogLayout::kPreview))
            toggle->SetIntValue(0);
        return false;
    }
    if (platform::IsKeyDown(platform::VK_DELETE)) {
        services.DeleteImage(image);
        return true;
    }
    if (!services.ActivateImageByGuid(image)) {
        dialog_.ShowMessage(kCanNotOpen, kOpenFailed);
        return false;
    }
    // Marked at once, so that the next display shows the image as open without waiting for a
    // rebuild.
    item.openHere = true;
    return true;
}

void OpenDialog::OpenScheme::CreateNewImage() {
    // Without a chosen screen nothing is created and no message appears.
    if (screenId_ >= 0 && !dialog_.services_.OpenStockImage(screenId_, version_, dialog_.createAs_))
        dialog_.ShowMessage(kCanNotOpen, kOpenFailed);
    // The chosen visibility holds for one creation and then returns to 0.
    dialog_.createAs_ = 0;
}

void OpenDialog::OpenScheme::LoadSettings(const std::string& section) {
    // Creates a missing entry with 0. A stored 0 leaves the member at its present value.
    const auto apply = [&](const char* entry, auto& member) {
        if (const int value = ReadCreating(section, entry, 0); value != 0)
            member = value;
    };
    apply("Group", group_);
    apply("SubGroup", screenId_);
    apply("SubGroupVersion", version_);
    // Called just to create the entry; the value is not used.
    ReadCreating(section, "SubGroup Sort", 0);
    apply("Item Sort", itemSort_);
    apply("Group Page", groupPage_);
    apply("SubGroup Page", subGroupPage_);
    apply("Item Page", itemPage_);
    // A negative page would give ShowColumn a negative start and wrong indexes.
    groupPage_ = std::max(0, groupPage_);
    subGroupPage_ = std::max(0, subGroupPage_);
    itemPage_ = std::max(0, itemPage_);
}

// The entry names must be the same as in LoadSettings.
void OpenDialog::OpenScheme::SaveSettings(const std::string& section) {
    WriteProfileInt(section, "Group", group_);
    WriteProfileInt(section, "SubGroup", screenId_);
    WriteProfileInt(section, "SubGroupVersion", version_);
    ReadCreating(section, "SubGroup Sort", 0);
    WriteProfileInt(section, "Item Sort", itemSort_);
    WriteProfileInt(section, "Group Page", groupPage_);
    WriteProfileInt(section, "SubGroup Page", subGroupPage_);
    WriteProfileInt(section, "Item Page", itemPage_);
}

// --- the three schemes ---------------------------------------------------------------------------

void OpenDialog::OpenSchemeCategory::BuildGroups() {
    // The groups come from the category field, which FilterCategories has already cut down, so
    // RefreshAll filters before it builds.
    auto& groups = dialog_.groups_;
    groups.clear();
    if (ListField* field = dialog_.List(OpenDialogLayout::kCategories))
        if (const StringMapping* rows = field->GetStringMapping())
            for (int row = 0; row < rows->GetRowCount(); ++row) {
                const std::string* name = rows->GetShortName(row);
                const std::string text = name ? *name : std::string();
                groups.push_back({rows->GetValue(row), 0, {}, text, text});
            }
    SelectAfterBuild();
}

// A category takes the screens that share a bit with group_. The preferred group follows the
// user's own list.
void OpenDialog::OpenSchemeCategory::BuildSubGroups() {
    dialog_.subGroups_.clear();
    if (group_ == kPreferredGroup) {
        StockRows stock(dialog_.services_.GetStockImages());
        const auto& preferred = dialog_.preferred_;
        for (size_t i = 0; i < preferred.size(); ++i) {
            const int row = stock.Find(preferred[i].screenId, preferred[i].version);
            // A preferred screen that is not in the stock list is skipped but stays in preferred_.
            // The first member here is the position in that list, whereas AddStockScreens puts the
            // stock row there.
            if (row >= 0)
                dialog_.subGroups_.push_back({static_cast<int32_t>(i), preferred[i].screenId, preferred[i].version, 0,
                                              stock.Name(row), {}});
        }
    } else {
        StockRows stock(dialog_.services_.GetStockImages());
        AddStockScreens([&](int row) { return (stock.Category(row) & group_) != 0; });
    }
    CountInstances();
}

void OpenDialog::OpenSchemeImageName::BuildGroups() {
    auto& groups = dialog_.groups_;
    groups.clear();
    StockRows stock(dialog_.services_.GetStockImages());
    // One counter for each possible first byte. The cast to unsigned char keeps bytes above 127
    // from becoming negative indexes.
    std::array<int32_t, 256> counts{};
    for (int row = 0; row < stock.Rows(); ++row) {
        const std::string name = stock.Name(row);
        if (!name.empty())
            ++counts[static_cast<unsigned char>(name.front())];
    }
    // Walking the bytes upwards gives groups that are already in order, so no sort is needed.
    // Three names starting with "A" give the group "A [3]", with the byte itself as its value; "a"
    // is a group of its own.
    for (int byte = 1; byte < 256; ++byte)
        if (counts[static_cast<size_t>(byte)] > 0) {
            const std::string text(1, static_cast<char>(byte));
            const int32_t count = counts[static_cast<size_t>(byte)];
            groups.push_back({byte, count, {}, text, CountedCaption(text, count)});
        }
    SelectAfterBuild();
}

void OpenDialog::OpenSchemeImageName::BuildSubGroups() {
    dialog_.subGroups_.clear();
    StockRows stock(dialog_.services_.GetStockImages());
    AddStockScreens([&](int row) {
        const std::string name = stock.Name(row);
        // The same cast as in BuildGroups, so that the byte compares equal to the group's value.
        return !name.empty() && static_cast<unsigned char>(name.front()) == group_;
    });
    CountInstances();
}

void OpenDialog::OpenSchemeServer::BuildGroups() {
    auto& groups = dialog_.groups_;
    groups.clear();
    StockRows stock(dialog_.services_.GetStockImages());
    // BuildItems accepts only images whose screen is in the stock list, so without stock rows
    // there is no point in showing servers.
    if (stock.Rows() != 0) {
        ActiveRows active(dialog_.services_.GetActiveImages());
        for (int row = 0; row < active.Rows(); ++row) {
            const std::string& host = active.Host(row);
            // Rows with the same host share one group and raise its count. The abbreviation is
            // taken from the first such row.
            auto found = std::find_if(groups.begin(), groups.end(), [&](const GroupInfo& g) { return g.text == host; });
            if (found == groups.end())
                groups.push_back({0, 1, active.Abbreviation(row), host, {}});
            else
                ++found->count;
        }
        dialog_.SortGroups();
        // The value is the position after sorting, which BuildItems uses as an index, so the
        // numbering must come after SortGroups.
        for (size_t i = 0; i < groups.size(); ++i) {
            groups[i].value = static_cast<int32_t>(i);
            groups[i].caption = CountedCaption(groups[i].text, groups[i].count);
        }
    }
    SelectAfterBuild();
}

void OpenDialog::OpenSchemeServer::BuildSubGroups() {
    dialog_.subGroups_.clear();
    // Servers lead straight to their images, so the middle column stays empty. OnItemClicked sees
    // the missing screen and takes it from the row.
    screenId_ = kNoSelection;
}

void OpenDialog::OpenSchemeServer::BuildItems() {
    auto& items = dialog_.items_;
    items.clear();
    const auto& groups = dialog_.groups_;
    // group_ is used as an index below, so a value outside the groups becomes the first group, or
    // no selection when there are none.
    if (group_ < 0 || group_ >= static_cast<int32_t>(groups.size()))
        group_ = groups.empty() ? kNoSelection : 0;
    if (group_ != kNoSelection) {
        const std::string& abbreviation = groups[static_cast<size_t>(group_)].abbreviation;
        ActiveRows active(dialog_.services_.GetActiveImages());
        StockRows stock(dialog_.services_.GetStockImages());
        // Images are matched by the group's abbreviation. Those whose screen and version are
        // missing from the stock list are left out.
        for (int row = 0; row < active.Rows(); ++row)
            if (active.Abbreviation(row) == abbreviation && stock.Find(active.ScreenId(row), active.Version(row)) >= 0)
                items.push_back(MakeItem(row, true));
    }
    // No screen is chosen in this scheme, so there is nothing to create or to mark as preferred.
    for (int32_t id : {OpenDialogLayout::kCreateNew, OpenDialogLayout::kPreferred})
        if (BaseField* button = dialog_.Field(id))
            button->SetEnabled(false);
    if (itemSort_ != 0)
        dialog_.SortItems(itemSort_);
}

} // namespace TheTovrik
