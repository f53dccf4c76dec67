/*
 * Ties an integer value to the rows of a string mapping held in a shared cell. Changes of items,
 * of id and of owning list are passed on to the list's registry, so that the field and the
 * registry keep pointing at the same cell. FormatText turns the value into text, as one row's
 * name, as joined names or as a count, while the selected row is only a cache that is found again
 * from the value when it is -1. Click hands the list text and the value to an editor widget.
 */
#include "fields/ListField.h"

#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"

#include <vector>

namespace TheTovrik {

namespace {

// Indexed by the format less kFirstJoinFormat: format 11 joins with a comma, 14 with a hyphen.
constexpr char kJoinSeparators[] = {',', '.', '/', '-'};

} // namespace

ListField::ListField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetType(FT_LIST);
    SetBlankable(false);
    SetHeight(kListFieldHeight);
    SetList(new StringMapping());
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

// The copy gets a cell of its own, so later edits of its items do not reach the original. The
// cached row stays right because the rows are copied in their order.
ListField::ListField(const ListField& other) : ValueField(other), selectedRow_(other.selectedRow_) {
    if (StringMapping* items = other.GetStringMapping())
        items_ = MakeStringMappingCell(std::make_unique<StringMapping>(*items));
}

std::unique_ptr<BaseField> ListField::Clone() const {
    return std::unique_ptr<BaseField>(new ListField(*this));
}

StringMapping* ListField::GetStringMapping() const {
    return items_ ? items_->Get() : nullptr;
}

// The field and the registry account for two references. A copy a caller keeps from
// GetStringMappingRef counts as well.
bool ListField::IsListShared() const {
    return items_.use_count() > 2;
}

bool ListField::SetList(StringMapping* mapping) {
    return SetListRef(MakeStringMappingCell(std::unique_ptr<StringMapping>(mapping)));
}

bool ListField::SetListRef(StringMappingRef items) {
    // The comparison has to come before the move, which replaces the cell it compares with.
    const bool changed = !HoldsSameItems(items);
    items_ = std::move(items);
    if (FieldList* list = GetFieldList())
        list->GetStringMappings().SetAt(GetId(), items_);
    StartBlinking();
    FormatText();
    Invalidate();
    return MarkChange(F_LISTDATA, changed);
}

bool ListField::SetListById(int number, bool global) {
    // Without a global lookup or a list this stays null, and the field ends up with no items and
    // an empty text.
    StringMappingRef found;
    if (global)
        StringMappingRegistry::Global().LookupRef(number, &found);
    else if (FieldList* list = GetFieldList())
        list->GetStringMappings().LookupRef(number, &found);
    return SetListRef(found);
}

void ListField::GetListText(std::string& text) const {
    text.clear();
    if (StringMapping* items = GetStringMapping())
        items->GetText(text);
}

bool ListField::SetListText(const char* text) {
    const std::string newText = text ? text : "";
    std::string oldText;
    // Holding the old cell keeps it alive and gives both RebindSharedLists and the last comparison
    // something to compare with after items_ has been replaced.
    const StringMappingRef old = items_;
    if (GetStringMapping()) {
        GetListText(oldText);
        if (oldText == newText)
            return false;
    }
    bool changed = true;
    if (FieldList* list = GetFieldList()) {
        changed = list->GetStringMappings().SetFromText(GetId(), newText.c_str());
        if (changed) {
            StringMappingRef replacement;
            list->GetStringMappings().LookupRef(GetId(), &replacement);
            items_ = replacement;
            if (newText.empty() || newText[0] != StringMappingRegistry::kFieldReference)
                RebindSharedLists(old, items_);
            FormatText();
            Invalidate();
        }
    } else {
        if (!items_)
            items_ = MakeStringMappingCell();
        if (items_->IsEmpty())
            items_->Set(std::make_unique<StringMapping>());
        // With no list there is no registry to go through, so the mapping is changed in place and
        // every holder of the cell sees the new items.
        items_->Get()->SetText(newText.c_str(), -1);
        FormatText();
    }
    if (changed) {
        std::string current;
        GetListText(current);
        // Setting the text may lead back to the same content. It counts as no change only when
        // both the text and the cell are the old ones.
        if (current == oldText && HoldsSameItems(old))
            changed = false;
    }
    // The cached row was found among the old items and may name another row now, or none.
    selectedRow_ = -1;
    MarkChange(F_LISTDATA, changed);
    if (changed)
        StartBlinking();
    return changed;
}

void ListField::RebindSharedLists(const StringMappingRef& old, const StringMappingRef& replacement) {
    FieldList* list = GetFieldList();
    // A null old cell would match every list field without items, so nothing is rebound then.
    if (!list || !old)
        return;
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        auto* other = dynamic_cast<ListField*>(list->GetFieldAt(i));
        if (!other || other == this || !other->HoldsSameItems(old))
            continue;
        other->SetListRef(replacement);
        other->FormatText();
        other->Invalidate();
    }
}

