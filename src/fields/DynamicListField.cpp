/*
 * Shows the short name that a shared list gives to the field's integer value. A process-wide
 * registry holds one entry per list data id, made of the list, the fields showing it and the
 * notification that watches it. Naming an id joins the field to its entry, or creates the entry
 * and asks the provider for the rows. A later change of the rows goes from the notification
 * through the registry to the joined fields, which format and repaint themselves. The registry
 * holds plain field pointers, so a field has to leave it before it is destroyed.
 */
#include "fields/DynamicListField.h"

#include "fields/FieldTypeCodes.h"
#include "fields/ListField.h"
#include "fields/RequestListNotify.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/ListUpdateNotification.h"
#include "lists/StringMapping.h"

#include <algorithm>
#include <map>
#include <vector>

namespace TheTovrik {

namespace {

// The shared list of one id; its list id is the id the server knows it by.
class DynamicList : public StringMapping {
public:
    explicit DynamicList(int32_t listDataId) { SetListId(listDataId); }
};

// Every change of a shared list re-formats the fields of its id.
class DynamicListUpdateNotification : public ListUpdateNotification {
public:
    explicit DynamicListUpdateNotification(int32_t listDataId) : listDataId_(listDataId) {}

    // Nothing is refreshed when an update begins or before rows are deleted, since the rows are
    // not yet in their new state; the calls that follow do the refresh.
    void OnBeginUpdate() override {}
    void OnEndUpdate() override { Refresh(); }
    void OnListCleared() override { Refresh(); }
    void OnListReloaded() override { Refresh(); }
    void OnRowsInserted(int, int) override { Refresh(); }
    void OnRowInserted(int) override { Refresh(); }
    void OnRowsDeleting(int, int) override {}
    void OnRowsDeleted(int, int) override { Refresh(); }
    void OnIntCellChanged(int, int) override { Refresh(); }
    void OnDoubleCellChanged(int, int) override { Refresh(); }
    void OnStringCellChanged(int, int) override { Refresh(); }

private:
    void Refresh() const { DynamicListField::RefreshList(listDataId_); }

    // Held as an id and not as a pointer to the entry, so a call that comes after the entry has
    // left the registry finds nothing and has no effect.
    int32_t listDataId_;
};

struct DynamicListEntry {
    explicit DynamicListEntry(int32_t listDataId)
        : list(std::make_unique<DynamicList>(listDataId)),
          notification(std::make_unique<DynamicListUpdateNotification>(listDataId)) {
        list->Subscribe(notification.get());
    }

    std::unique_ptr<DynamicList> list;
    std::vector<DynamicListField*> fields;
    std::unique_ptr<DynamicListUpdateNotification> notification;
};

using DynamicListRegistry = std::map<int32_t, std::unique_ptr<DynamicListEntry>>;

DynamicListRegistry& Registry() {
    static DynamicListRegistry registry;
    return registry;
}

DynamicListEntry* FindEntry(int32_t listDataId) {
    const auto found = Registry().find(listDataId);
    return found == Registry().end() ? nullptr : found->second.get();
}

// Only the field leaves. An entry without fields keeps its list, so a field naming the id later
// shares it without a new request.
void Unregister(DynamicListField* field, int32_t listDataId) {
    if (DynamicListEntry* entry = FindEntry(listDataId))
        std::erase(entry->fields, field);
}

} // namespace

DynamicListField::DynamicListField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetType(FT_DYNAMICLIST);
    SetBlankable(false);
    SetHeight(kValueFieldHeight);
    GetChangeFlags().Clear();
}

DynamicListField::DynamicListField(const DynamicListField& other)
    : ValueField(other), listDataId_(other.listDataId_) {}

DynamicListField::~DynamicListField() {
    Unregister(this, listDataId_);
}

std::unique_ptr<BaseField> DynamicListField::Clone() const {
    return std::unique_ptr<BaseField>(new DynamicListField(*this));
}

StringMapping* DynamicListField::GetDynamicList() const {
    DynamicListEntry* entry = FindEntry(listDataId_);
    return entry ? entry->list.get() : nullptr;
}

