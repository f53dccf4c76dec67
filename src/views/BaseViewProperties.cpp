/*
 * Keeps a view's list of property names and values, mirrors it in the properties bar and carries
 * edits back. With fields selected the rows describe those fields; with none they describe the
 * screen, through its root field and the document's property sources. RefreshPropertiesBar does
 * the postponed work its flags ask for and has RebuildPropertyRows refill propertyRows_.
 * EditPropertyRow then picks the editor for a row and ApplyPropertyValue stores the new text. Both
 * take an index into propertyRows_, so a row number means nothing after the next rebuild.
 */
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "platform/Clock.h"
#include "views/BaseDoc.h"
#include "views/BaseFrame.h"
#include "views/BaseView.h"
#include "views/PropertiesDialogBar.h"
#include "views/PropertySource.h"
#include "views/SelectionProperties.h"

#include <string>

namespace TheTovrik {

namespace {

constexpr const char* kTitleProperty = "Title";
// A source entry the screen's own rows leave out.
constexpr const char* kPopupWidgetGroup = "Popup Widget Group";

// Lives as long as the program because SourcesOf hands out references to it.
const std::vector<PropertySource*> kNoSources;

// Turns a missing source list into an empty one, so callers can loop without a null test. The
// result refers to the document's own list, not to a copy.
const std::vector<PropertySource*>& SourcesOf(BaseDoc& document) {
    const std::vector<PropertySource*>* sources = document.GetPropertySources();
    return sources ? *sources : kNoSources;
}

} // namespace

// Climbs from this view through parents, taking the owner where a window has no parent, until a
// BaseFrame turns up. Gives null when the chain ends without one.
BaseFrame* BaseView::GetBaseFrame() const {
    // Image frames float on their own in floating mode: their owner is the main frame.
    for (const platform::Window* window = this; window;
         window = window->GetParent() ? window->GetParent() : window->GetOwner()) {
        if (auto* frame = dynamic_cast<const BaseFrame*>(window))
            return const_cast<BaseFrame*>(frame);
    }
    return nullptr;
}

// Null without a frame, so each caller tests the result before using it.
PropertiesDialogBar* BaseView::GetPropertiesBar() const {
    BaseFrame* frame = GetBaseFrame();
    return frame ? frame->GetPropertiesBar() : nullptr;
}

void BaseView::MarkSelectionInPropertiesBar() {
    if (PropertiesDialogBar* bar = GetPropertiesBar())
        bar->SyncFieldListSelection();
}

void BaseView::EnablePropertyEditors(bool enable) {
    if (PropertiesDialogBar* bar = GetPropertiesBar())
        bar->EnableEditors(enable);
}

// An index outside propertyRows_ gives an empty string. That covers the id row, which
// RebuildPropertyRows puts one past the last property.
std::string BaseView::GetPropertyName(int row) const {
    return row >= 0 && row < GetPropertyRowCount() ? propertyRows_[row].first : std::string();
}

std::string BaseView::GetPropertyValue(int row) const {
    return row >= 0 && row < GetPropertyRowCount() ? propertyRows_[row].second : std::string();
}

// Gives the first exact match, or -1. RebuildPropertyRows relies on the -1 to tell a name it has
// not added yet.
int BaseView::FindPropertyRow(const std::string& name) const {
    for (int row = 0; row < GetPropertyRowCount(); ++row) {
        if (propertyRows_[row].first == name)
            return row;
    }
    return -1;
}

void BaseView::RefreshPropertiesBar() {
    // A delay of 0 means no waiting. With a start tick of 1000 and a delay of 200, a call at tick
    // 1200 still returns and one at 1201 goes on. The early return leaves the flags below set, so
    // a later call does the work.
    if (refreshDelayMs_ != 0) {
        if (platform::GetTickCount() - refreshStartTick_ <= refreshDelayMs_)
            return;
        refreshDelayMs_ = 0;
    }
    if (refitPending_) {
        FitFrameToImage(0);
        refitPending_ = false;
    }
    PropertiesDialogBar* bar = GetPropertiesBar();
    // A rebuild that found nothing to show returns false and leaves the flag set, so the next call
    // tries again.
    if (propertiesDirty_ && RebuildPropertyRows(bar))
        propertiesDirty_ = false;
    if (fieldListDirty_) {
        if (bar)
            bar->FillFieldList();
        fieldListDirty_ = false;
    }
}

// Works without a bar too, since propertyRows_ also serves the name and value getters. Each false
// return comes before propertyRows_ is touched, so the old rows survive a failed rebuild.
bool BaseView::RebuildPropertyRows(PropertiesDialogBar* bar) {
    BaseDoc* document = GetBaseDoc();
    FieldSelection* selection = document ? document->GetSelection() : nullptr;
    if (!selection)
        return false;
    selection->DropGone();
    const std::vector<PropertySource*>& sources = SourcesOf(*document);
    FieldList* list = document->GetFieldList();
    // Taken after DropGone, which may change the count. Past the next check, no selected fields
    // implies a non-null list, and the code below uses the list on that ground.
    const bool fieldsSelected = selection->GetCount() > 0;
    // The screen's own rows come from its root field: without a screen there is nothing to show.
    if (!fieldsSelected && !list)
        return false;

    // Once the rows are rebuilt an edit would name another row, and once the bar's rows are
    // deleted it would be dropped.
    if (bar)
        bar->ApplyPendingEdits();
    propertyRows_.clear();
    // Merges the names of several fields in the order first met: a field with A and B followed by
    // one with B and C gives the rows A, B, C. Values stay empty until the loop that fills the
    // bar.
    auto addOnce = [this](const std::string& name) {
        if (FindPropertyRow(name) < 0)
            propertyRows_.emplace_back(name, std::string());
    };
    if (fieldsSelected) {
        for (int i = 0; i < selection->GetCount(); ++i) {
            BaseField* field = selection->GetAt(i);
            if (!field)
                continue;
            if (BaseFieldPropertyPeer* peer = field->GetPropertyPeer()) {
                for (int index = 0; index < peer->GetPropertyCount(); ++index)
                    addOnce(peer->GetPropertyAt(index)->name);
            }
            for (PropertySource* source : sources) {
                for (int entry = 0; entry < source->GetEntryCount(); ++entry) {
                    if (source->AppliesTo(field->GetId(), entry))
                        addOnce(source->GetEntry(entry).name);
                }
            }
        }
    } else {
        // These rows must come first and none may be skipped, because ApplyPropertyValue passes
        // the row number to this peer as its property index. With 10 peer properties, row 3 is
        // index 3 and the sources' rows start at 10.
        if (BaseFieldPropertyPeer* peer = list->GetRootField().GetPropertyPeer()) {
            for (int index = 0; index < peer->GetPropertyCount(); ++index) {
                std::string text;
                peer->GetPropertyText(index, text);
                propertyRows_.emplace_back(peer->GetPropertyAt(index)->name, std::move(text));
            }
        }
        for (PropertySource* source : sources) {
            for (int entry = 0; entry < source->GetEntryCount(); ++entry) {
                const std::string& name = source->GetEntry(entry).name;
                // With no field selected, 0 is passed where a field id would go;
                // ApplyPropertyValue uses the same 0 when it stores the text.
                if (source->AppliesTo(0, entry) && name != kPopupWidgetGroup)
                    propertyRows_.emplace_back(name, source->GetValueText(0, entry));
            }
        }
    }

    if (bar) {
        bar->DeleteAllRows();
        // Row -1 names no property, and ApplyPropertyValue ignores it.
        bar->ShowEditBox("", -1);
    }
    for (int row = 0; row < GetPropertyRowCount(); ++row) {
        auto& [name, value] = propertyRows_[row];
        // Screen rows got their text when they were added; only the merged field rows still need a
        // value, worked out over the whole selection.
        if (fieldsSelected)
            value = CommonPropertyValue(*selection, name, &sources);
        if (bar)
            bar->AddRow(row, name, value);
    }
    if (bar) {
        std::string idValue;
        if (selection->GetCount() > 1)
            idValue = kDiffValueText;
        else if (fieldsSelected)
            idValue = std::to_string(selection->GetAt(0)->GetId());
        else
            idValue = std::to_string(list->GetListId());
        // The id row is shown but is not in propertyRows_. With 12 properties in rows 0 to 11 it
        // gets number 12, which ApplyPropertyValue refuses.
        bar->AddRow(GetPropertyRowCount(),
                    fieldsSelected ? PropertiesDialogBar::kFieldIdName : PropertiesDialogBar::kFieldListIdName,
                    idValue);
        bar->SortRows();
    }
    InvalidateSelection();
    return true;
}

bool BaseView::EditPropertyRow(int row) {
    BaseDoc* document = GetBaseDoc();
    FieldSelection* selection = document ? document->GetSelection() : nullptr;
    PropertiesDialogBar* bar = GetPropertiesBar();
    if (!selection || !bar)
        return false;
    selection->DropGone();
    const std::vector<PropertySource*>& sources = SourcesOf(*document);
    const std::string name = GetPropertyName(row);
    // Both stay -1 when the name is not found.
    int bit = -1;
    int kind = -1;
    const StringMapping* choices = nullptr;
    if (selection->GetCount() > 0) {
        // The lock bit comes from the first selected field alone, while the kind is worked out
        // over the whole selection.
        BaseFieldPropertyPeer* peer = selection->GetAt(0)->GetPropertyPeer();
        if (const int index = peer ? peer->FindPropertyByName(name.c_str()) : -1; index >= 0)
            bit = peer->GetPropertyBit(index);
        kind = CommonPropertyKind(*selection, name, &sources);
    } else if (PropertySource* source = document->FindPropertySource(name)) {
        if (const int entry = source->FindEntry(name); entry >= 0) {
            const PropertySource::Entry& info = source->GetEntry(entry);
            bit = info.bit;
            kind = info.kind;
            choices = info.choices;
        }
    } else if (FieldList* list = document->GetFieldList()) {
        BaseFieldPropertyPeer* peer = list->GetRootField().GetPropertyPeer();
        if (const int index = peer ? peer->FindPropertyByName(name.c_str()) : -1; index >= 0) {
            bit = peer->GetPropertyBit(index);
            kind = peer->GetPropertyAt(index)->kind;
            choices = peer->GetChoiceList(index);
        }
    }
    // Tested before the kind, so a locked property never opens an editor. It returns true, whereas
    // an unhandled kind shows the same notice and returns false.
    if (IsPropertyLocked(bit)) {
        bar->ShowCannotEdit();
        return true;
    }
    // Looks the choices up only when a combo needs them and the branches above found none.
    auto anyChoices = [&] { return choices ? choices : FindPropertyChoices(*selection, name, &sources); };
    const std::string value = GetPropertyValue(row);
    switch (kind) {
    case BaseFieldPropertyPeer::PK_TEXT:
    case 5:
        bar->ShowEditBox(value, row);
        return true;
    case BaseFieldPropertyPeer::PK_CHOICE:
        bar->ShowChoiceCombo(anyChoices(), value);
        return true;
    case BaseFieldPropertyPeer::PK_CHOICE_OR_NUMBER:
    case BaseFieldPropertyPeer::PK_FLAGS:
        bar->ShowFlagCombo(anyChoices(), value, row, kind == BaseFieldPropertyPeer::PK_FLAGS);
        return true;
    default:
        bar->ShowCannotEdit();
        return false;
    }
}

// Sets the text on each selected field that knows the property or, with none selected, on the
// screen.
void BaseView::ApplyPropertyValue(int row, const std::string& text, FieldSelection& selection) {
    BaseDoc* document = GetBaseDoc();
    // A row that is not a property (the id row, or none) has nothing to set.
    if (!document || row < 0 || row >= GetPropertyRowCount())
        return;
    // Comes after the row check, so a refused row starts no layout change.
    document->BeginLayoutChange();
    const std::string name = GetPropertyName(row);
    if (selection.GetCount() > 0) {
        for (int i = 0; i < selection.GetCount(); ++i) {
            BaseField* field = selection.GetAt(i);
            if (!field)
                continue;
            BaseFieldPropertyPeer* peer = field->GetPropertyPeer();
            // Looked up again for each field, since the same name may have a different index in
            // another peer. The field's own peer is tried before the sources, and a field known to
            // neither keeps its values.
            if (const int index = peer ? peer->FindPropertyByName(name.c_str()) : -1; index >= 0) {
                // Covers the place the field is about to leave: one moved from x 10 to x 50 needs
                // both areas redrawn.
                InvalidateField(field);
                peer->SetPropertyText(index, text.c_str());
                // A changed size or place shows at once where the field is now.
                InvalidateField(field);
            } else if (PropertySource* source = document->FindPropertySource(name)) {
                if (const int entry = source->FindEntry(name); entry >= 0) {
                    InvalidateField(field);
                    source->SetValueText(field->GetId(), entry, text);
                    InvalidateField(field);
                }
            }
            RequestPropertiesRefresh(0);
            RequestFieldListRefresh();
        }
        // Captions and the refit below belong to screen edits only.
        return;
    }
    PropertySource* source = document->FindPropertySource(name);
    const int entry = source ? source->FindEntry(name) : -1;
    if (entry >= 0) {
        source->SetValueText(0, entry, text);
    } else if (FieldList* list = document->GetFieldList()) {
        // The screen's rows were built from the root field's peer in its order.
        if (BaseFieldPropertyPeer* peer = list->GetRootField().GetPropertyPeer())
            peer->SetPropertyText(row, text.c_str());
    }
    if (name == kTitleProperty)
        document->RenewCaptions();
    // Only noted here; RefreshPropertiesBar does the fitting, once any delay has run out.
    refitPending_ = true;
    InvalidateArea(nullptr);
    RequestPropertiesRefresh(0);
    RequestFieldListRefresh();
}

} // namespace TheTovrik
