/*
 * Presents a small modal form asking how far and which way to move a selection, and keeps the
 * answer for the caller. The runner has OnInitDialog fill the controls, OnClicked records the
 * direction at the click, and OnOK stores the count only when ParseInteger accepts its text.
 */
#include "views/MoveSelDlg.h"

#include <cctype>
#include <charconv>

namespace TheTovrik {

namespace {

using namespace platform::DialogStyle;

constexpr platform::DialogControl kMoveSelDlgControls[] = {
    {-1, "button", "Direction", 7, 7, 80, 42, BS_GROUPBOX},
    {MoveSelDlg::IDC_UP, "button", "Up", 15, 19, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {MoveSelDlg::IDC_DOWN, "button", "Down", 15, 33, 60, 10, BS_AUTORADIOBUTTON},
    {-1, "static", "Number of Position:", 7, 57, 72, 8, 0},
    {MoveSelDlg::IDC_COUNT, "edit", "", 82, 55, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP},
    {ModalDialog::IDOK, "button", "OK", 129, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {ModalDialog::IDCANCEL, "button", "Cancel", 129, 24, 50, 14, WS_TABSTOP},
};

constexpr platform::DialogTemplate kMoveSelDlgTemplate = {
    "Move Selection",    "MS Sans Serif", 8, 186, 74, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    kMoveSelDlgControls,
};

} // namespace

const platform::DialogTemplate& MoveSelDlg::GetTemplate() const {
    return kMoveSelDlgTemplate;
}

std::optional<int> MoveSelDlg::ParseInteger(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    if (first < last && text[first] == '+')
        ++first;
    int value = 0;
    const char* end = text.data() + last;
    // from_chars takes neither blanks nor a leading plus, hence the trimming above. It must also
    // stop exactly at the trimmed end: " +7 " gives 7, while "7a", an empty text or a number too
    // large for int gives nothing.
    const auto [stop, error] = std::from_chars(text.data() + first, end, value);
    if (first == last || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

void MoveSelDlg::OnInitDialog() {
    SetItemText(IDC_COUNT, std::to_string(count_));
    CheckDlgButton(IDC_UP, BST_CHECKED);
    CheckDlgButton(IDC_DOWN, BST_UNCHECKED);
}

void MoveSelDlg::OnClicked(int controlId) {
    // The two radio buttons report their own ids; a click on another control leaves the direction
    // alone.
    if (controlId == IDC_UP)
        direction_ = kUp;
    else if (controlId == IDC_DOWN)
        direction_ = kDown;
}

bool MoveSelDlg::OnOK() {
    const std::optional<int> count = ParseInteger(GetItemText(IDC_COUNT));
    // Refusing here leaves count_ at its earlier value and the dialog open.
    if (!count)
        return false;
    count_ = *count;
    return true;
}

} // namespace TheTovrik
