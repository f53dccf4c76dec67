#pragma once

#include "dialogs/SettingsDialog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace TheTovrik {

class CColorBtn;

// Chooses the active colour table and gives any named entry a new colour with the colour
// button; Preview shows the result on every open image, OK stores the tables and the choice,
// Cancel brings back the stored colours and the table of the opening. GUI thread only.
class ColorManagerDlg : public SettingsDialog {
public:
    static constexpr int kColorButtonId = 1;
    static constexpr const char* kColorButtonText = "Color";
    // The colour button's width (the difference) right of the item list.
    static constexpr int kButtonLeftGap = 40;
    static constexpr int kButtonRightGap = 120;

    // Repaints every open image; without one, every window of the program repaints.
    using Repainter = std::function<void()>;
    static void SetImageRepainter(Repainter repainter);

    ColorManagerDlg();
    ~ColorManagerDlg() override;

    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;
    void OnCancel() override;

    int GetChosenTable() const { return chosenTable_; }
    int GetSelectedEntry() const { return selectedEntry_; }
    // Null until the dialog's window exists.
    CColorBtn* GetColorButton() const { return button_.get(); }

protected:
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    // The index of the name a list shows, -1 when it shows none of them.
    int ShownIndex(int32_t listId, const std::map<int, std::string>& names) const;
    void TakeEntry();
    void RepaintAllImages();

    std::unique_ptr<CColorBtn> button_;
    std::map<int, std::string> schemeNames_;
    std::map<int, std::string> colorNames_;
    int chosenTable_;
    int openingTable_;
    int selectedEntry_ = 0;
};

} // namespace TheTovrik
