#include "dialogs/ServerConfigDlg.h"

#include "dialogs/ChangePwdDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/ServerBankRegistry.h"
#include "session/TunnelSettings.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "platform/gui/MessageBox.h"
#include "session/ServerConnection.h"
#include "session/ServerConversationRestore.h"
#include "util/TextCase.h"

#include <algorithm>
#include <vector>

namespace TheTovrik {

namespace L = ServerConfigLayout;

namespace {

constexpr int kDefaultPort = 8200;
constexpr int kDefaultRetry = 1;

} // namespace

ServerConfigDlg::ServerConfigDlg(ServerConnection* session, platform::Window* parent)
    : BaseDialog(parent), session_(session) {
    ServerConfigLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(L::kName, nullptr);
    for (int32_t id : {L::kPassword, L::kProxyPassword})
        if (BaseField* field = Field(id))
            field->SetFormat(ValueField::kPasswordFormat);
    autoLogon_ = ServerBankRegistry::GetAutoLogon();
    if (BaseField* toggle = Field(L::kAutoLogon))
        toggle->SetIntValue(autoLogon_ ? 1 : 0);
    selectedBank_ = ServerBankRegistry::GetSelectedBank();
    FillBankList();
    LoadBank();
    LoadTunnelSettings();
    ShowTunnelFields();
    const bool connected = session_ && session_->GetLinkStatus().GetState() == LinkStatus::kStateLoggedOn;
    if (BaseField* change = Field(L::kChangePassword))
        change->SetEnabled(connected);
}

ServerConfigDlg::~ServerConfigDlg() {
    std::fill(passwordText_.begin(), passwordText_.end(), PasswordDigest::kWipeCharacter);
}

BaseField* ServerConfigDlg::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

std::string ServerConfigDlg::TextOf(int32_t id) const {
    BaseField* field = Field(id);
    const char* text = field ? field->GetStringValue() : nullptr;
    return text ? text : "";
}

void ServerConfigDlg::SetText(int32_t id, const std::string& text) {
    if (BaseField* field = Field(id)) {
        field->SetStringValue(text.c_str());
        field->ClearState();
    }
}

void ServerConfigDlg::SetLogonMode() {
    logonMode_ = true;
    if (BaseField* apply = Field(L::kApply))
        apply->SetVisible(false);
    if (BaseField* ok = Field(L::kApplyAndReconnect))
        ok->SetTitle("%OK");
}

void ServerConfigDlg::FillBankList() {
    const std::vector<std::string> banks = ServerBankRegistry::EnumerateBanks();
    bankList_ = ServerBankRegistry::BankListText(banks);
    auto* selector = dynamic_cast<ListField*>(Field(L::kBankSelector));
    if (banks.empty() || bankList_.empty())
        return;
    lastBank_ = static_cast<int>(banks.size()) - 1;
    if (selector) {
        selector->SetListText(bankList_.c_str());
        selector->SelectIndex(selectedBank_);
    }
}

void ServerConfigDlg::LoadBank() {
    ServerBank bank;
    if (!ServerBankRegistry::ReadBank(selectedBank_, bank))
        return;
    userName_ = bank.LogonName.empty() ? ServerBankRegistry::GetLogonName() : bank.LogonName;
    digest_.Wipe();
    if (bank.LogonPassword)
        digest_ = *bank.LogonPassword;
    if (BaseField* tunnel = Field(L::kHttpTunnel))
        tunnel->SetIntValue(bank.UseHttpTunnel ? 1 : 0);
    int row = 0;
    for (; row < L::kRows && row < static_cast<int>(bank.Servers.size()); ++row) {
        const ServerRow& server = bank.Servers[static_cast<size_t>(row)];
        FillServerRow(row, server.Name, server.Port ? std::to_string(*server.Port) : "", server.Retry);
    }
    SetText(L::kUserName, userName_);
    SetText(L::kPassword, digest_.GetLength() != 0 ? kStoredPasswordBars : "");
    for (; row < L::kRows; ++row)
        FillServerRow(row, "", "", kDefaultRetry);

    std::string host;
    std::string extra;
    int port = 0;
    if (session_ && session_->GetServerAddress(host, extra, port)) {
        const std::string text = "Currently Using " + ToUpperAscii(host);
        if (BaseField* current = Field(L::kCurrentlyUsing))
            current->SetTitle(text.c_str());
    }
}

void ServerConfigDlg::FillServerRow(int row, const std::string& name, const std::string& port, int retry) {
    SetText(L::kServerNames + row, name);
    BaseField* portField = Field(L::kServerPorts + row);
    BaseField* retryField = Field(L::kServerRetries + row);
    if (!portField || !retryField)
        return;
    if (port.empty()) {
        portField->MarkState();
        retryField->MarkState();
        return;
    }
    portField->ClearState();
    retryField->ClearState();
    portField->SetIntValue(std::atoi(port.c_str()));
    retryField->SetIntValue(retry);
}

void ServerConfigDlg::LoadTunnelSettings() {
    const TunnelSettings tunnel = TunnelSettings::Read();
    SetText(L::kTunnelUrl, tunnel.Url);
    SetText(L::kProxyServer, tunnel.ProxyServerName);
    if (BaseField* port = Field(L::kProxyPort))
        port->SetIntValue(tunnel.ProxyServerPort);
    SetText(L::kProxyUser, tunnel.ProxyUserName);
    SetText(L::kProxyPassword, tunnel.ProxyPassword);
}

void ServerConfigDlg::ShowTunnelFields() {
    BaseField* toggle = Field(L::kHttpTunnel);
    const bool on = toggle && toggle->GetIntValue() != 0;
    for (int32_t id = L::kTunnelUrl; id <= L::kProxyPassword; ++id)
        if (BaseField* field = Field(id)) {
            field->SetEnabled(on);
            field->SetState(on ? BaseField::kStateNormal : BaseField::kStateBlank);
            field->Invalidate();
        }
}

void ServerConfigDlg::CompactServerRows() {
    const auto named = [this](int row) {
        BaseField* name = Field(L::kServerNames + row);
        return name && name->GetState() != BaseField::kStateBlank && !TextOf(L::kServerNames + row).empty();
    };
    for (int i = 0; i < L::kRows; ++i) {
        BaseField* name = Field(L::kServerNames + i);
        BaseField* port = Field(L::kServerPorts + i);
        BaseField* retry = Field(L::kServerRetries + i);
        if (!name || !port || !retry)
            continue;
        if (name->GetState() == BaseField::kStateBlank)
            SetText(L::kServerNames + i, "");
        if (TextOf(L::kServerNames + i).empty()) {
            int j = i + 1;
            while (j < L::kRows && !named(j))
                ++j;
            if (j < L::kRows) {
                BaseField* fromPort = Field(L::kServerPorts + j);
                BaseField* fromRetry = Field(L::kServerRetries + j);
                SetText(L::kServerNames + i, TextOf(L::kServerNames + j));
                // A value clears the blank state, so the state follows the value.
                port->SetIntValue(fromPort->GetIntValue());
                port->SetState(fromPort->GetState());
                retry->SetIntValue(fromRetry->GetIntValue());
                retry->SetState(fromRetry->GetState());
                SetText(L::kServerNames + j, "");
                fromPort->MarkState();
                fromRetry->MarkState();
            } else {
                port->MarkState();
                retry->MarkState();
            }
        }
        if (!TextOf(L::kServerNames + i).empty() && port->GetState() == BaseField::kStateBlank) {
            port->SetIntValue(kDefaultPort);
            port->ClearState();
            retry->SetIntValue(kDefaultRetry);
            retry->ClearState();
        }
    }
    settingsChanged_ = true;
}

void ServerConfigDlg::SaveBank() {
    if (userNameChanged_) {
        ServerBankRegistry::WriteLogonName(selectedBank_, userName_);
        // The typed password became its digest when it was entered.
        if (passwordChanged_ && digest_.GetLength() != 0)
            ServerBankRegistry::WritePasswordDigest(selectedBank_, digest_);
    }
    if (!settingsChanged_)
        return;
    BaseField* tunnel = Field(L::kHttpTunnel);
    ServerBankRegistry::WriteUseHttpTunnel(selectedBank_, tunnel && tunnel->GetIntValue() != 0);
    BaseField* toggle = Field(L::kAutoLogon);
    autoLogon_ = toggle && toggle->GetIntValue() != 0;
    ServerBankRegistry::SetAutoLogon(autoLogon_);
    std::vector<ServerRow> rows;
    for (int i = 0; i < L::kRows; ++i) {
        ServerRow row;
        row.Name = TextOf(L::kServerNames + i);
        BaseField* port = Field(L::kServerPorts + i);
        BaseField* retry = Field(L::kServerRetries + i);
        if (port && port->GetState() != BaseField::kStateBlank)
            row.Port = port->GetIntValue();
        if (retry && retry->GetState() != BaseField::kStateBlank)
            row.Retry = retry->GetIntValue();
        rows.push_back(row);
    }
    ServerBankRegistry::WriteServers(selectedBank_, rows);
    ServerBankRegistry::SetSelectedBank(selectedBank_);
}

void ServerConfigDlg::SaveTunnelSettings() {
    TunnelSettings tunnel;
    tunnel.Url = TextOf(L::kTunnelUrl);
    tunnel.ProxyServerName = TextOf(L::kProxyServer);
    if (BaseField* port = Field(L::kProxyPort))
        tunnel.ProxyServerPort = port->GetIntValue();
    tunnel.ProxyUserName = TextOf(L::kProxyUser);
    tunnel.ProxyPassword = TextOf(L::kProxyPassword);
    tunnel.Write();
    std::fill(tunnel.ProxyPassword.begin(), tunnel.ProxyPassword.end(), PasswordDigest::kWipeCharacter);
}

void ServerConfigDlg::Reconnect() {
    if (!session_)
        return;
    session_->SetLogon(userName_, digest_);
    // The open views come back after the logon on the changed settings.
    if (!ServerConversationRestore::Pause())
        ServerConversationRestore::Start();
    session_->Disconnect();
    session_->Connect(-1, selectedBank_);
}

void ServerConfigDlg::OnOK() {
    if (logonMode_) {
        SaveBank();
        if (session_)
            session_->SetLogon(userName_, digest_);
        SaveTunnelSettings();
        EndDialog(platform::IDOK);
        return;
    }
    BaseField* revive = Field(L::kReviveImages);
    reviveImages_ = revive && revive->GetIntValue() != 0;
    if (hooks_.saveOpenImages)
        hooks_.saveOpenImages();
    SaveBank();
    SaveTunnelSettings();
    Reconnect();
    if (hooks_.reconnected)
        hooks_.reconnected(reviveImages_);
    EndDialog(platform::IDOK);
}

void ServerConfigDlg::OnChangePassword() {
    if (settingsChanged_) {
        KQ_MsgBox box(kSaveQuestion, kCaption, true, true, false, false, this);
        if (box.DoModal() == platform::IDYES) {
            SaveBank();
            SaveTunnelSettings();
        }
    }
    const std::string user = session_ ? session_->GetUserName() : userName_;
    ShowWindow(false);
    ChangePwdDlg change(user, session_, GetParentWnd());
    change.DoModal();
    EndDialog(platform::IDCANCEL);
}

void ServerConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    const int32_t id = field->GetId();
    switch (id) {
    case L::kApplyAndReconnect:
        OnOK();
        break;
    case L::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    case L::kApply:
        SaveBank();
        SaveTunnelSettings();
        settingsChanged_ = false;
        break;
    case L::kBankSelector:
        if (auto* selector = dynamic_cast<ListField*>(field)) {
            selectedBank_ = std::max(0, selector->GetSelectedIndex());
            settingsChanged_ = true;
            LoadBank();
        }
        break;
    case L::kAutoLogon:
        settingsChanged_ = true;
        break;
    case L::kUserName: {
        const std::string text = TextOf(L::kUserName);
        if (!EqualsIgnoringCase(text, userName_)) {
            userName_ = text;
            userNameChanged_ = true;
        }
        break;
    }
    case L::kPassword: {
        // The clear text lives no longer than this: the digest leaves bars in its place.
        std::string typed = TextOf(L::kPassword);
        passwordChanged_ = userNameChanged_ = true;
        if (typed.empty()) {
            digest_.Wipe();
            passwordChanged_ = false;
        } else {
            digest_ = PasswordDigest(typed, 0);
            passwordText_ = typed;
            SetText(L::kPassword, passwordText_);
        }
        break;
    }
    case L::kHttpTunnel:
        settingsChanged_ = true;
        ShowTunnelFields();
        break;
    case L::kServerList:
        CompactServerRows();
        serverListShown_ = !serverListShown_;
        for (int i = 0; i < L::kRows; ++i)
            for (int32_t base : {L::kServerNames, L::kServerPorts, L::kServerRetries})
                if (BaseField* cell = Field(base + i))
                    cell->SetVisible(serverListShown_);
        for (int32_t heading = L::kHeadings; heading < L::kHeadings + 3; ++heading)
            if (BaseField* cell = Field(heading))
                cell->SetVisible(serverListShown_);
        break;
    case L::kChangePassword:
        OnChangePassword();
        break;
    default:
        break;
    }
}

} // namespace TheTovrik
