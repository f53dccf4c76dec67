/*
 * Trims the common property rows to those that suit a tree and edits its two colours directly on
 * the field. The constructor settles the rows; the text methods then look up a row's bit, handle
 * the two colour bits and pass the others to the base peer.
 */
#include "peers/TreeFieldPropertyPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"

namespace TheTovrik {

TreeFieldPropertyPeer::TreeFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    // Rows are removed by their label, so these strings must match the base peer's names exactly.
    for (const char* name : {"Alignment", "Title Fore Color", "Title Back Color", "Blink Interval", "Tool Tip",
                             "Title Justification", "Paint Frame", "Title"})
        RemovePropertyByName(name);
    AddProperty("Fore Color", FieldFlags::F_FORECOLOR, PK_CHOICE, kColorList);
    AddProperty("Back Color", FieldFlags::F_BACKCOLOR, PK_CHOICE, kColorList);
}

TreeFieldPropertyPeer::~TreeFieldPropertyPeer() = default;

void TreeFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const int bit = GetPropertyBit(index);
    // Without a field, even the colour rows are left to the base peer.
    if (GetField() && (bit == FieldFlags::F_FORECOLOR || bit == FieldFlags::F_BACKCOLOR)) {
        FormatChoice(text, bit == FieldFlags::F_FORECOLOR ? GetField()->GetForeColor() : GetField()->GetBackColor(),
                     index);
        return;
    }
    BaseFieldPropertyPeer::GetPropertyText(index, text);
}

bool TreeFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    const int bit = GetPropertyBit(index);
    if (!GetField() || (bit != FieldFlags::F_FORECOLOR && bit != FieldFlags::F_BACKCOLOR))
        return BaseFieldPropertyPeer::SetPropertyText(index, text);
    int color = 0;
    // The colour is set only after a successful parse; otherwise the initial 0 would overwrite the
    // field's colour.
    if (ParseChoiceOrInt(color, text, index)) {
        if (bit == FieldFlags::F_FORECOLOR)
            GetField()->SetForeColor(color);
        else
            GetField()->SetBackColor(color);
    }
    return true;
}

} // namespace TheTovrik
