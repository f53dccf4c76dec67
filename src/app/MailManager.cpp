/*
 * Reaches the user's mail program and sends screens through it. SendImages drives the flow: it
 * checks that a program can be reached, lets the user pick screens and a mode, then either fills
 * the clipboard or writes a picture and a text file into a private folder and opens a new message
 * with them attached. Started programs are tracked until they end, and their list is shared with
 * the tracker's watcher thread under trackedLock_. The attachment folders outlive the manager,
 * since they belong to a process-wide list that is emptied at exit.
 */
#include "app/MailManager.h"

#include "app/LogEntry.h"
#include "app/LogManager.h"
#include "app/ProgramVersion.h"
#include "app/TovrikImageView.h"
#include "dialogs/ItemSelectDialog.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/ProcessTrackNotificationSinkAdapter.h"
#include "dialogs/ProcessTracker.h"
#include "dialogs/ProcessWatch.h"
#include "dialogs/TextCanvas.h"
#include "platform/MailProgram.h"
#include "platform/Paths.h"
#include "platform/SystemMessage.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/MessageBox.h"
#include "views/BaseImageView.h"
#include "views/ScreenSnapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace TheTovrik {

namespace {

constexpr int32_t kLogEntryType = 1;

// The folders made for sends; removed when the program ends, by which time the mail program has
// long read its attachments.
class AttachmentFolders {
public:
    ~AttachmentFolders() {
        std::lock_guard<std::mutex> hold(lock_);
        for (const std::string& folder : folders_) {
            std::error_code ignored;
            // The error_code overload reports a failure without throwing, which would end the
            // program from inside a destructor; the remaining folders still get their turn.
            std::filesystem::remove_all(folder, ignored);
        }
    }
    void Add(const std::string& folder) {
        std::lock_guard<std::mutex> hold(lock_);
        folders_.push_back(folder);
    }

private:
    std::mutex lock_;
    std::vector<std::string> folders_;
};

AttachmentFolders& Folders() {
    static AttachmentFolders folders;
    return folders;
}

// Line feeds become CR LF, as a text file of the mail's readers expects.
std::string WithCrLf(const std::string& text) {
    std::string out;
    // Leaves room for one added character in every sixteen: 1600 characters reserve 1700. Text
    // with more line feeds just makes the string grow.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void MessageBox(const std::string& text, const std::string& caption) {
    KQ_MsgBox box(text, caption, nullptr);
    box.DoModal();
}

} // namespace

MailManager* MailManager::instance_ = nullptr;

std::string MailTextHeader() {
    const std::string rule(55, '=');
    return rule + "\n  The Tovrik Apps Desktop: screens as text\n" + rule + "\n";
}

MailRequestSelection::MailRequestSelection(MailRequest& request) : original_(request) {
    copy_.subject = request.subject;
    copy_.views.Assign(request.views);
}

int MailRequestSelection::RunSelection() {
    // The mode stays 0 here; SendImages puts kSendMail in its place when there are no screens.
    if (copy_.views.empty())
        return platform::IDOK;
    ItemSelectDialog dialog(nullptr);
    for (const auto& item : copy_.views.GetItems())
        dialog.AddItem(item.get());
    dialog.SortByName();
    dialog.SetRequireSelection(false);
    const int result = dialog.DoModal();
    mode_ = dialog.GetMode();
    if (result == platform::IDOK) {
        original_.subject = copy_.subject;
        original_.views.Assign(copy_.views);
    }
    return result;
}

MailManager* MailManager::GetInstance(bool create, bool skipEnableCheck, const WorkstationSettings& settings) {
    // An existing instance is returned before the enable check, so the settings matter just when
    // one is about to be made. Without create the result may be null.
    if (!create || instance_)
        return instance_;
    if (!skipEnableCheck && !settings.EnableMail) {
        LogEntry entry(std::string(kDisabled), kLogEntryType, 0);
        LogManager::GetInstance().AddEntry(entry);
        return nullptr;
    }
    instance_ = new MailManager(settings);
    return instance_;
}

void MailManager::DeleteInstance() {
    delete instance_;
    instance_ = nullptr;
}

