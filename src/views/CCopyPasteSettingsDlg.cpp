/*
 * Asks for a number of cells and keeps the confirmed answer in one count shared by the whole
 * program. AskCopyPasteCount runs the dialog: OnInitDialog loads the count into the edit box, OnOK
 * parses the text into cells_, and only then is cells_ copied to the shared count. Cancelling
 * leaves that count as it was.
 */
#include "views/CCopyPasteSettingsDlg.h"

#include "platform/gui/MessageBox.h"
#include "views/MoveSelDlg.h"

#include <optional>
#include <string>

namespace TheTovrik {

namespace {

using namespace platform::DialogStyle;

constexpr platform::DialogControl kCopyPasteSettingsDlgControls[] = {
    {-1, "static", "Enter no of fields for copy/paste", 7, 7, 150, 8, 0},
    {-1, "static", "No of Cells :=", 7, 25, 50, 8, 0},
    {CCopyPasteSettingsDlg::IDC_CELLS, "edit", "", 60, 23, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP},
    {CCopyPasteSettingsDlg::IDC_SPIN, "msctls_updown32", "", 110, 23, 10, 12, 0},
    {ModalDialog::IDOK, "button", "OK", 130, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {ModalDialog::IDCANCEL, "button", "Cancel", 130, 24, 50, 14, WS_TABSTOP},
};

constexpr platform::DialogTemplate kCopyPasteSettingsDlgTemplate = {
    "Copy/Paste Settings",
    "MS Sans Serif",
    8,
    187,
    45,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    kCopyPasteSettingsDlgControls,
};

// Returns a reference to the single stored value, so the setter assigns straight through it. It
// outlives each dialog but is not saved when the program ends.
int& Count() {
    static int count = 0;
    return count;
}

} // namespace

const platform::DialogTemplate& CCopyPasteSettingsDlg::GetTemplate() const {
    return kCopyPasteSettingsDlgTemplate;
}

int CCopyPasteSettingsDlg::GetCopyPasteCount() {
    return Count();
}

void CCopyPasteSettingsDlg::SetCopyPasteCount(int count) {
    Count() = count;
}

void CCopyPasteSettingsDlg::OnInitDialog() {
    cells_ = GetCopyPasteCount();
    SetSpinRange(IDC_SPIN, kMinCells, kMaxCells);
    SetItemText(IDC_CELLS, std::to_string(cells_));
}

bool CCopyPasteSettingsDlg::OnOK() {
    const std::optional<int> cells = MoveSelDlg::ParseInteger(GetItemText(IDC_CELLS));
    // A refused text leaves cells_ unchanged.
    if (!cells) {
        platform::MessageBox(nullptr, kNotAnInteger, GetCaption(), platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    cells_ = *cells;
    return true;
}

bool CCopyPasteSettingsDlg::AskCopyPasteCount() {
    CCopyPasteSettingsDlg dialog;
    if (dialog.DoModal() != IDOK)
        return false;
    // The dialog object still holds cells_ after DoModal returns, so it can be read here.
    SetCopyPasteCount(dialog.GetCells());
    return true;
}

} // namespace TheTovrik
