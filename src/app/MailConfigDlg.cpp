/*
 * Builds the mail settings dialog and carries its values between the screen, the settings owner
 * and the desktop's default mail program. The constructor registers the layout, loads the values
 * into members and then fills the fields from them. Field events change the members alone, so
 * Cancel leaves the stored settings as they were. OK writes the settings first, then the default
 * program, and last creates, updates or deletes the mail manager to match.
 */
#include "app/MailConfigDlg.h"

#include "app/MailManager.h"
#include "app/WorkstationSettingsOwner.h"
#include "controls/LayoutBuilder.h"
#include "fields/BaseField.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "platform/MailProgram.h"
#include "platform/gui/MessageBox.h"

#include <mutex>

namespace TheTovrik {

void MailConfigLayout::Register() {
    static std::once_flag once;
    // The layout is registered under one fixed name, so a second dialog in the same process must
    // not register it again.
    std::call_once(once, [] {
        constexpr int kCaptionWidth = 120;
        constexpr int kRowHeight = 26;
        LayoutBuilder layout(LayoutBuilder::kScreenKind, "Mail Configuration");
        layout.DialogColors();
        // Puts a caption at x 10 and its field at 15 + 120 = 135 on the same row. List and
        // Disabled calls that follow act on the field added last, so they must stay right after
        // their row.
        const auto row = [&](int32_t captionId, const char* caption, int32_t id, int32_t type, int top, int width) {
            layout.Add(captionId, FT_CAPTION, 10, top, kCaptionWidth, kRowHeight).Title(caption);
            layout.Add(id, type, 15 + kCaptionWidth, top, width, kRowHeight);
        };
        row(1000, "Mail Poll Delay", kPollDelay, FT_INTEGER, 10, 100);
        row(1001, "Track Mail", kTrackMail, FT_CYCLEBUTTON, 40, 100);
        layout.List("No|Yes").Disabled();
        // The track field spans 135 to 235, so this text starts at 240, five units to its right.
        layout.Add(kTrackReason, FT_CAPTION, 15 + kCaptionWidth + 105, 40, 260, kRowHeight).Title(kTrackReasonText);
        row(1002, "Enable Mail", kEnableMail, FT_CYCLEBUTTON, 70, 100);
        layout.List("No|Yes");
        row(1004, "Mail Program", kClient, FT_LIST, 100, 360);
        layout.Add(kOk, FT_PUSHBUTTON, 120, 140, 110, 44).Title("%OK");
        layout.Add(kCancel, FT_PUSHBUTTON, 240, 140, 110, 44).Title("%Cancel");
        layout.Register(kName);
    });
}

MailConfigDlg::MailConfigDlg(WorkstationSettingsOwner* owner, platform::Window* parent)
    : SettingsDialog(parent, MailConfigLayout::kOk, MailConfigLayout::kCancel), owner_(owner) {
    // The order matters: LoadLayout finds the layout by its registered name, and InitFields needs
    // both the loaded fields and the values LoadMailClients gathers.
    MailConfigLayout::Register();
    LoadLayout(MailConfigLayout::kName);
    LoadMailClients();
    InitFields();
}

void MailConfigDlg::LoadMailClients() {
    if (owner_) {
        const WorkstationSettings& settings = owner_->GetSettings();
        mailPollDelay_ = settings.MailPoleDelay;
        trackMail_ = settings.TrackMail;
        enableMail_ = settings.EnableMail ? 1 : 0;
    }
    // Stays 0 when the default program is not among the installed ones; clientName_ then still
    // holds that default, so OK without a new choice leaves it alone.
    clientIndex_ = 0;
    clients_ = platform::ListMailPrograms();
    defaultName_ = platform::DefaultMailProgram();
    clientName_ = defaultName_;
    for (size_t i = 0; i < clients_.size(); ++i) {
        // With no default set, the first program is taken as the choice. It differs from the empty
        // defaultName_, so OK makes it the default.
        if (i > 0)
            clientList_ += "|";
        else if (clientName_.empty())
            clientName_ = clients_[i];
        // Each entry carries its index as the field's value: two programs A and B give "A=0|B=1".
        // OnFieldEvent uses that number to index clients_.
        clientList_ += clients_[i] + "=" + std::to_string(i);
        if (clients_[i] == clientName_)
            clientIndex_ = static_cast<int32_t>(i);
    }
}

void MailConfigDlg::InitFields() {
    SetIntValue(MailConfigLayout::kPollDelay, mailPollDelay_);
    SetIntValue(MailConfigLayout::kTrackMail, trackMail_ ? 1 : 0);
    SetIntValue(MailConfigLayout::kEnableMail, enableMail_);
    if (auto* list = dynamic_cast<ListField*>(Field(MailConfigLayout::kClient))) {
        list->SetListText(clientList_.c_str());
        list->SetIntValue(clientIndex_);
    }
}

void MailConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    switch (field->GetId()) {
    case MailConfigLayout::kPollDelay:
        mailPollDelay_ = field->GetIntValue();
        break;
    case MailConfigLayout::kTrackMail:
        trackMail_ = field->GetIntValue() != 0;
        break;
    case MailConfigLayout::kEnableMail:
        enableMail_ = field->GetIntValue();
        break;
    case MailConfigLayout::kClient:
        clientIndex_ = field->GetIntValue();
        // An index outside the list keeps the previous name; the sign is tested before the cast,
        // which would turn -1 into a huge number.
        if (clientIndex_ >= 0 && static_cast<size_t>(clientIndex_) < clients_.size())
            clientName_ = clients_[static_cast<size_t>(clientIndex_)];
        break;
    default:
        break;
    }
}

void MailConfigDlg::OnOK() {
    SaveMailClient();
    EndDialog(platform::IDOK);
}

void MailConfigDlg::SaveMailClient() {
    WorkstationSettings settings;
    // Starting from the owner's record keeps the settings this dialog does not show.
    if (owner_)
        settings = owner_->GetSettings();
    settings.MailPoleDelay = mailPollDelay_;
    // Compared before the next line overwrites the old value.
    const bool trackChanged = settings.TrackMail != trackMail_;
    settings.TrackMail = trackMail_;
    settings.EnableMail = enableMail_ != 0;
    if (owner_)
        owner_->SaveSettings(settings);
    // Only the user's own default changes; a failure leaves the old one without a message.
    if (!clientName_.empty() && clientName_ != defaultName_)
        platform::SetDefaultMailProgram(clientName_);
    if (!settings.EnableMail) {
        MailManager::DeleteInstance();
        return;
    }
    // An existing manager is returned as it is, without reading the settings, so a changed
    // tracking choice is passed on separately. A newly made one has already taken it in its
    // constructor.
    MailManager* mail = MailManager::GetInstance(true, false, settings);
    if (trackChanged && mail)
        mail->SetTrackMail(trackMail_);
}

int RunMailConfiguration(WorkstationSettingsOwner& owner) {
    MailConfigDlg dialog(&owner, nullptr);
    return dialog.DoModal();
}

} // namespace TheTovrik