MailManager::MailManager(const WorkstationSettings& settings) {
    SetTrackMail(settings.TrackMail);
}

MailManager::~MailManager() {
    std::vector<platform::ProcessHandle::Native> tracked;
    {
        std::lock_guard<std::mutex> hold(trackedLock_);
        // The list is emptied under the lock but the processes are stopped outside it, because
        // OnMailProcessEnded takes the same lock on the watcher thread.
        tracked.swap(tracked_);
    }
    for (platform::ProcessHandle::Native process : tracked)
        ProcessTracker::Stop(process);
}

bool MailManager::IsMailClientInstalled() {
    return platform::GetMailProgram().IsAvailable();
}

bool MailManager::Logon() {
    // Tested anew on each call, so a program that has gone since the last logon also clears the
    // flag.
    loggedOn_ = IsMailClientInstalled();
    if (!loggedOn_)
        ShowError(std::string(kNotInstalled) + "\n\n" + kUnableToLogon);
    return loggedOn_;
}

bool MailManager::LogonQuietly() {
    loggedOn_ = IsMailClientInstalled();
    return loggedOn_;
}

void MailManager::ShowError(const std::string& text) const {
    MessageBox(text, clientName_);
}

void MailManager::Track(platform::ProcessHandle process) {
    if (!process.IsValid())
        return;
    // Held over both steps: a program that ends at once has its callback wait here until its
    // handle is in the list. The native handle is read before process is moved away.
    std::lock_guard<std::mutex> hold(trackedLock_);
    tracked_.push_back(process.Get());
    ProcessTracker::Track(std::move(process),
                          std::make_unique<ProcessTrackNotificationSinkAdapter<MailManager>>(
                              *this, &MailManager::OnMailProcessEnded));
}

// Runs on the tracker's watcher thread: it only forgets the process.
void MailManager::OnMailProcessEnded(ProcessWatch& watch, int stopped) {
    // Non-zero means the tracking was stopped rather than the program ending, so it is not
    // counted.
    if (stopped)
        return;
    std::lock_guard<std::mutex> hold(trackedLock_);
    std::erase(tracked_, watch.GetProcess());
    endedPrograms_.fetch_add(1);
}

// Starts the program with a new message or just opens it, and tracks it on success. Paths are used
// for a new message only. On failure the box gives a fixed text for a send and the system's error
// text for an open.
bool MailManager::StartProgram(bool compose, const std::vector<std::string>& paths) {
    int error = 0;
    platform::MailMessage message;
    if (compose) {
        message.subject = kSubject;
        message.attachments = paths;
    }
    platform::MailProgram& program = platform::GetMailProgram();
    platform::ProcessHandle process = compose ? program.Compose(message, error) : program.Open(error);
    if (error != 0 || !process.IsValid()) {
        const std::string reason = platform::SystemErrorText(static_cast<uint32_t>(error));
        ShowError(std::string(kNotInstalled) + "\n\n" + (compose ? kUnableToSend : reason));
        return false;
    }
    Track(std::move(process));
    return true;
}

void MailManager::OpenMailClient() {
    if (!IsMailClientInstalled()) {
        ShowError(kNotInstalled);
        return;
    }
    StartProgram(false, {});
}

bool MailManager::SendWithProgram(const std::vector<std::string>& paths) {
    return StartProgram(true, paths);
}

void MailManager::SendWithoutAttachments() {
    StartProgram(true, {});
}

void MailManager::CopyToClipboard(std::unique_ptr<platform::Bitmap> bitmap, const std::string& text) {
    // A picture takes precedence over text; with neither, the clipboard keeps its content.
    if (bitmap)
        platform::Clipboard::SetBitmap(*bitmap);
    else if (!text.empty())
        platform::Clipboard::SetText(text);
}

std::string MailManager::MakeAttachmentFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = platform::RuntimeFolder();
    // TMPDIR counts only as an absolute path; a relative one would depend on the current
    // directory.
    if (base.empty())
        base = tmp && *tmp == '/' ? tmp : "/tmp";
    std::string pattern = base + "/mail-XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return {};
    Folders().Add(pattern);
    return pattern;
}

