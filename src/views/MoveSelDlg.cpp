#include "views/MoveSelDlg.h"

#include <cctype>
#include <charconv>

namespace TheTovrik {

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
    if (controlId == IDC_UP)
        direction_ = kUp;
    else if (controlId == IDC_DOWN)
        direction_ = kDown;
}

bool MoveSelDlg::OnOK() {
    const std::optional<int> count = ParseInteger(GetItemText(IDC_COUNT));
    if (!count)
        return false;
    count_ = *count;
    return true;
}

} // namespace TheTovrik
