#pragma once

#include "platform/Guarded.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/Window.h"

#include <memory>
#include <string>

namespace TheTovrik {

// The progress window of the client download: a title, a progress bar, a status line and Cancel.
// Modeless over a disabled owner; Cancel clears the caller's continue flag and closes the window.
// GUI thread only.
class ProgressCtlDlg : private platform::TemplateDialogClient {
public:
    static constexpr int kTitleText = 1017;
    static constexpr int kStatusText = 1021;
    static constexpr int kProgress = 1012;
    static constexpr int kPicture = 1000;
    static constexpr int kCancel = 2;

    ProgressCtlDlg(platform::Window* owner, const std::string& title, bool* continueFlag);
    // Enables the owner again: the program stays open after a download.
    ~ProgressCtlDlg() override;
    ProgressCtlDlg(const ProgressCtlDlg&) = delete;
    ProgressCtlDlg& operator=(const ProgressCtlDlg&) = delete;

    void SetProgressRange(int low, int high);
    void SetProgressPos(int position);
    void SetStatusText(const std::string& text);
    // Lets the user act on the window (Cancel) while the download holds the loop.
    void PumpWaitingMessages();
    // False once Cancel has closed the window.
    bool Exists() const;
    platform::TemplateDialog& GetDialog() { return dialog_; }

private:
    void OnInitDialog(platform::TemplateDialog& dialog) override;
    void OnClicked(platform::TemplateDialog&, int) override {}
    bool OnOK(platform::TemplateDialog&) override { return false; }
    void CheckCancelled();

    platform::Guarded<platform::Window> owner_;
    bool* continue_;
    platform::TemplateDialog dialog_;
};

} // namespace TheTovrik
