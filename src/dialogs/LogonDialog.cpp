#include "dialogs/LogonDialog.h"

#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/ServerBankRegistry.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "platform/gui/DesktopOpener.h"
#include "platform/gui/MessageBox.h"
#include "session/ServerConnection.h"
#include "util/Profile.h"

#include <algorithm>

namespace TheTovrik {

LogonDialog::LogonDialog(std::string* userName, const PasswordDigest& digest, ServerConnection* session,
                         platform::Window* parent)
    : BaseDialog(parent), userName_(userName), digest_(digest), session_(session) {
    LogonLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(LogonLayout::kName, nullptr);
    SetDefaultButton(LogonLayout::kConnect);
    AddPictureField(LogonLayout::kPicture);
    for (int32_t id : {LogonLayout::kPassword})
        if (BaseField* password = Field(id))
            password->SetFormat(ValueField::kPasswordFormat);
    selectedBank_ = ServerBankRegistry::GetSelectedBank();
    FillBankList();
    // The link opens the page the settings name; the field opens nothing but a web address.
    if (BaseField* forgot = Field(LogonLayout::kForgotPassword))
        forgot->SetToolTip(GetProfileString("", kForgotPasswordUrlValue, "").c_str());
}

LogonDialog::~LogonDialog() {
    std::fill(passwordText_.begin(), passwordText_.end(), PasswordDigest::kWipeCharacter);
}

BaseField* LogonDialog::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

void LogonDialog::ShowCredentials() {
    if (BaseField* name = Field(LogonLayout::kUserName))
        name->SetStringValue(userName_->c_str());
    if (digest_.GetLength() != 0)
        if (BaseField* password = Field(LogonLayout::kPassword))
            password->SetStringValue(passwordText_.c_str());
}

bool LogonDialog::OnInitDialog() {
    ShowCredentials();
    const bool result = BaseDialog::OnInitDialog();
    // The keyboard starts on what is still to be typed: the name, or the password of a known name.
    if (FieldList* list = GetFieldList()) {
        BeginFocusMode();
        list->SetFocusField(Field(userName_->empty() ? LogonLayout::kUserName : LogonLayout::kPassword));
    }
    return result;
}

bool LogonDialog::PreTranslateMessage(platform::UINT message, platform::WPARAM wParam) {
    const bool enter = wParam == platform::VK_RETURN;
    if (message != platform::WM_KEYDOWN || (!enter && wParam != platform::VK_ESCAPE))
        return BaseDialog::PreTranslateMessage(message, wParam);
    // Enter connects as the check mark does; while an editor is open it is the editor's.
    const FieldList* list = GetFieldList();
    if (list && list->GetActiveWidget())
        return false;
    if (!enter) {
        // The focus mark the dialog opens with does not keep Escape from asking to quit.
        OnCancel();
        return true;
    }
    const BaseField* connect = Field(LogonLayout::kConnect);
    if (connect && connect->IsEnabled())
        OnOK();
    return true;
}

void LogonDialog::SetStatusText(const std::string& text) {
    if (BaseField* status = Field(LogonLayout::kStatusLine)) {
        status->SetTitle(text.c_str());
        status->Invalidate();
    }
}

void LogonDialog::EnableInput(bool enable) {
    if (BaseField* connect = Field(LogonLayout::kConnect)) {
        connect->SetEnabled(enable);
        connect->Invalidate();
    }
    if (BaseField* name = Field(LogonLayout::kUserName))
        if (const char* text = name->GetStringValue())
            *userName_ = text;
}

void LogonDialog::CloseWithResult(int code) {
    if (settings_) {
        if (FieldList* list = settings_->GetFieldList())
            list->CloseActiveWidget(false);
        settings_->EndDialog(code);
    }
    if (FieldList* list = GetFieldList())
        list->CloseActiveWidget(false);
    EndDialog(code);
}

void LogonDialog::TakePassword(BaseField& field) {
    const char* typed = field.GetStringValue();
    std::string text = typed ? typed : "";
    passwordTyped_ = true;
    if (text.empty()) {
        digest_.Wipe();
        passwordText_.clear();
        return;
    }
    // The clear text lives no longer than this: the digest overwrites it with bars, and the
    // field keeps the bars.
    digest_ = PasswordDigest(text, 0);
    passwordText_ = text;
    field.SetStringValue(passwordText_.c_str());
}

void LogonDialog::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case LogonLayout::kUserName:
        if (const char* text = field->GetStringValue())
            *userName_ = text;
        break;
    case LogonLayout::kPassword:
        TakePassword(*field);
        break;
    case LogonLayout::kConnect:
        OnOK();
        break;
    case LogonLayout::kCancel:
        OnCancel();
        break;
    case LogonLayout::kSettings:
        OnSettings();
        break;
    case LogonLayout::kForgotPassword:
        if (!platform::IsWebAddress(field->GetToolTip())) {
            KQ_MsgBox box(kNoRecoveryPageText, kForgotPasswordCaption, this);
            box.DoModal();
        }
        break;
    case LogonLayout::kBankSelector:
        if (auto* selector = dynamic_cast<ListField*>(field)) {
            selectedBank_ = std::max(0, selector->GetSelectedIndex());
            ServerBankRegistry::SetSelectedBank(selectedBank_);
            LoadBankLogon();
        }
        break;
    default:
        break;
    }
}