// The first row with the value wins when several carry it. A value without a row leaves the cache
// at -1, and the next call searches again.
int ListField::GetSelectedIndex() const {
    const StringMapping* items = GetStringMapping();
    if (selectedRow_ == -1 && items) {
        const int32_t value = GetIntValue();
        for (int row = 0; row < items->GetRowCount(); ++row)
            if (items->GetValue(row) == value) {
                selectedRow_ = row;
                break;
            }
    }
    return selectedRow_;
}

bool ListField::SelectIndex(int row) {
    const StringMapping* items = GetStringMapping();
    const int32_t value = items ? items->GetValue(row) : -1;
    // A row whose value is -1 cannot be selected, as the same number stands here for having no
    // items.
    if (value == -1)
        return false;
    return ListField::SetIntValue(value);
}

bool ListField::SetIntValue(int32_t value) {
    // The text is formatted while the value is set: the row must be found again by then.
    if (value != GetIntValue())
        selectedRow_ = -1;
    return ValueField::SetIntValue(value);
}

bool ListField::SetDefaultString(const char* text) {
    return StoreDefaultString(defaultString_, text, F_DEFAULTSTRING);
}

bool ListField::SetId(int32_t id) {
    const int32_t old = GetId();
    if (!BaseField::SetId(id))
        return false;
    if (FieldList* list = GetFieldList()) {
        // The cell is entered under the new id before the old entry goes. With an unchanged id the
        // removal would undo the entry just made.
        list->GetStringMappings().SetAt(id, items_);
        if (old != id)
            list->GetStringMappings().Remove(old);
    }
    return true;
}

bool ListField::SetFieldList(FieldOwner* list, int index) {
    // The previous list has to be read first, since the base call replaces it and its registry
    // still holds an entry under this id.
    FieldList* previous = GetFieldList();
    if (!BaseField::SetFieldList(list, index))
        return false;
    if (previous && previous != GetFieldList())
        previous->GetStringMappings().Remove(GetId());
    if (FieldList* now = GetFieldList()) {
        StringMappingRef registered;
        // Items already registered in the new list under this id take precedence over the field's
        // own, which are entered only when there are none.
        if (now->GetStringMappings().LookupRef(GetId(), &registered))
            SetListRef(registered);
        else
            now->GetStringMappings().SetAt(GetId(), items_);
    }
    return true;
}

bool ListField::HasNoItems() const {
    StringMapping* items = GetStringMapping();
    if (!items || items->GetRowCount() == 0)
        return true;
    std::string text;
    GetListText(text);
    return text.empty() || text == kEmptyListText;
}

std::vector<std::string> ListField::SelectedNames() const {
    std::vector<std::string> names;
    const StringMapping* items = GetStringMapping();
    if (!items)
        return names;
    const auto value = static_cast<uint32_t>(GetIntValue());
    // Looks for a row whose value is exactly this one bit; rows with several bits are not found.
    // The value 0x80000005 yields the names for bits 31, 0 and 2, in that order, provided each has
    // a row.
    auto add = [&](int bit) {
        const uint32_t mask = uint32_t{1} << bit;
        const int row = items->FindRowByValue(static_cast<int32_t>(mask));
        if (row >= 0 && (value & mask) != 0) {
            const std::string* name = items->GetShortName(row);
            names.push_back(name ? *name : std::string());
        }
    };
    add(31);
    for (int bit = 0; bit < 31; ++bit)
        add(bit);
    return names;
}

std::string ListField::JoinSelectedNames(char separator) const {
    std::string text;
    for (const std::string& name : SelectedNames()) {
        text += name;
        text += separator;
    }
    // Each name is followed by a separator, so the last one is dropped: "A,B," becomes "A,B".
    if (!text.empty())
        text.pop_back();
    return text;
}

void ListField::FormatText() {
    const StringMapping* items = GetStringMapping();
    const int32_t format = GetFormat();
    if (!items) {
        SetDisplayText("");
    } else if (format >= kFirstJoinFormat && format < kCountFormat) {
        SetDisplayText(JoinSelectedNames(kJoinSeparators[format - kFirstJoinFormat]));
    } else if (format == kCountFormat) {
        SetDisplayText(std::to_string(SelectedNames().size()));
    } else if (HasNoItems()) {
        SetDisplayText("");
    } else {
        // Format 10 comes here too, although its click opens the multi-selection editor: a value
        // with several bits shows a name only if one row has exactly that value, else the default
        // string.
        const int row = items->FindRowByValue(GetIntValue());
        const std::string* name = row >= 0 ? items->GetShortName(row) : nullptr;
        SetDisplayText(name ? *name : defaultString_);
    }
}

void ListField::Click() {
    // A field without items opens no editor, and neither does one without a factory or whose
    // factory returns null.
    if (HasNoItems())
        return;
    WidgetFactory* factory = GetWidgetFactory();
    ValueWidget* editor =
        factory ? factory->CreateListWidget(*this, GetFormat() >= kMultiSelectFormat) : nullptr;
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    std::string text;
    GetListText(text);
    editor->SetList(text.c_str(), GetIntValue());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
}

void ListField::AcceptWidgetValue(platform::Window* widget) {
    AcceptIntegerEditorValue(*this, widget);
}

} // namespace TheTovrik
