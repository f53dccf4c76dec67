/*
 * Runs a docked property sheet that follows the designer's active view. Choosing a property row
 * leads through OnPropertyItemChanged to one of three editors, whose results come back through
 * ApplyEdit or ApplyChoice; they go on to the view, except a typed id, which ApplyEditedValue
 * handles itself. The field list mirrors the designer selection in both directions, and
 * synchronising_ marks the updates the bar makes itself. Both lists can be sorted, so item data,
 * not position, ties an item to its row or field id. The active view and document are looked up at
 * the time of use and may be null.
 */
#include "views/PropertiesDialogBar.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"
#include "platform/gui/FrameWnd.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace TheTovrik {

using platform::RECT;
using platform::SIZE;
using platform::UINT;

namespace {

std::string Upper(std::string text) {
    // toupper is undefined for negative values, so a char goes through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A decimal integer after optional blanks; false when the text does not start with one.
bool ParseDecimal(const std::string& text, int& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    // Only the start has to be a number, so "12abc" gives 12. On failure from_chars leaves value
    // as it was.
    return std::from_chars(begin, end, value).ec == std::errc();
}

int ParseNumberOr(const std::string& text, int fallback) {
    int value = fallback;
    return ParseDecimal(text, value) ? value : fallback;
}

struct ColumnSpec {
    const char* heading;
    int width;
};
constexpr ColumnSpec kPropertyColumns[] = {{"PropertyName", 120}, {"PropertyValue", 180}};
// The order here fixes the column numbers used elsewhere: FillFieldList writes texts to columns 1
// to 3, and SortFieldList chooses its key by the same numbers.
constexpr ColumnSpec kFieldColumns[] = {{"Field ID", 75}, {"Title/Value", 75}, {"Type", 86}, {"Tab Ord.", 64}};

} // namespace

PropertiesDialogBar::PropertiesDialogBar(platform::FrameWnd& mainFrame)
    : mainFrame_(mainFrame),
      propertyList_(*this, SelectRowListCtrl::Role::Properties),
      fieldList_(*this, SelectRowListCtrl::Role::Fields),
      flagEditor_(*this),
      choiceEditor_(*this),
      textEditor_(*this) {}

PropertiesDialogBar::~PropertiesDialogBar() {
    // Done in the body because the member controls are still alive here; they are destroyed only
    // after it ends.
    DestroyWindow();
}

bool PropertiesDialogBar::CreateBar() {
    if (!DockBar::CreateBar(&mainFrame_, kTitle, kDefaultSize))
        return false;
    const RECT edit{kMargin, kMargin, kDefaultSize.cx - kMargin, kMargin + kEditHeight};
    // Both lists start in the same rectangle; the OnSize call at the end divides the space between
    // them.
    const RECT list{kMargin, edit.bottom + kMargin, kDefaultSize.cx - kMargin, kDefaultSize.cy - kMargin};
    // One line: Enter applies the text instead of breaking it.
    if (!textEditor_.CreateEdit(this, edit, kTextEditorId, platform::ES_AUTOHSCROLL, "") ||
        !choiceEditor_.CreateComboBox(this, edit, kChoiceEditorId, false) ||
        !flagEditor_.CreateComboBox(this, edit, kFlagEditorId, true) ||
        !propertyList_.CreateList(this, list, kPropertyListId, false) ||
        !fieldList_.CreateList(this, list, kFieldListId, true))
        return false;
    // The three editors share one place, so only the text editor stays visible at first.
    choiceEditor_.ShowWindow(false);
    flagEditor_.ShowWindow(false);
    const RECT client = GetClientRect();
    // Lays the controls out for the real client size, since a size message that came before the
    // text editor existed was ignored by OnSize.
    OnSize(platform::SIZE_RESTORED, client.Width(), client.Height());
    return true;
}

void PropertiesDialogBar::InitListColumns() {
    // Columns are appended after those already present, so a second call would add them all again.
    for (const ColumnSpec& column : kPropertyColumns)
        propertyList_.InsertColumn(propertyList_.GetColumnCount(), column.heading, column.width);
    for (const ColumnSpec& column : kFieldColumns)
        fieldList_.InsertColumn(fieldList_.GetColumnCount(), column.heading, column.width);
}

BaseView* PropertiesDialogBar::ActiveView() const {
    platform::FrameWnd* frame = mainFrame_.GetActiveFrame();
    // The active view may be of another kind; the cast then gives null, which callers treat like
    // having no view.
    return frame ? dynamic_cast<BaseView*>(frame->GetActiveView()) : nullptr;
}

BaseDoc* PropertiesDialogBar::ActiveDocument() const {
    BaseView* view = ActiveView();
    return view ? view->GetBaseDoc() : nullptr;
}

int PropertiesDialogBar::SelectionCount() const {
    BaseDoc* document = ActiveDocument();
    FieldSelection* selection = document ? document->GetSelection() : nullptr;
    // Callers use this only to tell several fields from one or none, so a missing document can
    // count as 0.
    return selection ? selection->GetCount() : 0;
}

int PropertiesDialogBar::ItemOfRow(int row) const {
    for (int item = 0; item < propertyList_.GetItemCount(); ++item) {
        // Sorting moves items about, but the item data keeps the row number that AddRow stored.
        if (propertyList_.GetItemData(item) == row)
            return item;
    }
    return -1;
}

// ---- Property rows ----

void PropertiesDialogBar::DeleteAllRows() {
    propertyList_.DeleteAllItems();
}

void PropertiesDialogBar::AddRow(int index, const std::string& name, const std::string& value) {
    // A new row is inserted at its index without regard to the sort column, so the earlier order
    // no longer holds until SortRows runs.
    rowsSorted_ = false;
    const int item = propertyList_.InsertItem(index, name, index);
    propertyList_.SetItemText(item, 1, value);
    // Refilling the list loses its selection, so the property chosen last is found again by name.
    // The value is set before the item is selected because OnPropertyItemChanged reads it from the
    // list.
    if (name == currentName_) {
        propertyList_.SetFocusedItem(item);
        propertyList_.SetItemSelected(item, true);
    }
}

void PropertiesDialogBar::SortRows() {
    BaseView* view = ActiveView();
    const int column = propertySortColumn_;
    auto isIdRow = [&](int item) {
        // The row for which the view has no property name is the id row. Without a view no row
        // counts as one and the order is by text alone.
        return view && view->GetPropertyName(static_cast<int>(propertyList_.GetItemData(item))).empty();
    };
    propertyList_.SortItems([&](int a, int b) {
        const bool idA = isIdRow(a);
        const bool idB = isIdRow(b);
        // The id row stays on top whichever column is sorted. When both sides are id rows the
        // result is false, as a strict ordering requires for equal items.
        if (idA || idB)
            return idA && !idB;
        // Values compare as text without regard to case, so "10" comes before "9".
        return Upper(propertyList_.GetItemText(a, column)) < Upper(propertyList_.GetItemText(b, column));
    });
    rowsSorted_ = true;
    if (const int selected = propertyList_.GetFirstSelectedItem(); selected >= 0)
        propertyList_.EnsureVisible(selected);
}

void PropertiesDialogBar::OnPropertyColumnClick(int column) {
    propertySortColumn_ = column;
    SortRows();
}

void PropertiesDialogBar::OnPropertyItemChanged() {
    BaseView* view = ActiveView();
    if (!view || !view->GetBaseDoc())
        return;
    const int item = propertyList_.GetFirstSelectedItem();
    if (item < 0) {
        // With nothing selected the box is emptied and tied to row -1, which matches no property
        // row.
        ShowEditBox("", -1);
        return;
    }
    currentName_ = propertyList_.GetItemText(item, 0);
    const int row = static_cast<int>(propertyList_.GetItemData(item));
    // The id row is numbered one past the view's own rows: with 12 properties they are rows 0 to
    // 11 and the id is row 12. The view chooses the editor for its own rows; the id row is dealt
    // with below.
    if (row != view->GetPropertyRowCount()) {
        view->EditPropertyRow(row);
        return;
    }
    // An id belongs to one field, and ApplyEditedValue would give it only to the first selected
    // one, so several selected fields get the notice instead of the edit box.
    if (SelectionCount() > 1 || view->IsPropertyLocked(-1))
        ShowCannotEdit();
    else
        ShowEditBox(propertyList_.GetItemText(item, 1), row);
}

// ---- Editors ----

void PropertiesDialogBar::ShowOnly(platform::Window& editor) {
    for (platform::Window* each : {static_cast<platform::Window*>(&textEditor_),
                                   static_cast<platform::Window*>(&choiceEditor_),
                                   static_cast<platform::Window*>(&flagEditor_)}) {
        // The others are hidden before the chosen one appears, because all three occupy the same
        // rectangle.
        if (each != &editor)
            each->ShowWindow(false);
    }
    editor.ShowWindow(true);
}

void PropertiesDialogBar::ShowEditBox(const std::string& text, int row) {
    currentValue_ = text;
    // The row first: a pending edit belongs to the old row and must not be overwritten.
    textEditor_.SetRow(row);
    textEditor_.SetLocked(false);
    // The control records this text as already known, so a change notification for it does not
    // count as typing.
    textEditor_.SetText(text);
    ShowOnly(textEditor_);
}

void PropertiesDialogBar::ShowCannotEdit() {
    textEditor_.SetText(kCannotEditText);
    // A locked editor drops its text in ApplyPending, which keeps the notice from being applied as
    // a property value.
    textEditor_.SetLocked(true);
    ShowOnly(textEditor_);
}

void PropertiesDialogBar::ShowChoiceCombo(const StringMapping* choices, const std::string& text) {
    choiceEditor_.ResetContent();
    // Null choices leave the list empty. A mapping row without a short name still gets an item,
    // with an empty text.
    for (int row = 0; choices && row < choices->GetRowCount(); ++row) {
        const std::string* name = choices->GetShortName(row);
        choiceEditor_.AddString(name ? *name : std::string(), row);
    }
    const int found = choiceEditor_.FindStringExact(text);
    // A text that matches no choice falls back to the first item. The fallback is only displayed
    // here; a value is applied when the user picks an item.
    choiceEditor_.SetCurSel(found >= 0 ? found : 0);
    ShowOnly(choiceEditor_);
}

void PropertiesDialogBar::ShowFlagCombo(const StringMapping* choices, const std::string& text, int row,
                                        bool flags) {
    flagEditor_.ResetContent();
    // A typed edit goes to its old row now, because ShowText below replaces the text and clears
    // the modified mark.
    flagEditor_.SetRow(row);
    flagEditor_.SetFlagsMode(flags);
    for (int index = 0; choices && index < choices->GetRowCount(); ++index) {
        const std::string* name = choices->GetShortName(index);
        flagEditor_.AddString(name ? *name : std::string(), index);
    }
    flagEditor_.SetCurSel(flagEditor_.FindStringExact(text));
    // Comes after SetCurSel because the text need not match an item, as with a combination of
    // flags. It also becomes the value Escape goes back to.
    flagEditor_.ShowText(text);
    ShowOnly(flagEditor_);
}

void PropertiesDialogBar::EnableEditors(bool enable) {
    textEditor_.EnableWindow(enable);
    choiceEditor_.EnableWindow(enable);
    flagEditor_.EnableWindow(enable);
}

void PropertiesDialogBar::ApplyPendingEdits() {
    // The choice editor has no part here because it holds no edit back.
    textEditor_.ApplyPending();
    flagEditor_.ApplyPending();
}

void PropertiesDialogBar::RestoreEditText() {
    textEditor_.SetText(currentValue_);
}

void PropertiesDialogBar::ChoiceCombo::OnSelEndOk() {
    const int index = GetCurSel();
    // A negative index means no item is chosen, and nothing is applied.
    if (index >= 0)
        bar_.ApplyChoice(GetLBText(index));
}

void PropertiesDialogBar::ApplyChoice(const std::string& text) {
    BaseView* view = ActiveView();
    BaseDoc* document = view ? view->GetBaseDoc() : nullptr;
    FieldSelection* selection = document ? document->GetSelection() : nullptr;
    const int item = propertyList_.GetFirstSelectedItem();
    if (!selection || item < 0)
        return;
    // Unlike ApplyEdit, which is told its row by the editor, a choice goes to the row selected in
    // the property list at this moment. The flag editor's picks arrive here too.
    view->ApplyPropertyValue(static_cast<int>(propertyList_.GetItemData(item)), text, *selection);
}

void PropertiesDialogBar::ApplyEdit(int row, const std::string& text) {
    BaseDoc* document = ActiveDocument();
    // The row comes from the editor because the list selection may already have moved on when a
    // pending edit is applied.
    if (FieldSelection* selection = document ? document->GetSelection() : nullptr)
        ApplyEditedValue(row, text, *selection);
}

void PropertiesDialogBar::ApplyEditedValue(int row, const std::string& text, FieldSelection& selection) {
    BaseView* view = ActiveView();
    BaseDoc* document = view ? view->GetBaseDoc() : nullptr;
    const int selected = propertyList_.GetFirstSelectedItem();
    if (!document || selected < 0)
        return;
    // Ordinary properties are the view's business. What follows handles only the id row, whose
    // number is the row count itself.
    if (row != view->GetPropertyRowCount()) {
        view->ApplyPropertyValue(row, text, selection);
        currentValue_ = text;
        return;
    }
    int number = 0;
    // Text that does not start with a number leaves the id unchanged.
    if (!ParseDecimal(text, number))
        return;
    if (number < 0) {
        FillFieldList();
        return;
    }
    const int idItem = ItemOfRow(row);
    selection.DropGone();
    if (selection.GetCount() > 0) {
        BaseField* field = selection.GetAt(0);
        // Read before SetId replaces it, since the document is told both the old and the new id.
        const int32_t oldId = field->GetId();
        // 0 names no field; a taken id is refused by the field.
        if (number != 0 && field->SetId(number)) {
            document->OnFieldIdChanged(oldId, number);
            propertyList_.SetItemText(idItem, 1, text);
            currentValue_ = text;
        }
    } else if (FieldList* list = document->GetFieldList()) {
        list->SetListId(number);
        propertyList_.SetItemText(idItem, 1, text);
        currentValue_ = text;
    }
    document->SetModifiedFlag(true);
    // The field list carries field ids as item data. After an id change the old items would look
    // up an id that no longer belongs to the field, so the list is rebuilt.
    FillFieldList();
    propertyList_.SetItemSelected(selected, true);
    propertyList_.SetFocusedItem(selected);
}

// ---- Field list ----

std::string PropertiesDialogBar::ListReference(const BaseField& field) const {
    // The result is appended to the id in the field list; an empty one means there is nothing to
    // show, as for a field that is not a list field.
    const auto* listField = dynamic_cast<const ListField*>(&field);
    if (!listField)
        return {};
    const StringMappingRef items = listField->GetStringMappingRef();
    // The global registry is asked first, so a list registered there is shown by its key even if
    // several fields use it. Key 3 gives the global reference character followed by 3.
    if (const int32_t global = StringMappingRegistry::Global().FindKeyOf(items); global >= 0)
        return std::string(1, StringMappingRegistry::kGlobalReference) + std::to_string(global);
    if (!listField->IsListShared())
        return {};
    int32_t smallest = field.GetId();
    if (FieldList* list = field.GetFieldList()) {
        for (int i = 0; i < list->GetFieldCount(); ++i) {
            const auto* other = dynamic_cast<const ListField*>(list->GetFieldAt(i));
            if (other && other != listField && other->GetStringMappingRef().get() == items.get()) {
                smallest = std::min(smallest, other->GetId());
                break;
            }
        }
    }
    return std::string(1, StringMappingRegistry::kFieldReference) + std::to_string(smallest);
}

void PropertiesDialogBar::FillFieldList() {
    fieldList_.ShowWindow(false);
    {
        // Deleting selected items can report them as deselected. Without the mark
        // OnFieldItemChanged would take that for the user's doing and empty the designer
        // selection.
        synchronising_ = true;
        fieldList_.DeleteAllItems();
        synchronising_ = false;
    }
    BaseDoc* document = ActiveDocument();
    if (FieldList* list = document ? document->GetFieldList() : nullptr) {
        int number = 0;
        // Walks the fields in tab order, not in storage order. The position starts at 0 but is
        // shown from 1, so the third field has number 2 and shows "3".
        for (BaseField* field = list->GetNextInOrder(nullptr, nullptr); field;
             field = list->GetNextInOrder(field, nullptr), ++number) {
            std::string id = std::to_string(field->GetId());
            if (const std::string reference = ListReference(*field); !reference.empty())
                id += " " + reference;
            // The item data is the bare id, so lookups need not take apart a text that may end in
            // a list reference.
            const int item = fieldList_.InsertItem(number, id, field->GetId());
            const std::string& title = field->GetTitle();
            // A field without a title is recognised by its text instead.
            fieldList_.SetItemText(item, 1, title.empty() ? field->GetText() : title);
            const char* type = GetFieldTypeName(field->GetType());
            fieldList_.SetItemText(item, 2, type ? type : "");
            fieldList_.SetItemText(item, 3, std::to_string(number + 1));
        }
    }
    // The new items know nothing of the designer selection yet; this call marks them and then
    // sorts the list.
    SyncFieldListSelection();
    fieldList_.ShowWindow(true);
}

void PropertiesDialogBar::SyncFieldListSelection() {
    BaseDoc* document = ActiveDocument();
    FieldSelection* selection = document ? document->GetSelection() : nullptr;
    FieldList* list = document ? document->GetFieldList() : nullptr;
    // Selecting items here would otherwise come back through OnFieldItemChanged and alter the
    // selection being copied.
    synchronising_ = true;
    for (int item = 0; item < fieldList_.GetItemCount(); ++item) {
        BaseField* field = list ? list->FindField(static_cast<int32_t>(fieldList_.GetItemData(item))) : nullptr;
        const bool selected = field && selection && selection->IndexOf(field) >= 0;
        fieldList_.SetItemSelected(item, selected);
        // With several fields selected, the last one in list order ends up with the focus.
        if (selected)
            fieldList_.SetFocusedItem(item);
    }
    synchronising_ = false;
    SortFieldList();
}

void PropertiesDialogBar::SortFieldList() {
    BaseDoc* document = ActiveDocument();
    FieldList* list = document ? document->GetFieldList() : nullptr;
    if (!list || list->GetFieldCount() <= 1)
        return;
    // Each column fills only the half of the pair it needs and leaves the other equal, so one
    // comparison serves numbers and texts alike.
    auto key = [&](int item) -> std::pair<int, std::string> {
        switch (fieldSortColumn_) {
        case 1:
            return {0, Upper(fieldList_.GetItemText(item, 1))};
        case 2: {
            const BaseField* field = list->FindField(static_cast<int32_t>(fieldList_.GetItemData(item)));
            // Types are ordered by their number, not by the name shown.
            return {field ? field->GetType() : 0, {}};
        }
        case 3:
            // Compared as a number, so position 10 follows 9 instead of 1.
            return {ParseNumberOr(fieldList_.GetItemText(item, 3), 0), {}};
        default:
            // The id comes from the item data because the cell's text may also hold a list
            // reference.
            return {static_cast<int>(fieldList_.GetItemData(item)), {}};
        }
    };
    fieldList_.SortItems([&](int a, int b) { return key(a) < key(b); });
    if (const int selected = fieldList_.GetFirstSelectedItem(); selected >= 0)
        fieldList_.EnsureVisible(selected);
}

void PropertiesDialogBar::OnFieldColumnClick(int column) {
    fieldSortColumn_ = column;
    SortFieldList();
}

void PropertiesDialogBar::OnFieldItemChanged(int item, bool selected) {
    // The change comes from the bar itself, so the designer selection already has the right state
    // or is about to be read.
    if (synchronising_)
        return;
    BaseView* view = ActiveView();
    BaseDoc* document = view ? view->GetBaseDoc() : nullptr;
    FieldSelection* selection = document ? document->GetSelection() : nullptr;
    FieldList* list = document ? document->GetFieldList() : nullptr;
    BaseField* field = list ? list->FindField(static_cast<int32_t>(fieldList_.GetItemData(item))) : nullptr;
    if (!selection || !field)
        return;
    if (selected)
        selection->Add(field);
    else
        selection->Remove(field);
    // The view has to redraw because the selection was changed from outside it.
    view->RepaintSelection();
}

void PropertiesDialogBar::OnFieldListKeyDown(UINT key) {
    BaseView* view = ActiveView();
    BaseDoc* document = view ? view->GetBaseDoc() : nullptr;
    if (!document)
        return;
    if (key == platform::VK_DELETE)
        view->DeleteSelection();
    else if (key == platform::VK_UP || key == platform::VK_DOWN)
        document->BeginLayoutChange();
}

void PropertiesDialogBar::OnFieldListPress(int item) {
    BaseDoc* document = ActiveDocument();
    if (!document || item < 0)
        return;
    // A press can change the selection, and ApplyEditedValue edits whatever is selected when it
    // runs, so the typed text must go out first.
    textEditor_.ApplyPending();
    document->BeginLayoutChange();
}

// ---- Layout ----

SIZE PropertiesDialogBar::CalcFixedLayout(bool stretch, bool horizontal) const {
    // A stretched bar takes the great length along the stretched side and keeps its default size
    // on the other.
    if (stretch)
        return horizontal ? SIZE{kStretchLength, kDefaultSize.cy} : SIZE{kDefaultSize.cx, kStretchLength};
    return SIZE{kDefaultSize.cx, IsFloating() ? kFloatingHeight : kDockedHeight};
}

void PropertiesDialogBar::OnSize(UINT, int cx, int cy) {
    // The bar can be sized before its controls are created; CreateBar lays them out itself once
    // they exist.
    if (textEditor_.GetSafeHwnd() == 0)
        return;
    const RECT edit{kMargin, kMargin, cx - kMargin, kMargin + kEditHeight};
    textEditor_.MoveWindow(edit);
    // The toolkit's lists drop down on their own: the combo boxes take the edit box's place as
    // it is.
    choiceEditor_.MoveWindow(edit);
    flagEditor_.MoveWindow(edit);
    // For a height of 480 the middle is (480 - 4) / 2 = 238. The edit row ends at 28, so the
    // property list spans 32 to 238 and the field list 242 to 476, with a margin of 4 between
    // them.
    const int middle = (cy - kMargin) / 2;
    propertyList_.MoveWindow(RECT{kMargin, edit.bottom + kMargin, cx - kMargin, middle});
    fieldList_.MoveWindow(RECT{kMargin, middle + kMargin, cx - kMargin, cy - kMargin});
}

} // namespace TheTovrik
