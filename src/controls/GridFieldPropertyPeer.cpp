/*
 * Adapts the common properties list to a grid: the constructor drops entries by name and adds the
 * two counts, and the text getter and setter handle those two themselves. Other entries go to the
 * base class.
 */
#include "controls/GridFieldPropertyPeer.h"

#include "controls/GridField.h"

namespace TheTovrik {

GridFieldPropertyPeer::GridFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    // Bits 30 and 31 hold grid groups for a grid; nothing of the bar edits them.
    for (const char* name : {"Alignment", "Title Fore Color", "Title Back Color", "Blink Interval", "Tool Tip",
                             "Title Justification", "Paint Frame", "Title"})
        RemovePropertyByName(name);
    AddProperty("Number Of Rows", GridField::F_GRIDROWCOUNT, PK_TEXT, 0);
    AddProperty("Number Of Cols", GridField::F_GRIDCOLCOUNT, PK_TEXT, 0);
}

void GridFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    auto* grid = dynamic_cast<GridField*>(GetField());
    // An entry is recognised by the group bit given to AddProperty, not by its position in the
    // list.
    const int bit = GetPropertyBit(index);
    if (grid && bit == GridField::F_GRIDROWCOUNT)
        FormatInt(text, static_cast<int>(grid->GetNumberRows()));
    else if (grid && bit == GridField::F_GRIDCOLCOUNT)
        FormatInt(text, grid->GetNumberCols());
    else
        BaseFieldPropertyPeer::GetPropertyText(index, text);
}

bool GridFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* grid = dynamic_cast<GridField*>(GetField());
    const int bit = GetPropertyBit(index);
    if (!grid || (bit != GridField::F_GRIDROWCOUNT && bit != GridField::F_GRIDCOLCOUNT))
        return BaseFieldPropertyPeer::SetPropertyText(index, text);
    int count = 0;
    // Parsing comes before either setter, so a text that fails leaves both counts as they were.
    if (!ParseInt(count, text))
        return false;
    if (bit == GridField::F_GRIDROWCOUNT)
        grid->SetNumberRows(count);
    else
        grid->SetNumberCols(count);
    return true;
}

} // namespace TheTovrik
