/*
 * Shows a window style as flag names and toggles one flag per choice. Apply starts from the
 * remembered flags and overwrites the caller's, so Format should have shown the current style
 * first.
 */
#include "peers/StyleFlagsProperty.h"

#include "lists/StringMapping.h"
#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

void StyleFlagsProperty::Format(std::string& text, int32_t flags, const StringMapping* choices) {
    if (!choices) {
        text = BaseFieldPropertyPeer::kNoChoiceText;
        return;
    }
    text.clear();
    for (int row = 0; row < choices->GetRowCount(); ++row) {
        const std::string* name = choices->GetShortName(row);
        if (name && !name->empty() && (choices->GetValue(row) & flags) != 0)
            text += *name + "|";
    }
    remembered_ = flags;
}

bool StyleFlagsProperty::Apply(int32_t& flags, const char* text, const StringMapping* choices,
                               std::initializer_list<Toggle> toggles) {
    if (!choices)
        return false;
    const int row = choices->FindRowByShortName(text ? text : "");
    const int32_t chosen = row < 0 ? -1 : choices->GetValue(row);
    for (const Toggle& toggle : toggles) {
        if (toggle.flag != chosen)
            continue;
        // Toggling comes before excluding: with 4 remembered, choosing flag 1 that excludes 4
        // gives 5, then 1.
        remembered_ ^= toggle.flag;
        remembered_ &= ~toggle.excludes;
        break;
    }
    flags = remembered_;
    return true;
}

} // namespace TheTovrik
