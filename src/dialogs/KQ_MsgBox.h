#pragma once

#include "controls/BaseDialog.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class MsgBoxHost;

// The program's modal message box: a dialog built from the layout "MessageBox" with the text in
// its framed area, the caption as the list title and one of a few button sets. Made on the
// caller's stack for one DoModal, which answers IDOK, IDCANCEL, IDYES or IDNO. GUI thread only.
class KQ_MsgBox : public BaseDialog {
public:
    // The OK box; carriage returns in the text show as blanks.
    KQ_MsgBox(const std::string& text, const std::string& caption, platform::Window* parent);
    // Yes/No/Cancel, Yes/No, OK/Cancel or OK alone; the text is taken as it is.
    KQ_MsgBox(const std::string& text, const std::string& caption, bool yes, bool no, bool cancel, bool ok,
              platform::Window* parent);
    ~KQ_MsgBox() override;

    // The shell registers itself once its splash screen and main frame exist; null forgets it.
    static void SetHost(MsgBoxHost* host);

    // Ends the box when the field is one of its buttons.
    void OnFieldEvent(BaseField* field) override;

    // The dialog result of a button of this box; 0 for a field that is not a button.
    int ResultOfButton(int32_t id) const;
    // What Enter answers: the first button shown.
    int DefaultResult() const;

    // Enter (either key) answers with the button that has the focus mark, else the first one.
    bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam) override;

private:
    void Build(std::string text, const std::string& caption, bool okBox);
    // The top of the buttons, 0 when the designed layout holds.
    int LayOutText(const std::string& text);
    void ShowButton(int32_t id, const char* text, int top);
    // Moves the shown buttons, as one row, to the middle of the row the three designed ones make.
    void CentreShownButtons();
    // Widens the box for a line longer than the designed text area.
    void WidenForText(const std::string& text);

    bool yes_ = false;
    bool no_ = false;
    bool cancel_ = false;
    bool ok_ = false;
};

} // namespace TheTovrik
