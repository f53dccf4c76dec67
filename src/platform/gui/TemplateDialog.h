#pragma once

#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Window.h"

#include <map>
#include <string>
#include <string_view>

class QWidget;

namespace TheTovrik::platform {

class TemplateDialog;

// What a dialog built from a template does with its controls.
class TemplateDialogClient {
public:
    virtual ~TemplateDialogClient() = default;
    // The window and its controls exist; fill them.
    virtual void OnInitDialog(TemplateDialog& dialog) = 0;
    // A button other than OK (1) and Cancel (2) was clicked.
    virtual void OnClicked(TemplateDialog& dialog, int controlId) = 0;
    // False keeps the dialog open.
    virtual bool OnOK(TemplateDialog& dialog) = 0;
};

// A modal dialog made from a classic template, each control one of the toolkit's own. Enter
// presses the default button, Escape and the close box press Cancel (or end a dialog without one
// that has a close box). GUI thread only.
class TemplateDialog : public Window {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    TemplateDialog(const DialogTemplate& dialogTemplate, TemplateDialogClient& client);
    ~TemplateDialog() override;

    // Runs the dialog over the window parent belongs to; returns IDOK, IDCANCEL or -1 when no
    // window could be made.
    int DoModal(Window* parent);
    // Shows the dialog without a loop of its own, centred over the owner; false when no window
    // could be made. Its buttons end it as in a modal run (IsEnded tells).
    bool CreateModeless(Window* owner);
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    bool IsDialogWindow() const override { return true; }

    std::string GetItemText(int controlId) const;
    // An edit that hides what is typed.
    bool IsPasswordItem(int controlId) const;
    void SetItemText(int controlId, std::string_view text);
    int IsDlgButtonChecked(int controlId) const;
    void CheckDlgButton(int controlId, int state);
    bool IsItemEnabled(int controlId) const;
    void EnableItem(int controlId, bool enable);
    // Progress controls.
    void SetProgressRange(int controlId, int low, int high);
    void SetProgressPos(int controlId, int position);
    int GetProgressPos(int controlId) const;
    // The control's rectangle in the client area, empty for an unknown id.
    RECT GetItemRect(int controlId) const;
    // An up-down control ("msctls_updown32") steps the integer of its buddy, the edit control
    // made just before it, within its range; text that is no integer steps from the lower bound.
    void SetSpinRange(int controlId, int lower, int upper);
    // As a click on its up (delta 1) or down (delta -1) arrow.
    void StepSpin(int controlId, int delta);

    // One dialog unit in pixels, across and down, times four and eight.
    static constexpr int kBaseUnitX = 6;
    static constexpr int kBaseUnitY = 13;

protected:
    int OnCreate() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnClose() override;

private:
    QWidget* MakeControl(const DialogControl& control);
    void CentreOverOwner();
    void OnButton(int controlId);
    void Cancel();
    QWidget* Item(int controlId) const;

    const DialogTemplate& template_;
    TemplateDialogClient& client_;
    struct Spin {
        QWidget* buddy = nullptr;
        int lower = 0;
        int upper = 100;
    };

    std::map<int, QWidget*> items_;
    std::map<int, Spin> spins_;
    QWidget* lastEdit_ = nullptr;
    bool ended_ = false;
    int result_ = IDCANCEL;
};

} // namespace TheTovrik::platform
