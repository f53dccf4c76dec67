/*
 * Collects a user name and three passwords, keeps the passwords as digests and sends the change as
 * an asynchronous command. Field events fill the digests through TakePassword, OnOK checks them
 * and hides the dialog while the command runs, and Completion brings the reply to
 * OnChangePasswordDone. A failure shows the dialog again for another try; otherwise the new digest
 * is stored and the dialog ends. The shared pointer cell self_ links dialog and notification, so
 * either may go first.
 */
#include "dialogs/ChangePwdDlg.h"

#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/ServerBankRegistry.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ValueField.h"
#include "net/ServerKey.h"
#include "platform/gui/MessageBox.h"
#include "session/AsyncCommandState.h"
#include "session/ChangePasswordCommand.h"
#include "session/CommandNotification.h"
#include "session/ServerConnection.h"

#include <vector>

namespace TheTovrik {

namespace {

// A digest without bytes gives an empty vector, so the null pointer is never used for the range.
std::vector<uint8_t> BytesOf(const PasswordDigest& digest) {
    const uint8_t* bytes = digest.GetDigest();
    return bytes ? std::vector<uint8_t>(bytes, bytes + digest.GetLength()) : std::vector<uint8_t>{};
}

} // namespace

// Shares ownership of a cell that holds the dialog's address, not of the dialog. The destructor of
// ChangePwdDlg nulls the cell, which this object can still read afterwards.
class ChangePwdDlg::Completion final : public CommandNotification {
public:
    explicit Completion(std::shared_ptr<ChangePwdDlg*> dialog) : dialog_(std::move(dialog)) {}
    void Notify(AsyncCommand* command) override {
        if (*dialog_)
            (*dialog_)->OnChangePasswordDone(command);
    }

private:
    std::shared_ptr<ChangePwdDlg*> dialog_;
};

ChangePwdDlg::ChangePwdDlg(std::string userName, ServerConnection* session, platform::Window* parent)
    : BaseDialog(parent), userName_(std::move(userName)), session_(session),
      self_(std::make_shared<ChangePwdDlg*>(this)) {
    // The layout has to be registered before LoadFieldList asks for it by name.
    ChangePasswordLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(ChangePasswordLayout::kName, nullptr);
    SetDefaultButton(ChangePasswordLayout::kOk);
    AddPictureField(ChangePasswordLayout::kPicture);
    if (FieldList* list = GetFieldList())
        for (int32_t id : {ChangePasswordLayout::kOldPassword, ChangePasswordLayout::kNewPassword,
                           ChangePasswordLayout::kConfirmation})
            if (BaseField* field = list->FindField(id))
                field->SetFormat(ValueField::kPasswordFormat);
}

ChangePwdDlg::~ChangePwdDlg() {
    *self_ = nullptr;
}

bool ChangePwdDlg::OnInitDialog() {
    if (FieldList* list = GetFieldList())
        if (BaseField* name = list->FindField(ChangePasswordLayout::kUserName))
            name->SetStringValue(userName_.c_str());
    return BaseDialog::OnInitDialog();
}

// The text must be one of the three member strings, because ready_ is worked out from them after
// the update. Clearing one field therefore makes a complete dialog incomplete again; the user name
// does not count.
void ChangePwdDlg::TakePassword(BaseField& field, std::string& text, PasswordDigest& digest) {
    const char* typed = field.GetStringValue();
    text = typed ? typed : "";
    digest = text.empty() ? PasswordDigest() : PasswordDigest(text, 0);
    // The field keeps the bars the digest left in place of the typed text.
    field.SetStringValue(text.c_str());
    ready_ = !oldText_.empty() && !newText_.empty() && !confirmText_.empty();
}

void ChangePwdDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case ChangePasswordLayout::kUserName:
        if (const char* text = field->GetStringValue())
            userName_ = text;
        break;
    case ChangePasswordLayout::kOldPassword:
        TakePassword(*field, oldText_, oldDigest_);
        break;
    case ChangePasswordLayout::kNewPassword:
        TakePassword(*field, newText_, newDigest_);
        break;
    case ChangePasswordLayout::kConfirmation:
        TakePassword(*field, confirmText_, confirmDigest_);
        break;
    case ChangePasswordLayout::kOk:
        OnOK();
        break;
    case ChangePasswordLayout::kCancel:
        OnCancel();
        break;
    default:
        break;
    }
}

void ChangePwdDlg::ShowMessage(const std::string& text) {
    KQ_MsgBox box(text, kCaption, this);
    box.DoModal();
}

void ChangePwdDlg::OnOK() {
    if (waiting_)
        return;
    if (!ready_) {
        ShowMessage(kIncompleteText);
        return;
    }
    // The digests are compared because the texts hold just bars by now, and two different
    // passwords of equal length would look the same.
    if (newDigest_ != confirmDigest_) {
        ShowMessage(kMismatchText);
        return;
    }
    auto* command = new ChangePasswordCommand(nullptr, userName_, BytesOf(oldDigest_), BytesOf(newDigest_),
                                              ChangePasswordCommand::kChangePassword, ServerKey(1, 0));
    command->SetNotification(std::make_unique<Completion>(self_));
    // Set before Execute, which may report a failure before it returns. Set afterwards, it would
    // overwrite the reset in OnChangePasswordDone and block each later OK.
    waiting_ = true;
    ShowWindow(false);
    // The command reports through the notification, also when it cannot be sent, and then
    // deletes itself.
    command->Execute();
}

void ChangePwdDlg::OnChangePasswordDone(AsyncCommand* command) {
    waiting_ = false;
    // Any state other than Failed is taken as success. On failure the digests stay as they are, so
    // OK can send them again.
    if (command->GetState() == AsyncCommandState::Failed) {
        const std::string& error = command->GetErrorText();
        ShowMessage(error.empty() ? kUnknownErrorText : error);
        ShowWindow(true);
        return;
    }
    ServerBankRegistry::WritePasswordDigest(ServerBankRegistry::GetSelectedBank(), newDigest_);
    // The guarded pointer is tested at the time of the reply, since the session may have ended
    // during the wait.
    if (session_)
        session_->SetLogon(userName_, newDigest_);
    EndDialog(platform::IDOK);
}

} // namespace TheTovrik
