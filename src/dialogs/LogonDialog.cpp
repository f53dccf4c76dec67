#include "dialogs/LogonDialog.h"

#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/ServerBankRegistry.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "platform/gui/MessageBox.h"
#include "session/ServerConnection.h"
#include "util/Profile.h"

#include <algorithm>

namespace TheTovrik {

namespace L = LogonLayout;

LogonDialog::LogonDialog(std::string* userName, const PasswordDigest& digest, ServerConnection* session,
                         platform::Window* parent)
    : BaseDialog(parent), userName_(userName), digest_(digest), session_(session) {
    LogonLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(L::kName, nullptr);
    for (int32_t id : {L::kPassword})
        if (BaseField* password = Field(id))
            password->SetFormat(ValueField::kPasswordFormat);
    selectedBank_ = ServerBankRegistry::GetSelectedBank();
    FillBankList();
}

LogonDialog::~LogonDialog() {
    std::fill(passwordText_.begin(), passwordText_.end(), PasswordDigest::kWipeCharacter);
}

BaseField* LogonDialog::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

void LogonDialog::ShowCredentials() {
    if (BaseField* name = Field(L::kUserName))
        name->SetStringValue(userName_->c_str());
    if (digest_.GetLength() != 0)
        if (BaseField* password = Field(L::kPassword))
            password->SetStringValue(passwordText_.c_str());
}

bool LogonDialog::OnInitDialog() {
    ShowCredentials();
    return BaseDialog::OnInitDialog();
}

void LogonDialog::SetStatusText(const std::string& text) {
    if (BaseField* status = Field(L::kStatusLine)) {
        status->SetTitle(text.c_str());
        status->Invalidate();
    }
}

void LogonDialog::EnableInput(bool enable) {
    if (BaseField* connect = Field(L::kConnect)) {
        connect->SetEnabled(enable);
        connect->Invalidate();
    }
    if (BaseField* name = Field(L::kUserName))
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
    case L::kUserName:
        if (const char* text = field->GetStringValue())
            *userName_ = text;
        break;
    case L::kPassword:
        TakePassword(*field);
        break;
    case L::kConnect:
        OnOK();
        break;
    case L::kCancel:
        OnCancel();
        break;
    case L::kSettings:
        OnSettings();
        break;
    case L::kBankSelector:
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
    auto* selector = dynamic_cast<ListField*>(Field(L::kBankSelector));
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
        session_->Connect(-1, bank);
    }
    if (BaseField* connect = Field(L::kConnect)) {
        connect->SetEnabled(false);
        connect->Invalidate();
    }
}

void LogonDialog::OnCancel() {
    ShowWindow(false);
    KQ_MsgBox box(kQuitText, kQuitCaption, false, false, true, true, this);
    if (box.DoModal() == platform::IDOK) {
        EndDialog(platform::IDCANCEL);
        if (platform::Window* main = GetParentWnd())
            main->PostMessage(platform::WM_CLOSE, 0, 1);
        return;
    }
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