void LogonDialog::FillBankList() {
    const std::vector<std::string> banks = ServerBankRegistry::EnumerateBanks();
    bankList_ = ServerBankRegistry::BankListText(banks);
    auto* selector = dynamic_cast<ListField*>(Field(LogonLayout::kBankSelector));
    if (!selector || banks.empty() || bankList_.empty())
        return;
    selector->SetListText(bankList_.c_str());
    selector->SelectIndex(selectedBank_);
}

void LogonDialog::LoadBankLogon() {
    if (!ServerBankRegistry::FindBankRoot(selectedBank_))
        return;
    const std::string name =
        GetProfileString(ServerBankRegistry::BankSection(selectedBank_), ServerBankRegistry::kLogonName, "");
    // A bank without a stored digest keeps the one shown.
    if (std::optional<PasswordDigest> stored = ServerBankRegistry::ReadPasswordDigest(selectedBank_))
        digest_ = *stored;
    if (!name.empty())
        *userName_ = name;
    ShowCredentials();
}

void LogonDialog::OnOK() {
    const int bank = ServerBankRegistry::GetSelectedBank();
    const std::string section = ServerBankRegistry::BankSection(bank);
    const std::string storedName = GetProfileString(section, ServerBankRegistry::kLogonName, "");
    // A name the user did not change stays where it was read: written again under the user root
    // it would make a bank given by the machine settings the user's own, whose servers and
    // password would from then on be looked up there.
    if (storedName.empty())
        ServerBankRegistry::SetLogonName(*userName_);
    else if (!userName_->empty() && *userName_ != storedName)
        ServerBankRegistry::WriteLogonName(bank, *userName_);
    if (!userName_->empty() && storedName.empty() &&
        ServerBankRegistry::FindBankRoot(bank) == platform::kHKeyCurrentUser)
        ServerBankRegistry::WriteLogonName(bank, *userName_);
    if (passwordTyped_ && digest_.GetLength() != 0)
        ServerBankRegistry::WritePasswordDigest(bank, digest_);
    passwordTyped_ = false;
    if (session_) {
        session_->SetLogon(*userName_, digest_);
        // Connected already: a session that logged on again by itself leaves nothing to do here.
        if (!session_->Connect(-1, bank) && session_->GetLinkStatus().GetState() == LinkStatus::kStateLoggedOn) {
            CloseWithResult(kLogonFinished);
            return;
        }
    }
    if (BaseField* connect = Field(LogonLayout::kConnect)) {
        connect->SetEnabled(false);
        connect->Invalidate();
    }
}

void LogonDialog::OnCancel() {
    ShowWindow(false);
    KQ_MsgBox box(kQuitText, kQuitCaption, false, false, true, true, this);
    if (box.DoModal() == platform::IDOK) {
        EndDialog(platform::IDCANCEL);
        if (quitAction_)
            quitAction_();
        else if (platform::Window* main = GetParentWnd())
            main->PostMessage(platform::WM_CLOSE, 0, 1);
        return;
    }
    // The logon may have finished while the question was up: an ended dialog stays hidden.
    if (!IsEnded())
        ShowWindow(true);
}

void LogonDialog::OnSettings() {
    if (!settingsRunner_)
        return;
    ShowWindow(false);
    const int result = settingsRunner_(*this);
    settings_ = nullptr;
    if (result == platform::IDOK) {
        selectedBank_ = ServerBankRegistry::GetSelectedBank();
        *userName_ = ServerBankRegistry::ReadLogonName(selectedBank_);
        std::optional<PasswordDigest> stored = ServerBankRegistry::ReadPasswordDigest(selectedBank_);
        if (!stored)
            stored = ServerBankRegistry::GetLogonPassword();
        if (stored) {
            digest_ = *stored;
            passwordText_ = kBarPlaceholder;
        }
        ShowCredentials();
        FillBankList();
        EnableInput(true);
    }
    if (result == kLogonFinished)
        return;
    ShowWindow(true);
    if (ServerBankRegistry::GetAutoLogon())
        OnOK();
}

} // namespace TheTovrik
