#pragma once

#include "platform/gui/DialogTemplate.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace TheTovrik {

// What the designer's dialogs need of a dialog: a template, the texts, check states and enabled
// states of their controls by id, and the handlers the window calls. The window that shows a
// dialog is made by the runner the application installs (RunInWindow), which writes the controls
// from here into the window on opening and reads them back before each handler. GUI thread only.
class ModalDialog {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int BST_UNCHECKED = 0;
    static constexpr int BST_CHECKED = 1;

    // Shows a dialog and returns how it ended.
    using Runner = std::function<int(ModalDialog&)>;
    // Without a runner every dialog ends at once with Cancel.
    static void SetRunner(Runner runner);
    // The program's runner: a modal window built from the dialog's template over the active
    // window of the program.
    static int RunInWindow(ModalDialog& dialog);

    virtual ~ModalDialog() = default;

    virtual int GetTemplateId() const = 0;
    virtual std::string_view GetCaption() const = 0;
    virtual const platform::DialogTemplate& GetTemplate() const = 0;
    // Fills the controls; called by the runner before the dialog shows.
    virtual void OnInitDialog() {}
    // A click on a control other than OK and Cancel.
    virtual void OnClicked(int /*controlId*/) {}
    // False keeps the dialog open.
    virtual bool OnOK() { return true; }

    int DoModal();

    std::string GetItemText(int controlId) const;
    void SetItemText(int controlId, std::string text);
    int IsDlgButtonChecked(int controlId) const;
    void CheckDlgButton(int controlId, int state);
    bool IsItemEnabled(int controlId) const;
    void EnableItem(int controlId, bool enable);
    // The range an up-down control steps its buddy's integer in.
    void SetSpinRange(int controlId, int lower, int upper);
    std::pair<int, int> GetSpinRange(int controlId) const;

private:
    struct Control {
        std::string text;
        int checked = BST_UNCHECKED;
        bool enabled = true;
        int lower = 0;
        int upper = 100;
    };

    Control& ControlOf(int controlId) { return controls_[controlId]; }
    const Control* FindControl(int controlId) const;

    std::map<int, Control> controls_;
};

} // namespace TheTovrik
