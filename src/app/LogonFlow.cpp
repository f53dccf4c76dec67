/*
 * Turns logon status codes and connection states into text in the logon dialog, message boxes and
 * calls on Site. dialog_ may be empty, so Status and Close do nothing without a dialog, while
 * Refused and the no-servers case bring up a new one. The order of steps within a case matters,
 * since a dialog run by Site can hold the handler until the user is done.
 */
#include "app/LogonFlow.h"

#include "dialogs/LogonDialog.h"
#include "util/Logger.h"

namespace TheTovrik {

void LogonFlow::SetDialog(LogonProgress* dialog) {
    dialog_.Reset(dialog);
}

void LogonFlow::Status(const std::string& text) {
    if (dialog_)
        dialog_->SetStatusText(text);
}

void LogonFlow::Close(int code) {
    if (dialog_)
        dialog_->CloseWithResult(code);
}

void LogonFlow::Refused(const std::string& statusText) {
    if (dialog_) {
        dialog_->SetStatusText(statusText);
        dialog_->EnableInput(true);
    } else {
        site_.RunLogonDialog(statusText);
    }
}

void LogonFlow::OnLogonStatus(uintptr_t code, const std::string& serverText) {
    switch (code) {
    case Connecting:
        Status(kConnectingText);
        break;
    case Verifying:
        Status(kVerifyingText);
        break;
    case Failed:
        // Disconnects first because Refused may run a new logon dialog modally; done afterwards,
        // it would cut the connection that dialog had made.
        site_.Disconnect();
        Refused(kVerificationFailedText);
        break;
    case LoggedIn:
        if (dialog_) {
            dialog_->SetStatusText(kLoggedInText);
            dialog_->CloseWithResult(kLogonFinished);
        }
        if (firstLogonPending_) {
            // Cleared before the steps run, so that a LoggedIn arriving while they are under way
            // does not start them a second time. It stays cleared until SetFirstLogonPending sets
            // it again.
            firstLogonPending_ = false;
            site_.RunFirstLogonSteps();
        }
        break;
    case LastAttempt:
        site_.ShowBox(kLastAttemptText);
        // Looked at only after the box call returns, since the dialog may have ended in the
        // meantime.
        if (dialog_) {
            dialog_->SetStatusText(kVerificationFailedText);
            dialog_->EnableInput(true);
        }
        site_.Disconnect();
        break;
    case LockedOut:
        site_.ShowBox(kLockedOutText);
        site_.Disconnect();
        site_.PostClose(true);
        break;
    case MustChangePassword:
        Close(kLogonFinished);
        site_.ShowNotice(kMustChangeText, kCaption);
        // Only the result 2 drops the connection and asks the quit question; after any other
        // result the session goes on.
        if (site_.RunChangePassword() == 2) {
            site_.Disconnect();
            site_.PostClose(false);
        }
        break;
    case MaxLogins:
        site_.ShowBox(kMaxLoginsText);
        site_.PostClose(true);
        site_.Disconnect();
        break;
    case EndOfTradingDay:
        site_.Disconnect();
        Close(kLogonFinished);
        site_.ShowBox(kEndOfDayText);
        site_.PostClose(true);
        break;
    case LoggedInAgain:
        Close(kLogonFinished);
        break;
    case TimedOut:
        // The dialog may be closed (a logon again after an outage): the log keeps it in any case.
        KQ_LOG(LogId::Information, std::string("Logon: ") + kTimedOutText);
        Status(kTimedOutText);
        site_.Disconnect();
        break;
    case AccountExpired:
        Close(kLogonFinished);
        site_.ShowBox(kExpiredText);
        site_.PostClose(true);
        site_.Disconnect();
        break;
    case GeoIpRejected:
        site_.Disconnect();
        if (dialog_) {
            dialog_->SetStatusText(kGeoIpStatusText);
            site_.ShowBox(kGeoIpBoxText);
            dialog_->EnableInput(true);
        } else {
            site_.ShowBox(kGeoIpBoxText);
            site_.RunLogonDialog(kGeoIpStatusText);
        }
        break;
    case RefusedWithText:
        // The server said why: the user reads it in the dialog and may try again.
        site_.Disconnect();
        Refused(serverText.empty() ? kVerificationFailedText : serverText);
        break;
    default:
        // A code not listed above asks the quit question instead of closing at once, while
        // OnConnectionState ignores the states it does not list.
        site_.ShowBox(kUnknownText);
        site_.PostClose(false);
        break;
    }
}

void LogonFlow::OnConnectionState(uintptr_t state) {
    switch (state) {
    case AttemptFailed:
        Status(kRetryingText);
        break;
    case Connected:
        Status(kConnectedText);
        break;
    case NoServers:
        site_.ShowBox(kUnableText);
        if (dialog_) {
            dialog_->SetStatusText("");
            dialog_->EnableInput(true);
        } else {
            // Posted rather than run here, unlike the dialog in Refused, so this handler returns
            // first.
            site_.PostShowLogonDialog();
        }
        break;
    case Disconnecting:
        Status(kDisconnectingText);
        break;
    default:
        break;
    }
}

} // namespace TheTovrik