bool DynamicListField::SetListDataId(int32_t id) {
    const bool changed = id != listDataId_;
    if (changed) {
        // The old entry has to be left while listDataId_ still names it; after the assignment the
        // field could no longer find it.
        Unregister(this, listDataId_);
        listDataId_ = id;
        if (DynamicListEntry* entry = FindEntry(id)) {
            if (std::find(entry->fields.begin(), entry->fields.end(), this) == entry->fields.end())
                entry->fields.push_back(this);
        } else {
            auto made = std::make_unique<DynamicListEntry>(id);
            made->fields.push_back(this);
            // Taken before the entry is moved into the map. It stays valid afterwards, because the
            // move passes on ownership and leaves the entry where it is in memory.
            DynamicList* shared = made->list.get();
            // The entry is registered before the request, so that rows supplied during the
            // RequestList call already reach this field through the notification.
            Registry().emplace(id, std::move(made));
            if (RequestListNotify* provider = RequestListNotify::GetListProvider())
                provider->RequestList(shared, shared);
        }
        FormatText();
        Invalidate();
    }
    MarkChange(F_LISTDATAID, changed);
    ClearState();
    return changed;
}

bool DynamicListField::SetDefaultString(const char* text) {
    return StoreDefaultString(defaultString_, text, F_DEFAULTSTRING);
}

bool DynamicListField::SelectIndex(int row) {
    const StringMapping* list = GetDynamicList();
    // The value -1 stands for no choice: without a list, or for a row whose value is -1, the field
    // keeps its value and the result is false.
    const int32_t value = list ? list->GetValue(row) : -1;
    return value != -1 && ValueField::SetIntValue(value);
}

void DynamicListField::FormatText() {
    StringMapping* list = GetDynamicList();
    std::string text;
    if (list)
        list->GetText(text);
    // A list that is absent, has no rows or holds the empty-list text shows nothing, not even the
    // default string. The default is for a filled list that lacks the value: with rows for 1 and 2
    // and a value of 5, no row is found, name stays null and defaultString_ is shown.
    if (!list || list->GetRowCount() == 0 || text == ListField::kEmptyListText) {
        SetDisplayText({});
        return;
    }
    const int row = list->FindRowByValue(GetIntValue());
    const std::string* name = row >= 0 ? list->GetShortName(row) : nullptr;
    SetDisplayText(name ? *name : defaultString_);
}

void DynamicListField::Click() {
    StringMapping* list = GetDynamicList();
    WidgetFactory* factory = GetWidgetFactory();
    // Without a list, a factory or an editor the click does nothing. Otherwise the editor receives
    // the whole list as text along with the current integer value.
    ValueWidget* editor = list && factory ? factory->CreateListWidget(*this, false) : nullptr;
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    std::string text;
    list->GetText(text);
    editor->SetList(text.c_str(), GetIntValue());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
}

void DynamicListField::AcceptWidgetValue(platform::Window* widget) {
    AcceptIntegerEditorValue(*this, widget);
}

void DynamicListField::SetListProvider(RequestListNotify* provider) {
    RequestListNotify::SetListProvider(provider);
}

void DynamicListField::ClearRegistry() {
    DynamicListRegistry& registry = Registry();
    while (!registry.empty()) {
        // The entry is taken out of the map before it is destroyed, so whatever runs during the
        // destruction finds no entry under its id.
        std::unique_ptr<DynamicListEntry> entry = std::move(registry.begin()->second);
        registry.erase(registry.begin());
        // The list goes first, while its subscriber still exists; the default order, the reverse
        // of the declarations, would destroy the notification before the list.
        entry->list.reset();
        entry->notification.reset();
    }
}

void DynamicListField::RefreshList(int32_t listDataId) {
    DynamicListEntry* entry = FindEntry(listDataId);
    if (!entry)
        return;
    // A repaint may not change the registry, but a copy keeps the walk safe if it does.
    const std::vector<DynamicListField*> fields = entry->fields;
    for (DynamicListField* field : fields) {
        field->FormatText();
        field->Invalidate();
    }
}

} // namespace TheTovrik