// Builds the text of the selected screens into composedText_, replacing the previous one. With
// write off, path is ignored and the caller reads composedText_; with it on, the file gets the
// same text with CR LF line ends.
bool MailManager::ComposeText(const MailRequest& request, const std::string& path, bool write) {
    composedText_ = MailTextHeader();
    for (const auto& item : request.views.GetItems()) {
        if (!item->selected || !item->data)
            continue;
        std::unique_ptr<TextCanvas> canvas = RenderImageAsText(*item->data);
        if (!canvas)
            continue;
        std::string rows;
        canvas->ToString(rows);
        composedText_ += "\n\n" + item->data->GetTitle() + kSeparator + rows;
    }
    if (!write)
        return true;
    // The x flag makes the open fail if the file already exists, so nothing is overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    const std::string bytes = WithCrLf(composedText_);
    const bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int error = errno;
    // fclose runs after a short write too, so the file does not stay open. Buffered bytes may
    // reach the disk only here, so a full disk can show up after fwrite has succeeded.
    if (file && std::fclose(file) != 0 && ok) {
        ShowError(platform::SystemErrorText(static_cast<uint32_t>(errno)));
        return false;
    }
    if (!ok) {
        ShowError(platform::SystemErrorText(static_cast<uint32_t>(error)));
        return false;
    }
    return true;
}

// Returns false for a cancel, an error and also a finished clipboard copy, so false alone does not
// mean failure. An empty choice returns true.
bool MailManager::SendImages(const SelectionItemViewContainer& views) {
    if (!IsLoggedOn() && !Logon())
        return false;
    MailRequest request;
    request.views.Assign(views);
    // All screens start out picked, so the user removes the unwanted ones.
    for (const auto& item : request.views.GetItems())
        item->selected = true;
    MailRequestSelection selection(request);
    const int result = selection.RunSelection();
    request.views.RemoveItemsWithFlag(false);
    // Without screens to pick from there is no mode: a mail without attachments.
    const int32_t mode = views.empty() ? kSendMail : selection.GetMode();
    // Reached with no screens at all or with OK on an empty choice. The first always opens a plain
    // message; the second does so in send mode, while the copy modes tell the user that nothing
    // was picked.
    if (request.views.empty() && (result == platform::IDOK || views.empty())) {
        if (mode == kSendMail)
            SendWithoutAttachments();
        else
            MessageBox(kNothingSelected, kSendCaption);
        return true;
    }
    if (result != platform::IDOK)
        return false;
    // Handled before the snapshot, as text alone needs no picture.
    if (mode == kCopyText) {
        if (ComposeText(request, {}, false))
            CopyToClipboard(nullptr, composedText_);
        return false;
    }
    std::unique_ptr<platform::Bitmap> picture;
    // The snapshot gets the address of picture and Render fills it, hence the test for null as
    // well as for the result.
    ScreenSnapshot snapshot(&picture, request.views);
    snapshot.SetHeaderText(kHeaderFormat, kHeaderValue);
    if (!snapshot.Render(false, kNotice, ProgramVersion(), kLogoId) || !picture) {
        ShowError(platform::SystemErrorText(ENOMEM));
        return false;
    }
    if (mode == kCopyImage) {
        CopyToClipboard(std::move(picture), {});
        return false;
    }
    const std::string folder = MakeAttachmentFolder();
    if (folder.empty()) {
        ShowError(platform::SystemErrorText(static_cast<uint32_t>(errno)));
        return false;
    }
    const std::string imagePath = folder + "/" + kImageFile;
    if (!picture->SaveAsJpeg(imagePath)) {
        ShowError(platform::SystemErrorText(EIO));
        return false;
    }
    std::vector<std::string> paths{imagePath};
    const std::string textPath = folder + "/" + kTextFile;
    // The text is optional: if writing it fails, ComposeText has shown the error and the picture
    // goes out alone.
    if (ComposeText(request, textPath, true))
        paths.push_back(textPath);
    return SendWithProgram(paths);
}

} // namespace TheTovrik
