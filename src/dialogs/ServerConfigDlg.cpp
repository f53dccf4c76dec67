/*
 * Runs the connection settings dialog, either on its own or opened from the logon. The constructor
 * fills the fields from ServerBankRegistry and TunnelSettings; OnFieldEvent then takes each edit,
 * updates the members and raises change flags, and SaveBank uses those flags to decide what is
 * written back. The server rows and tunnel values are not copied on edit but read from their
 * fields when saving. OK in the normal mode saves and then drops and reopens the connection, while
 * in logon mode it only saves and hands over the logon.
 */
#include "dialogs/ServerConfigDlg.h"

#include "controls/BaseWidget.h"
#include "controls/EditorLayouts.h"
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/ServerBankRegistry.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/MessageBox.h"
#include "session/ActiveImages.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerConversationRestore.h"
#include "session/ServerImages.h"
#include "session/TunnelSettings.h"
#include "util/TextCase.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int kDefaultPort = 8200;
constexpr int kDefaultRetry = 1;
constexpr ServerKey kDefaultServer{1, 0};
// The colours of a disabled bitmap ("Transform Bitmap Disabled Light" and "... Dark").
constexpr int32_t kDisabledBack = 69;
constexpr int32_t kDisabledTitle = 70;

// The proxy the system gives programs (the environment's, as the tunnel itself takes it):
// [scheme://][user[:password]@]host[:port][/...].
struct SystemProxy {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// Takes "u:p@gate:3128/x" apart as follows: the text is cut at the slash, the last @ splits off u
// and p, and the last colon leaves host gate and port 3128. Without a colon the port stays 0,
// which the caller treats as not given. Nothing is returned when no variable is set or the host
// comes out empty.
std::optional<SystemProxy> ReadSystemProxy(bool secure) {
    static constexpr const char* kSecureNames[] = {"https_proxy", "HTTPS_PROXY"};
    static constexpr const char* kPlainNames[] = {"http_proxy", "HTTP_PROXY"};
    std::string text;
    // The lower-case name wins, and a variable that is set but empty is passed over as if it were
    // missing.
    for (const char* name : secure ? kSecureNames : kPlainNames)
        if (const char* value = std::getenv(name); value && *value) {
            text = value;
            break;
        }
    if (text.empty())
        return std::nullopt;
    // The scheme must go before the cut at the first slash, or that cut would hit the slashes of
    // "://" and lose the host.
    if (const size_t scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    text = text.substr(0, text.find('/'));
    SystemProxy proxy;
    // Searching from the end lets a password contain an @ itself; the first colon then ends the
    // user name, so a password may hold colons too.
    if (const size_t at = text.rfind('@'); at != std::string::npos) {
        const std::string credentials = text.substr(0, at);
        const size_t colon = credentials.find(':');
        proxy.user = credentials.substr(0, colon);
        if (colon != std::string::npos)
            proxy.password = credentials.substr(colon + 1);
        text.erase(0, at + 1);
    }
    const size_t colon = text.rfind(':');
    proxy.host = text.substr(0, colon);
    if (colon != std::string::npos)
        proxy.port = std::atoi(text.c_str() + colon + 1);
    if (proxy.host.empty())
        return std::nullopt;
    return proxy;
}

} // namespace

ServerConfigDlg::ServerConfigDlg(ServerConnection* session, platform::Window* parent)
    : BaseDialog(parent), session_(session) {
    // The order matters. The layout is registered before it is loaded by name, the password fields
    // get their hidden format before values arrive, and the bank number is read before the list
    // and the bank that depend on it. ShowTunnelFields comes after both loads, because LoadBank
    // sets the toggle it reads and SetText clears the blank state it sets.
    ServerConfigLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(ServerConfigLayout::kName, nullptr);
    for (int32_t id : {ServerConfigLayout::kPassword, ServerConfigLayout::kProxyPassword})
        if (BaseField* field = Field(id))
            field->SetFormat(ValueField::kPasswordFormat);
    autoLogon_ = ServerBankRegistry::GetAutoLogon();
    if (BaseField* toggle = Field(ServerConfigLayout::kAutoLogon))
        toggle->SetIntValue(autoLogon_ ? 1 : 0);
    selectedBank_ = ServerBankRegistry::GetSelectedBank();
    FillBankList();
    LoadBank();
    LoadTunnelSettings();
    ShowTunnelFields();
    // The password can be changed only over a session that is logged on, so the button is disabled
    // without one.
    const bool connected = session_ && session_->GetLinkStatus().GetState() == LinkStatus::kStateLoggedOn;
    if (BaseField* change = Field(ServerConfigLayout::kChangePassword))
        change->SetEnabled(connected);
}

ServerConfigDlg::~ServerConfigDlg() {
    // The kept text is overwritten in place before its string is freed.
    std::fill(passwordText_.begin(), passwordText_.end(), PasswordDigest::kWipeCharacter);
}

BaseField* ServerConfigDlg::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

// A missing field and a null value both read as empty text, so callers need no checks of their
// own.
std::string ServerConfigDlg::TextOf(int32_t id) const {
    BaseField* field = Field(id);
    const char* text = field ? field->GetStringValue() : nullptr;
    return text ? text : "";
}

// The state is cleared after the value is set, so a blank mark does not outlive the new text. Code
// that wants a field blank must mark it after this call.
void ServerConfigDlg::SetText(int32_t id, const std::string& text) {
    if (BaseField* field = Field(id)) {
        field->SetStringValue(text.c_str());
        field->ClearState();
    }
}

// The flag makes OnOK take its short path, which saves and sets the logon but does not reconnect.
void ServerConfigDlg::SetLogonMode() {
    logonMode_ = true;
    if (BaseField* apply = Field(ServerConfigLayout::kApply))
        apply->SetVisible(false);
    if (BaseField* ok = Field(ServerConfigLayout::kApplyAndReconnect))
        ok->SetTitle("%OK");
    // Opened from the logon, its OK is the answer the logon waits for.
    SetDefaultButton(ServerConfigLayout::kApplyAndReconnect);
}

void ServerConfigDlg::FillBankList() {
    const std::vector<std::string> banks = ServerBankRegistry::EnumerateBanks();
    bankList_ = ServerBankRegistry::BankListText(banks);
    auto* selector = dynamic_cast<ListField*>(Field(ServerConfigLayout::kBankSelector));
    if (banks.empty() || bankList_.empty())
        return;
    // This is the highest bank number in use, 2 for three banks, and CreateBank counts on from it.
    // With no banks it stays unchanged, and so does the selector.
    lastBank_ = static_cast<int>(banks.size()) - 1;
    if (selector) {
        selector->SetListText(bankList_.c_str());
        selector->SelectIndex(selectedBank_);
    }
}

// A bank found in neither root returns at once and leaves all fields as they were. The user name
// falls back to the application section's, but the password does not, so a bank without one shows
// an empty password field.
void ServerConfigDlg::LoadBank() {
    ServerBank bank;
    if (!ServerBankRegistry::ReadBank(selectedBank_, bank))
        return;
    userName_ = bank.LogonName.empty() ? ServerBankRegistry::GetLogonName() : bank.LogonName;
    // Wiped first, so that a bank without a stored password does not keep the digest of the bank
    // shown before.
    digest_.Wipe();
    if (bank.LogonPassword)
        digest_ = *bank.LogonPassword;
    if (BaseField* tunnel = Field(ServerConfigLayout::kHttpTunnel))
        tunnel->SetIntValue(bank.UseHttpTunnel ? 1 : 0);
    // The row counter is shared by two loops: with three servers the first fills rows 0 to 2 and
    // leaves it at 3, and the second blanks the rest, so no row of the former bank stays visible.
    int row = 0;
    for (; row < ServerConfigLayout::kRows && row < static_cast<int>(bank.Servers.size()); ++row) {
        const ServerRow& server = bank.Servers[static_cast<size_t>(row)];
        FillServerRow(row, server.Name, server.Port ? std::to_string(*server.Port) : "", server.Retry);
    }
    SetText(ServerConfigLayout::kUserName, userName_);
    // Bars stand in for a stored password; only its digest is known here, so there is no text to
    // show.
    SetText(ServerConfigLayout::kPassword, digest_.GetLength() != 0 ? kStoredPasswordBars : "");
    for (; row < ServerConfigLayout::kRows; ++row)
        FillServerRow(row, "", "", kDefaultRetry);

    std::string host;
    std::string extra;
    int port = 0;
    // The line about the current server is written only when the session can name its address;
    // otherwise the layout's title stays.
    if (session_ && session_->GetServerAddress(host, extra, port)) {
        ServerImages* images = ServerConnectionDirectory::FindImageHost(kDefaultServer);
        const int running = images ? images->GetActiveImages().GetRowCount() : 0;
        const std::string text =
            "Currently Using " + ToUpperAscii(host) + "  :  Has " + std::to_string(running) + " Images Running";
        if (BaseField* current = Field(ServerConfigLayout::kCurrentlyUsing))
            current->SetTitle(text.c_str());
    }
}

void ServerConfigDlg::FillServerRow(int row, const std::string& name, const std::string& port, int retry) {
    SetText(ServerConfigLayout::kServerNames + row, name);
    BaseField* portField = Field(ServerConfigLayout::kServerPorts + row);
    BaseField* retryField = Field(ServerConfigLayout::kServerRetries + row);
    if (!portField || !retryField)
        return;
    // A missing port blanks the retry too, whatever retry was passed. SaveBank and
    // CompactServerRows read this blank state as "not given", which a number such as 0 could not
    // express.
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
    SetText(ServerConfigLayout::kTunnelUrl, tunnel.Url);
    BaseField* port = Field(ServerConfigLayout::kProxyPort);
    // The stored port is set first, so it remains when the system's proxy below comes without one.
    if (port)
        port->SetIntValue(tunnel.ProxyServerPort);
    if (!tunnel.ProxyServerName.empty()) {
        SetText(ServerConfigLayout::kProxyServer, tunnel.ProxyServerName);
        SetText(ServerConfigLayout::kProxyUser, tunnel.ProxyUserName);
        SetText(ServerConfigLayout::kProxyPassword, tunnel.ProxyPassword);
        return;
    }
    // None configured: the system's proxy is shown, the one the tunnel would go through.
    const bool secure = tunnel.Url.rfind("https:", 0) == 0;
    if (const std::optional<SystemProxy> system = ReadSystemProxy(secure)) {
        SetText(ServerConfigLayout::kProxyServer, system->host);
        if (port && system->port > 0)
            port->SetIntValue(system->port);
        SetText(ServerConfigLayout::kProxyUser, system->user);
        SetText(ServerConfigLayout::kProxyPassword, system->password);
    }
}

void ServerConfigDlg::ShowTunnelFields() {
    BaseField* toggle = Field(ServerConfigLayout::kHttpTunnel);
    const bool on = toggle && toggle->GetIntValue() != 0;
    // The loop relies on the tunnel field ids being consecutive from kTunnelUrl to kProxyPassword;
    // a field numbered outside that range would not follow the toggle.
    for (int32_t id = ServerConfigLayout::kTunnelUrl; id <= ServerConfigLayout::kProxyPassword; ++id)
        if (BaseField* field = Field(id)) {
            field->SetEnabled(on);
            field->SetState(on ? BaseField::kStateNormal : BaseField::kStateBlank);
            // Disabled, a value field still paints as one that waits for input: greyed, these
            // show that they take none while the tunnel is off.
            field->SetBackColor(on ? BaseField::kDefaultColor : kDisabledBack);
            field->SetTitleForeColor(on ? BaseField::kDefaultColor : kDisabledTitle);
            field->Invalidate();
        }
}

// Closes gaps in the server rows while keeping their order, then completes half-filled rows. Each
// empty row takes the next named one below it: with A, empty, C the row of C moves up to index 1
// and index 2 becomes empty, to be filled in its turn. Once no named row is left, the remaining
// rows are blanked.
void ServerConfigDlg::CompactServerRows() {
    // A row counts as named only if its name is neither marked blank nor empty, because a field in
    // the blank state can still return text.
    const auto named = [this](int row) {
        BaseField* name = Field(ServerConfigLayout::kServerNames + row);
        return name && name->GetState() != BaseField::kStateBlank &&
               !TextOf(ServerConfigLayout::kServerNames + row).empty();
    };
    for (int i = 0; i < ServerConfigLayout::kRows; ++i) {
        BaseField* name = Field(ServerConfigLayout::kServerNames + i);
        BaseField* port = Field(ServerConfigLayout::kServerPorts + i);
        BaseField* retry = Field(ServerConfigLayout::kServerRetries + i);
        if (!name || !port || !retry)
            continue;
        // The text of a blank name is dropped here, so the tests below need to look at the text
        // alone.
        if (name->GetState() == BaseField::kStateBlank)
            SetText(ServerConfigLayout::kServerNames + i, "");
        if (TextOf(ServerConfigLayout::kServerNames + i).empty()) {
            int j = i + 1;
            while (j < ServerConfigLayout::kRows && !named(j))
                ++j;
            if (j < ServerConfigLayout::kRows) {
                BaseField* fromPort = Field(ServerConfigLayout::kServerPorts + j);
                BaseField* fromRetry = Field(ServerConfigLayout::kServerRetries + j);
                SetText(ServerConfigLayout::kServerNames + i, TextOf(ServerConfigLayout::kServerNames + j));
                // A value clears the blank state, so the state follows the value.
                port->SetIntValue(fromPort->GetIntValue());
                port->SetState(fromPort->GetState());
                retry->SetIntValue(fromRetry->GetIntValue());
                retry->SetState(fromRetry->GetState());
                SetText(ServerConfigLayout::kServerNames + j, "");
                fromPort->MarkState();
                fromRetry->MarkState();
            } else {
                port->MarkState();
                retry->MarkState();
            }
        }
        // A name without a port gets both defaults, 8200 and 1, even when a retry was typed. This
        // runs after the move, so it also completes a row that has just come up.
        if (!TextOf(ServerConfigLayout::kServerNames + i).empty() &&
            port->GetState() == BaseField::kStateBlank) {
            port->SetIntValue(kDefaultPort);
            port->ClearState();
            retry->SetIntValue(kDefaultRetry);
            retry->ClearState();
        }
        // A named row given only its port tries its server once, as a stored row without a retry.
        if (!TextOf(ServerConfigLayout::kServerNames + i).empty() &&
            retry->GetState() == BaseField::kStateBlank) {
            retry->SetIntValue(kDefaultRetry);
            retry->ClearState();
        }
    }
    // Raised even when no row moved, so opening or closing the list is enough for SaveBank to
    // write the settings.
    settingsChanged_ = true;
}

// Credentials and settings have separate flags, so a changed user name is stored without rewriting
// the servers, and the other way round. The name goes first: WritePasswordDigest accepts only a
// bank key the current user already has, and the name is written to that same section.
void ServerConfigDlg::SaveBank() {
    if (userNameChanged_) {
        ServerBankRegistry::WriteLogonName(selectedBank_, userName_);
        // The typed password became its digest when it was entered.
        if (passwordChanged_ && digest_.GetLength() != 0)
            ServerBankRegistry::WritePasswordDigest(selectedBank_, digest_);
    }
    if (!settingsChanged_)
        return;
    BaseField* tunnel = Field(ServerConfigLayout::kHttpTunnel);
    ServerBankRegistry::WriteUseHttpTunnel(selectedBank_, tunnel && tunnel->GetIntValue() != 0);
    BaseField* toggle = Field(ServerConfigLayout::kAutoLogon);
    autoLogon_ = toggle && toggle->GetIntValue() != 0;
    ServerBankRegistry::SetAutoLogon(autoLogon_);
    // All rows are handed over, unnamed ones included, since WriteServers does the numbering. A
    // blank port stays unset and is stored there as the default port; a blank retry keeps the
    // row's initial 1.
    std::vector<ServerRow> rows;
    for (int i = 0; i < ServerConfigLayout::kRows; ++i) {
        ServerRow row;
        row.Name = TextOf(ServerConfigLayout::kServerNames + i);
        BaseField* port = Field(ServerConfigLayout::kServerPorts + i);
        BaseField* retry = Field(ServerConfigLayout::kServerRetries + i);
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
    tunnel.Url = TextOf(ServerConfigLayout::kTunnelUrl);
    tunnel.ProxyServerName = TextOf(ServerConfigLayout::kProxyServer);
    if (BaseField* port = Field(ServerConfigLayout::kProxyPort))
        tunnel.ProxyServerPort = port->GetIntValue();
    tunnel.ProxyUserName = TextOf(ServerConfigLayout::kProxyUser);
    tunnel.ProxyPassword = TextOf(ServerConfigLayout::kProxyPassword);
    tunnel.Write();
    // The local copy of the proxy password is overwritten once it has been written.
    std::fill(tunnel.ProxyPassword.begin(), tunnel.ProxyPassword.end(), PasswordDigest::kWipeCharacter);
}

// The new logon is handed to the session before the old link is dropped, so that Connect runs with
// the credentials just entered. Without a session nothing happens, and the settings are merely
// saved.
void ServerConfigDlg::Reconnect() {
    if (!session_)
        return;
    session_->SetLogon(userName_, digest_);
    // The open views come back after the logon on the changed settings only when the user asked.
    if (reviveImages_ && !ServerConversationRestore::Pause())
        ServerConversationRestore::Start();
    session_->Disconnect();
    session_->Connect(-1, selectedBank_);
}

void ServerConfigDlg::OnOK() {
    // The caller does the connecting in this mode, so neither the image hooks nor Reconnect run.
    if (logonMode_) {
        SaveBank();
        if (session_)
            session_->SetLogon(userName_, digest_);
        SaveTunnelSettings();
        EndDialog(platform::IDOK);
        return;
    }
    BaseField* revive = Field(ServerConfigLayout::kReviveImages);
    // Read before the rest, because both Reconnect and the closing hook depend on the choice.
    reviveImages_ = revive && revive->GetIntValue() != 0;
    // The hook must run before Reconnect, which drops the connection. Both hooks are optional and
    // are called only when installed.
    if (hooks_.saveOpenImages)
        hooks_.saveOpenImages();
    SaveBank();
    SaveTunnelSettings();
    Reconnect();
    if (hooks_.reconnected)
        hooks_.reconnected(reviveImages_);
    EndDialog(platform::IDOK);
}

bool ServerConfigDlg::OnInitDialog() {
    const bool result = BaseDialog::OnInitDialog();
    // The check box is a control of its own over its field.
    if (BaseField* revive = Field(ServerConfigLayout::kReviveImages))
        revive->CreateControl(false);
    return result;
}

// Shows or hides three cells per row and the three headings. The window size is worked out after
// the cells are switched, and the top left corner stays put: with left at 100 and a needed width
// of 400 the right edge goes to 500. Before the window exists only the visibility changes.
void ServerConfigDlg::ShowServerList(bool show) {
    serverListShown_ = show;
    for (int i = 0; i < ServerConfigLayout::kRows; ++i)
        for (int32_t base : {ServerConfigLayout::kServerNames, ServerConfigLayout::kServerPorts,
                             ServerConfigLayout::kServerRetries})
            if (BaseField* cell = Field(base + i))
                cell->SetVisible(show);
    for (int32_t heading = ServerConfigLayout::kHeadings; heading < ServerConfigLayout::kHeadings + 3;
         ++heading)
        if (BaseField* cell = Field(heading))
            cell->SetVisible(show);
    // The window grows to take the rows, and gives the room back when they go.
    if (GetSafeHwnd() != 0) {
        const platform::RECT now = GetWindowRect();
        const platform::SIZE needed = NeededSize();
        MoveWindow(platform::RECT{now.left, now.top, now.left + needed.cx, now.top + needed.cy});
        Invalidate(true);
    }
}

// Runs twice for one bank. The first click finds no active editor, opens the keyboard and returns;
// when the keyboard's OK brings the same button back, the editor is active and holds the name.
// With the list "A|B" and last number 1, typing C writes bank 2, extends the list to "A|B|C" and
// selects it.
void ServerConfigDlg::CreateBank(BaseField& button) {
    FieldList* list = GetFieldList();
    auto* editor = list ? dynamic_cast<ValueWidget*>(list->GetActiveWidget()) : nullptr;
    if (!editor) {
        // The name is typed first; the keyboard's OK comes back here with it.
        if (WidgetFactory* factory = GetWidgetFactory())
            factory->CreateKeyBoardWidget(button, EditorLayouts::kKeyBoard);
        return;
    }
    settingsChanged_ = true;
    const std::string name = editor->GetStringValue();
    if (name.empty())
        return;
    // For the very first bank there is nothing to separate and no number to step past, so the last
    // number is used as it is.
    if (!bankList_.empty()) {
        bankList_ += "|";
        ++lastBank_;
    }
    bankList_ += name;
    ServerBankRegistry::WriteBankName(lastBank_, name);
    selectedBank_ = lastBank_;
    ServerBankRegistry::SetSelectedBank(selectedBank_);
    if (auto* selector = dynamic_cast<ListField*>(Field(ServerConfigLayout::kBankSelector))) {
        selector->SetListText(bankList_.c_str());
        selector->SelectIndex(selectedBank_);
        selector->Invalidate();
    }
    // Loading must follow the write of the name, since LoadBank returns early for a bank whose key
    // does not exist. It then clears the server rows left from the previous bank.
    LoadBank();
    Invalidate(true);
}

// Unsaved settings are offered for saving first, because this dialog closes afterwards whatever
// the password dialog returns. Any answer but Yes goes on without saving. The result is IDCANCEL,
// and no reconnect takes place here.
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
    // The password dialog gets this dialog's parent as its own, because this one has just been
    // hidden.
    ChangePwdDlg change(user, session_.Get(), GetParentWnd());
    change.DoModal();
    EndDialog(platform::IDCANCEL);
}

// Fields without a case need no action here: the server rows, for example, are read from their
// fields in SaveBank.
void ServerConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    const int32_t id = field->GetId();
    switch (id) {
    case ServerConfigLayout::kApplyAndReconnect:
        OnOK();
        break;
    case ServerConfigLayout::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    case ServerConfigLayout::kApply:
        // Apply stores everything but keeps the dialog open and the connection as it is. Clearing
        // the flag keeps OnChangePassword from asking about settings already saved.
        SaveBank();
        SaveTunnelSettings();
        settingsChanged_ = false;
        break;
    case ServerConfigLayout::kBankSelector:
        if (auto* selector = dynamic_cast<ListField*>(field)) {
            // A negative index, meaning nothing is selected, is taken as bank 0.
            selectedBank_ = std::max(0, selector->GetSelectedIndex());
            settingsChanged_ = true;
            LoadBank();
        }
        break;
    case ServerConfigLayout::kAutoLogon:
        settingsChanged_ = true;
        break;
    case ServerConfigLayout::kUserName: {
        const std::string text = TextOf(ServerConfigLayout::kUserName);
        // Case is ignored, so retyping the same name in other letters is no change and is not
        // stored.
        if (!EqualsIgnoringCase(text, userName_)) {
            userName_ = text;
            userNameChanged_ = true;
        }
        break;
    }
    case ServerConfigLayout::kPassword: {
        // The clear text lives no longer than this: the digest leaves bars in its place.
        std::string typed = TextOf(ServerConfigLayout::kPassword);
        // Both flags are raised because SaveBank looks at the password only inside its user name
        // branch; with the password flag alone, the new digest would not be stored.
        passwordChanged_ = userNameChanged_ = true;
        // Emptying the field wipes the digest used for the next logon, but lowering the flag
        // leaves the stored one alone.
        if (typed.empty()) {
            digest_.Wipe();
            passwordChanged_ = false;
        } else {
            digest_ = PasswordDigest(typed, 0);
            passwordText_ = typed;
            SetText(ServerConfigLayout::kPassword, passwordText_);
        }
        break;
    }
    case ServerConfigLayout::kHttpTunnel:
        settingsChanged_ = true;
        ShowTunnelFields();
        break;
    case ServerConfigLayout::kServerList:
        // Rows are tidied before the list is shown or hidden, so gaps and missing defaults are
        // settled on every switch.
        CompactServerRows();
        ShowServerList(!serverListShown_);
        break;
    case ServerConfigLayout::kCreateBank:
        CreateBank(*field);
        break;
    case ServerConfigLayout::kChangePassword:
        OnChangePassword();
        break;
    default:
        break;
    }
}

} // namespace TheTovrik
