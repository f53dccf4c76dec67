#pragma once

#include "app/WorkstationSettings.h"
#include "platform/ProcessHandle.h"
#include "views/SelectionItemViewContainer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik {

namespace platform {
class Bitmap;
}
class ProcessWatch;

// What is to be sent: a subject and the screens picked from the current view. Recipients are
// added by the user in the mail program's compose window.
struct MailRequest {
    std::string subject;
    SelectionItemViewContainer views;
};

// The working copy of a request while the user picks screens and the send mode.
class MailRequestSelection {
public:
    explicit MailRequestSelection(MailRequest& request);
    // The item selection dialog over the copy's screens (an empty choice allowed); on OK the
    // picks go back into the request. Without screens no dialog shows and the answer is OK.
    int RunSelection();
    int32_t GetMode() const { return mode_; }

private:
    MailRequest& original_;
    MailRequest copy_;
    int32_t mode_ = 0;
};

// The workstation's link to the user's mail program and the Send flow: the screens the user picks
// go out as one JPEG picture and a text rendering, attached to a new message in the mail program,
// or onto the clipboard. One per process, GUI thread only.
//
// On Linux the mail program is reached through xdg-email; there is no session to log on to, so
// "logged on" means a mail program can be reached. Unread mail cannot be watched: HasNewMail is
// always false and the Track Mail setting only decides whether the mail program is remembered.
class MailManager {
public:
    enum Mode : int32_t { kSendMail = 10, kCopyImage = 11, kCopyText = 12 };

    static constexpr const char* kDisabled = "Mail support is disabled.";
    static constexpr const char* kNotInstalled =
        "No mail program can be reached: xdg-email (from xdg-utils) was not found on the PATH.";
    static constexpr const char* kUnableToLogon = "Unable to Logon to MAPI";
    static constexpr const char* kUnableToSend = "Unable to send Mail.";
    static constexpr const char* kNothingSelected = "No image is selected. Can't copy to clipboard!";
    static constexpr const char* kSendCaption = "Send";
    static constexpr const char* kClientName = "E-mail";
    static constexpr const char* kSubject = "TOVRIKMail";
    static constexpr const char* kImageFile = "TovrikImage.jpg";
    static constexpr const char* kTextFile = "TovrikImage.txt";
    static constexpr const char* kHeaderFormat = "The Tovrik Apps Desktop - %s";
    static constexpr const char* kHeaderValue = "Morvelant";
    static constexpr const char* kNotice = "Screens sent from the Tovrik Apps Desktop.";
    static constexpr const char* kSeparator = "\n------------------------------------------------------\n\n";
    static constexpr int kLogoId = 134;

    // The instance, made when create is set and mail is enabled (or the check is skipped); a
    // disabled mail support is noted in the client log and gives null.
    static MailManager* GetInstance(bool create, bool skipEnableCheck, const WorkstationSettings& settings);
    static MailManager* GetInstance() { return instance_; }
    static void DeleteInstance();

    ~MailManager();
    MailManager(const MailManager&) = delete;
    MailManager& operator=(const MailManager&) = delete;

    static bool IsMailClientInstalled();
    bool IsLoggedOn() const { return loggedOn_; }
    bool Logon();
    // The same without a box: at start-up a missing mail program is told only when mail is used.
    bool LogonQuietly();
    void Logoff() { loggedOn_ = false; }
    bool HasNewMail() const { return false; }
    bool IsTrackMail() const { return trackMail_; }
    void SetTrackMail(bool track) { trackMail_ = track && IsMailClientInstalled(); }
    const std::string& GetClientName() const { return clientName_; }

    // Opens the mail program.
    void OpenMailClient();

    bool SendImages(const SelectionItemViewContainer& views);
    bool ComposeText(const MailRequest& request, const std::string& path, bool write);
    bool SendWithProgram(const std::vector<std::string>& paths);
    void SendWithoutAttachments();
    void CopyToClipboard(std::unique_ptr<platform::Bitmap> bitmap, const std::string& text);
    const std::string& GetComposedText() const { return composedText_; }

    // The private folder (mode 0700) of one send; the folders live until the program ends, as the
    // mail program reads the files after the send returns.
    static std::string MakeAttachmentFolder();
    // How many mail programs this manager started have ended (tests wait for them).
    int GetEndedPrograms() const { return endedPrograms_.load(); }

private:
    explicit MailManager(const WorkstationSettings& settings);
    void Track(platform::ProcessHandle process);
    void OnMailProcessEnded(ProcessWatch& watch, int stopped);
    void ShowError(const std::string& text) const;
    bool StartProgram(bool compose, const std::vector<std::string>& paths);

    static MailManager* instance_;
    bool trackMail_ = false;
    bool loggedOn_ = false;
    std::string clientName_ = kClientName;
    std::string composedText_;
    std::atomic<int> endedPrograms_{0};
    std::mutex trackedLock_;
    std::vector<platform::ProcessHandle::Native> tracked_;
};

// The header block of the text form of sent screens.
std::string MailTextHeader();

} // namespace TheTovrik
