/*
 * Acts on what the user does in a grid: a toggled check box is stored in the field, while an
 * edited command cell or a double-clicked row posts a client command, and a hint request gets its
 * wrapped text. The handlers find the field by grid id through list_ and do nothing when it is
 * missing or of another type.
 */
#include "controls/GridFieldNotifications.h"

#include "controls/GridField.h"
#include "fields/ControlField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"

#include <algorithm>
#include <strings.h>

namespace TheTovrik {

GridFieldNotifications::GridFieldNotifications(FieldList* list) : list_(list) {}

void GridFieldNotifications::SetFieldList(FieldList* list) {
    list_.Reset(list);
}

GridField* GridFieldNotifications::Find(int gridId) const {
    return list_ ? dynamic_cast<GridField*>(list_->FindField(gridId)) : nullptr;
}

// An empty command, or a list without a container, is dropped silently.
void GridFieldNotifications::RunCommand(const std::string& command) const {
    if (!command.empty() && list_ && list_->GetContainer())
        list_->GetContainer()->PostClientCommand(command.c_str(), nullptr);
}

int GridFieldNotifications::OnCellTypeEvent(long, int col, long row, long msg, long param, int gridId) {
    GridField* grid = Find(gridId);
    if (!grid || msg != kCheckToggled)
        return 1;
    // Under track-all the value is marked even when it equals the stored one: the user's click
    // always reaches the server.
    grid->SetTrackAllChanges(true);
    // The event's parameter is the box's new state.
    grid->SetCellInt(col, row, static_cast<int32_t>(param));
    grid->SetTrackAllChanges(false);
    NotifyContainerOf(*grid);
    return 1;
}

// The edited text passed in is ignored; the command is read back from the cell.
void GridFieldNotifications::OnCellTextEdited(int col, long row, std::string, int gridId) {
    if (GridField* grid = Find(gridId); grid && grid->GetCellDataType(col, row) == GridField::kTypeCommand)
        RunCommand(grid->GetCellCommandText(col, row));
}

// The clicked column does not matter: the first column with the command heading, in any letter
// case, supplies the row's command. The result is 0 in each case, which lets
// KQGridCtrl::OnDClicked go on to its own edit check.
int GridFieldNotifications::OnGridDoubleClick(int, long row, platform::RECT*, platform::POINT*, bool, int gridId) {
    GridField* grid = Find(gridId);
    if (!grid)
        return 0;
    const int cols = grid->GetNumberCols();
    for (int col = 0; col < cols; ++col)
        if (strcasecmp(grid->GetColHeading(col).c_str(), kRowCommandHeading) == 0) {
            RunCommand(grid->GetCellCommandText(col, row));
            return 0;
        }
    return 0;
}

int GridFieldNotifications::OnCellHint(int col, long row, int, std::string* text, int gridId) {
    GridField* grid = Find(gridId);
    if (!grid)
        return 1;
    // A tip needs the extension on the cell or on its column; otherwise 0 is returned and the text
    // is left alone.
    if (grid->GetCellTypeEx(col, row) != kTipExtension && grid->GetColCellTypeEx(col) != kTipExtension)
        return 0;
    *text = WrapTip(grid->GetCellText(col, row));
    return 1;
}

std::string GridFieldNotifications::WrapTip(const std::string& text) {
    std::string wrapped = text;
    // Positions count the line feeds already inserted; the blocks count only the text's own length.
    size_t searchFloor = 0;
    // With 150 characters and commas at 60 and 130, the first pass searches down from 70 and
    // breaks after 60. The second searches down from 140 and finds the other comma at 131, moved
    // by the inserted line feed.
    size_t k = 1;
    for (size_t remaining = text.size(); remaining > kTipLineLength; remaining -= kTipLineLength, ++k) {
        // A comma already broken at is not taken again: that would leave an empty line.
        const size_t lowest = std::max(k + 1, searchFloor);
        for (size_t at = kTipLineLength * k; at >= lowest; --at)
            if (wrapped[at] == ',') {
                wrapped.insert(at + 1, "\n");
                searchFloor = at + 2;
                break;
            }
    }
    return wrapped;
}

} // namespace TheTovrik
