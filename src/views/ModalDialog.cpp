/*
 * Keeps a dialog's control state in the dialog object, by control id, so its handlers work without
 * a real window. DoModal passes the dialog to the installed runner. RunInWindow has the signature
 * of such a runner: it opens a template window, and WindowBridge copies state between the two
 * around each handler.
 */
#include "views/ModalDialog.h"

#include "platform/gui/TemplateDialog.h"

#include <utility>

namespace TheTovrik {

namespace {

ModalDialog::Runner& InstalledRunner() {
    // Made on first use, so SetRunner also works during static initialisation. It starts empty,
    // which DoModal checks for.
    static ModalDialog::Runner runner;
    return runner;
}

using namespace platform::DialogStyle;

bool HasCheck(const platform::DialogControl& control) {
    // The button kind is a number within the masked bits, not a flag of its own, so it is cut out
    // and compared whole. Push buttons and group boxes fail the test.
    const uint32_t kind = control.style & BS_TYPEMASK;
    return std::string_view(control.windowClass) == "button" &&
           (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON);
}

bool HasText(const platform::DialogControl& control) {
    return std::string_view(control.windowClass) == "edit";
}

bool IsSpin(const platform::DialogControl& control) {
    return std::string_view(control.windowClass) == "msctls_updown32";
}

// Keeps the dialog's controls and the window's the same: the window shows the dialog's state after
// each handler, and the dialog reads the user's before it.
class WindowBridge final : public platform::TemplateDialogClient {
public:
    explicit WindowBridge(ModalDialog& dialog) : dialog_(dialog) {}

    // There is no Read first: the dialog supplies the starting values, and reading would overwrite
    // its state with the window's.
    void OnInitDialog(platform::TemplateDialog& window) override {
        dialog_.OnInitDialog();
        Show(window);
    }
    void OnClicked(platform::TemplateDialog& window, int controlId) override {
        // Without this the handler would work on values from before the user's last edits.
        Read(window);
        dialog_.OnClicked(controlId);
        Show(window);
    }
    bool OnOK(platform::TemplateDialog& window) override {
        Read(window);
        const bool ok = dialog_.OnOK();
        // Shown even when the dialog refuses to close, so changes made by OnOK become visible.
        Show(window);
        return ok;
    }

private:
    void Show(platform::TemplateDialog& window) {
        for (const platform::DialogControl& control : dialog_.GetTemplate().controls) {
            // Controls with id -1 share it and cannot be addressed one by one.
            if (control.id == -1)
                continue;
            if (HasText(control))
                window.SetItemText(control.id, dialog_.GetItemText(control.id));
            if (HasCheck(control))
                window.CheckDlgButton(control.id, dialog_.IsDlgButtonChecked(control.id));
            if (IsSpin(control)) {
                const auto [lower, upper] = dialog_.GetSpinRange(control.id);
                window.SetSpinRange(control.id, lower, upper);
            }
            window.EnableItem(control.id, dialog_.IsItemEnabled(control.id));
        }
    }
    // Only texts and check states come back, as the user can change nothing else here. Enabled
    // states and spin ranges flow from dialog to window alone.
    void Read(const platform::TemplateDialog& window) {
        for (const platform::DialogControl& control : dialog_.GetTemplate().controls) {
            if (HasText(control))
                dialog_.SetItemText(control.id, window.GetItemText(control.id));
            if (HasCheck(control))
                dialog_.CheckDlgButton(control.id, window.IsDlgButtonChecked(control.id));
        }
    }

    ModalDialog& dialog_;
};

} // namespace

int ModalDialog::RunInWindow(ModalDialog& dialog) {
    // Declared before the window, which refers to it, so it is destroyed after it.
    WindowBridge bridge(dialog);
    platform::TemplateDialog window(dialog.GetTemplate(), bridge);
    const int result = window.DoModal(nullptr);
    // Any result other than IDOK counts as a cancel, so callers have two outcomes to handle.
    return result == IDOK ? IDOK : IDCANCEL;
}

void ModalDialog::SetRunner(Runner runner) {
    InstalledRunner() = std::move(runner);
}

int ModalDialog::DoModal() {
    const Runner& runner = InstalledRunner();
    // With no runner installed the dialog ends at once as cancelled. The runner is used by
    // reference, so it must not be replaced while a dialog runs.
    return runner ? runner(*this) : IDCANCEL;
}

// Looks up without adding an entry. The getters rely on this and give a default for an unknown id:
// empty text, unchecked, enabled, or the range 0 to 100.
const ModalDialog::Control* ModalDialog::FindControl(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : &found->second;
}

std::string ModalDialog::GetItemText(int controlId) const {
    const Control* control = FindControl(controlId);
    return control ? control->text : std::string();
}

void ModalDialog::SetItemText(int controlId, std::string text) {
    ControlOf(controlId).text = std::move(text);
}

int ModalDialog::IsDlgButtonChecked(int controlId) const {
    const Control* control = FindControl(controlId);
    return control ? control->checked : BST_UNCHECKED;
}

void ModalDialog::CheckDlgButton(int controlId, int state) {
    ControlOf(controlId).checked = state;
}

bool ModalDialog::IsItemEnabled(int controlId) const {
    const Control* control = FindControl(controlId);
    return control ? control->enabled : true;
}

void ModalDialog::EnableItem(int controlId, bool enable) {
    ControlOf(controlId).enabled = enable;
}

void ModalDialog::SetSpinRange(int controlId, int lower, int upper) {
    Control& control = ControlOf(controlId);
    control.lower = lower;
    control.upper = upper;
}

std::pair<int, int> ModalDialog::GetSpinRange(int controlId) const {
    const Control* control = FindControl(controlId);
    return control ? std::pair{control->lower, control->upper} : std::pair{0, 100};
}

} // namespace TheTovrik
