#pragma once

#include "controls/GridContainer.h"
#include "platform/Guarded.h"

#include <string>

namespace TheTovrik {

class FieldList;
class GridField;

// What an image view does with the notifications of its grid fields: it finds the field by the
// grid id and acts through the field's own operations, so every change goes through the field's
// change marking and reaches the server through the list's container.
class GridFieldNotifications : public GridContainer {
public:
    // The code a check-box cell reports with its new state.
    static constexpr long kCheckToggled = 53;
    static constexpr const char* kRowCommandHeading = "_Client_Command_Action";
    static constexpr int kTipExtension = 2;
    static constexpr size_t kTipLineLength = 70;

    explicit GridFieldNotifications(FieldList* list);

    void SetFieldList(FieldList* list);

    int OnCellTypeEvent(long id, int col, long row, long msg, long param, int gridId) override;
    // A command cell's changed text runs as a client command.
    void OnCellTextEdited(int col, long row, std::string text, int gridId) override;
    // Activation runs the row's command, when the grid has a command column.
    int OnGridDoubleClick(int col, long row, platform::RECT* rect, platform::POINT* point, bool processed,
                          int gridId) override;
    int OnCellHint(int col, long row, int section, std::string* text, int gridId) override;

    // The text a tip shows: for each further 70 characters of the text, a line feed after the last
    // comma up to that block's end; a block without a comma of its own stays unbroken.
    static std::string WrapTip(const std::string& text);

private:
    GridField* Find(int gridId) const;
    void RunCommand(const std::string& command) const;

    platform::Guarded<FieldList> list_;
};

} // namespace TheTovrik
