/*
 * Folds what several selected fields say about one named property into a single text, kind or
 * choice list. The value and kind functions each hand EachAnswer two callbacks, one for a field's
 * own peer and one for an outside source, and both feed the same take step that merges the
 * answers. The choice lookup walks the selection by itself, since its first hit ends the search.
 * No state outlives a call.
 */
#include "views/SelectionProperties.h"
#include "fields/BaseField.h"
#include "fields/FieldSelection.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "views/PropertySource.h"

namespace TheTovrik {

namespace {

// Calls take(text or kind source) for every answer the fields give for the property, in
// selection order.
template <class Peer, class Source>
void EachAnswer(const FieldSelection& selection, const std::string& name,
                const std::vector<PropertySource*>* sources, Peer fromPeer, Source fromSource) {
    for (int i = 0; i < selection.GetCount(); ++i) {
        BaseField* field = selection.GetAt(i);
        if (!field)
            continue;
        BaseFieldPropertyPeer* peer = field->GetPropertyPeer();
        // A missing peer counts like a peer without the property: both give -1 and lead on to the
        // sources. Index 0 is a valid hit.
        const int index = peer ? peer->FindPropertyByName(name.c_str()) : -1;
        if (index >= 0) {
            fromPeer(*peer, index);
            continue;
        }
        if (!sources)
            continue;
        for (PropertySource* source : *sources) {
            if (const int entry = source->FindEntry(name); entry >= 0)
                fromSource(*source, entry, field->GetId());
        }
    }
}

} // namespace

std::string CommonPropertyValue(const FieldSelection& selection, const std::string& name,
                                const std::vector<PropertySource*>* sources) {
    std::string value;
    auto take = [&value](const std::string& text) {
        if (text.empty())
            return;
        // The texts "A", "", "B", "A" give "A", still "A", then the marker, which stays whatever
        // follows.
        if (value.empty())
            value = text;
        else if (value != kDiffValueText && value != text)
            value = kDiffValueText;
    };
    EachAnswer(
        selection, name, sources,
        [&](BaseFieldPropertyPeer& peer, int index) {
            std::string text;
            peer.GetPropertyText(index, text);
            take(text);
        },
        [&](PropertySource& source, int entry, int32_t id) { take(source.GetValueText(id, entry)); });
    return value;
}

int CommonPropertyKind(const FieldSelection& selection, const std::string& name,
                       const std::vector<PropertySource*>* sources) {
    bool found = false;
    bool differ = false;
    int kind = -1;
    auto take = [&](int next) {
        // The first answer only sets the kind; without found, the starting -1 would clash with it.
        // differ is never reset, so kinds 2, 3, 3 still end as -1.
        if (found && next != kind)
            differ = true;
        kind = next;
        found = true;
    };
    EachAnswer(
        selection, name, sources,
        [&](BaseFieldPropertyPeer& peer, int index) { take(peer.GetPropertyAt(index)->kind); },
        [&](PropertySource& source, int entry, int32_t) { take(source.GetEntry(entry).kind); });
    return found && !differ ? kind : -1;
}

const StringMapping* FindPropertyChoices(const FieldSelection& selection, const std::string& name,
                                         const std::vector<PropertySource*>* sources) {
    for (int i = 0; i < selection.GetCount(); ++i) {
        BaseField* field = selection.GetAt(i);
        BaseFieldPropertyPeer* peer = field ? field->GetPropertyPeer() : nullptr;
        if (const int index = peer ? peer->FindPropertyByName(name.c_str()) : -1; index >= 0)
            return peer->GetChoiceList(index);
    }
    // Reached only after the peers of the whole selection have failed, so even the last field's
    // peer wins over a source. An empty selection gets here too.
    if (sources) {
        for (PropertySource* source : *sources) {
            if (const int entry = source->FindEntry(name); entry >= 0)
                return source->GetEntry(entry).choices;
        }
    }
    return nullptr;
}

} // namespace TheTovrik
