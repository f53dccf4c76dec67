#include "views/ModalDialog.h"

#include <utility>

namespace TheTovrik {

namespace {

ModalDialog::Runner& InstalledRunner() {
    static ModalDialog::Runner runner;
    return runner;
}

} // namespace

void ModalDialog::SetRunner(Runner runner) {
    InstalledRunner() = std::move(runner);
}

int ModalDialog::DoModal() {
    const Runner& runner = InstalledRunner();
    return runner ? runner(*this) : IDCANCEL;
}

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

} // namespace TheTovrik
