#pragma once

#include "views/ModalDialog.h"

#include <optional>
#include <string>

namespace TheTovrik {

// "Move Selection": how many places, and which way, the designer moves the selection in the
// tab order.
class MoveSelDlg : public ModalDialog {
public:
    static constexpr int IDD = 263;
    static constexpr int IDC_UP = 1130;
    static constexpr int IDC_DOWN = 1131;
    static constexpr int IDC_COUNT = 1132;
    static constexpr int kDown = 0;
    static constexpr int kUp = 1;

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override { return "Move Selection"; }
    const platform::DialogTemplate& GetTemplate() const override;
    void OnInitDialog() override;
    void OnClicked(int controlId) override;
    // Refused while the count is not an integer.
    bool OnOK() override;

    int GetCount() const { return count_; }
    int GetDirection() const { return direction_; }

    // The whole text as a decimal integer, blanks around it allowed; nothing otherwise.
    static std::optional<int> ParseInteger(const std::string& text);

private:
    int count_ = 0;
    int direction_ = kUp;
};

} // namespace TheTovrik
