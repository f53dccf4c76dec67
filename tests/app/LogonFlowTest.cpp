/*
 * Feeds codes into the logon flow and compares, as ordered lists of text, what it asks of its
 * surroundings. One recorder plays both the flow's site and its dialog, so boxes, status lines,
 * disconnects and closes land in a single list and their relative order is checked too. The two
 * table tests give each row a new recorder and flow, because a flow remembers whether its first
 * logon is still to come. The other tests look at the log record of a timeout, at repeated logons
 * on one flow and at a cancelled password change.
 */
#include "app/LogonFlow.h"
#include "dialogs/LogonDialog.h"
#include "util/Logger.h"

#include "../util/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Writes down what the flow does, in order.
class RecordingSite final : public LogonFlow::Site, public LogonProgress {
public:
    void Disconnect() override { calls.push_back("disconnect"); }
    void ShowBox(const std::string& text) override { calls.push_back("box " + text); }
    void ShowNotice(const std::string& text, const std::string& caption) override {
        calls.push_back("notice " + text + " / " + caption);
    }
    void PostClose(bool atOnce) override { calls.push_back(atOnce ? "close (0, 1)" : "close (0, 0)"); }
    void PostShowLogonDialog() override { calls.push_back("post show dialog"); }
    void RunLogonDialog(const std::string& statusText) override { calls.push_back("new dialog " + statusText); }
    // The test chooses the result beforehand: with 1 the flow does nothing more after the dialog,
    // with 2 it goes on to disconnect and to post a close.
    int RunChangePassword() override {
        calls.push_back("change password");
        return changePasswordResult;
    }
    void RunFirstLogonSteps() override { calls.push_back("first logon"); }

    void SetStatusText(const std::string& text) override { calls.push_back("status " + text); }
    void EnableInput(bool enable) override { calls.push_back(enable ? "enable" : "disable"); }
    void CloseWithResult(int code) override { calls.push_back("end " + std::to_string(code)); }

    // Takes the calls of both roles; comparing the whole vector therefore also fails on an extra
    // or a swapped call.
    std::vector<std::string> calls;
    int changePasswordResult = 1;
};

using Calls = std::vector<std::string>;
using F = LogonFlow;

// One run of OnLogonStatus. An empty `expected` is a check too: the flow must then do nothing, as
// for Connecting without a dialog.
struct StatusCase {
    uintptr_t code;
    bool withDialog;
    Calls expected;
};

TEST(LogonFlowTest, EveryLogonStatusCodeWithAndWithoutTheDialog) {
    const std::string failed = std::string("status ") + F::kVerificationFailedText;
    // The order inside a row matters. LockedOut disconnects before it posts the close, while
    // MaxLogins posts the close first. AccountExpired and MustChangePassword end the dialog before
    // their box or notice comes up, whereas LastAttempt shows its box while the dialog is still
    // open. 10 and 14 both lead to the unknown text and a close that is not at once.
    const StatusCase cases[] = {
        {F::Connecting, true, {std::string("status ") + F::kConnectingText}},
        {F::Connecting, false, {}},
        {F::Verifying, true, {std::string("status ") + F::kVerifyingText}},
        {F::Verifying, false, {}},
        {F::Failed, true, {"disconnect", failed, "enable"}},
        {F::Failed, false, {"disconnect", std::string("new dialog ") + F::kVerificationFailedText}},
        {F::LoggedIn, true, {std::string("status ") + F::kLoggedInText, "end 265", "first logon"}},
        {F::LoggedIn, false, {"first logon"}},
        {F::LastAttempt, true, {std::string("box ") + F::kLastAttemptText, failed, "enable", "disconnect"}},
        {F::LastAttempt, false, {std::string("box ") + F::kLastAttemptText, "disconnect"}},
        {F::LockedOut, true, {std::string("box ") + F::kLockedOutText, "disconnect", "close (0, 1)"}},
        {F::LockedOut, false, {std::string("box ") + F::kLockedOutText, "disconnect", "close (0, 1)"}},
        {F::MustChangePassword,
         true,
         {"end 265", std::string("notice Required to Change Password / TovrikWorkstation"), "change password"}},
        {F::MustChangePassword,
         false,
         {std::string("notice Required to Change Password / TovrikWorkstation"), "change password"}},
        {F::MaxLogins, true, {std::string("box ") + F::kMaxLoginsText, "close (0, 1)", "disconnect"}},
        {F::MaxLogins, false, {std::string("box ") + F::kMaxLoginsText, "close (0, 1)", "disconnect"}},
        {F::EndOfTradingDay, true, {"disconnect", "end 265", std::string("box ") + F::kEndOfDayText, "close (0, 1)"}},
        {F::EndOfTradingDay, false, {"disconnect", std::string("box ") + F::kEndOfDayText, "close (0, 1)"}},
        {F::LoggedInAgain, true, {"end 265"}},
        {F::LoggedInAgain, false, {}},
        {F::TimedOut, true, {std::string("status ") + F::kTimedOutText, "disconnect"}},
        {F::TimedOut, false, {"disconnect"}},
        {F::AccountExpired, true, {"end 265", std::string("box ") + F::kExpiredText, "close (0, 1)", "disconnect"}},
        {F::AccountExpired, false, {std::string("box ") + F::kExpiredText, "close (0, 1)", "disconnect"}},
        {F::GeoIpRejected,
         true,
         {"disconnect", std::string("status ") + F::kGeoIpStatusText, std::string("box ") + F::kGeoIpBoxText,
          "enable"}},
        {F::GeoIpRejected,
         false,
         {"disconnect", std::string("box ") + F::kGeoIpBoxText, std::string("new dialog ") + F::kGeoIpStatusText}},
        {F::RefusedWithText, true, {"disconnect", "status Account suspended", "enable"}},
        {F::RefusedWithText, false, {"disconnect", "new dialog Account suspended"}},
        {10, true, {std::string("box ") + F::kUnknownText, "close (0, 0)"}},
        {14, false, {std::string("box ") + F::kUnknownText, "close (0, 0)"}},
    };
    for (const StatusCase& c : cases) {
        RecordingSite site;
        // Both LoggedIn rows expect the first logon steps, which a flow that had already seen a
        // logon would skip; hence a new one for each row.
        LogonFlow flow(site);
        if (c.withDialog)
            flow.SetDialog(&site);
        // RefusedWithText gets a server text that must come through word for word. The other codes
        // get an empty one, so the words they show have to come from the flow itself.
        flow.OnLogonStatus(c.code, c.code == F::RefusedWithText ? "Account suspended" : "");
        EXPECT_EQ(site.calls, c.expected) << "code " << c.code << (c.withDialog ? " with" : " without") << " dialog";
    }
}

// The retry after a logon nobody answered is in the process log, whether or not a dialog shows it.
TEST(LogonFlowTest, ATimedOutLogonIsLoggedWithOrWithoutTheDialog) {
    for (const bool withDialog : {true, false}) {
        // Made anew in each round before the flow runs, so the single record expected below
        // belongs to this round alone.
        testing::RecordingLogSink log;
        RecordingSite site;
        LogonFlow flow(site);
        if (withDialog)
            flow.SetDialog(&site);
        flow.OnLogonStatus(F::TimedOut, "");
        const auto records = log.Records();
        // Has to stop the test on a wrong count, as the next lines read records[0].
        ASSERT_EQ(records.size(), 1u) << (withDialog ? "with" : "without") << " dialog";
        EXPECT_EQ(records[0].id, LogId::Information);
        EXPECT_EQ(records[0].text, "Logon: Request Timed Out. Retrying");
    }
}

TEST(LogonFlowTest, OnlyTheFirstLogonRunsTheFirstLogonSteps) {
    RecordingSite site;
    LogonFlow flow(site);
    // The first call uses up the pending flag, so the second adds nothing and the list stays at
    // one entry. Setting the flag again lets the third call run the steps once more.
    flow.OnLogonStatus(F::LoggedIn, "");
    flow.OnLogonStatus(F::LoggedIn, "");
    EXPECT_EQ(site.calls, Calls{"first logon"});
    EXPECT_FALSE(flow.IsFirstLogonPending());
    // The server settings make the next logon a first one again.
    flow.SetFirstLogonPending(true);
    flow.OnLogonStatus(F::LoggedIn, "");
    EXPECT_EQ(site.calls, (Calls{"first logon", "first logon"}));
}

TEST(LogonFlowTest, ACancelledPasswordChangeDisconnectsAndAsksToQuit) {
    RecordingSite site;
    // Must be set before the code is fed in, because the flow runs the password dialog inside
    // OnLogonStatus.
    site.changePasswordResult = 2;
    LogonFlow flow(site);
    flow.OnLogonStatus(F::MustChangePassword, "");
    // With no dialog set, no "end" entry comes first. The close is posted as (0, 0), unlike the
    // (0, 1) of a locked-out account.
    EXPECT_EQ(site.calls, (Calls{"notice Required to Change Password / TovrikWorkstation", "change password",
                                 "disconnect", "close (0, 0)"}));
}

struct StateCase {
    uintptr_t state;
    bool withDialog;
    Calls expected;
};

TEST(LogonFlowTest, EveryConnectionStateWithAndWithoutTheDialog) {
    // NoServers is the one state here that acts without a dialog: it posts a request to show one.
    // An open dialog instead has its status emptied and its input enabled again. States 3 and 11
    // must leave no trace.
    const StateCase cases[] = {
        {F::AttemptFailed, true, {std::string("status ") + F::kRetryingText}},
        {F::AttemptFailed, false, {}},
        {F::Connected, true, {std::string("status ") + F::kConnectedText}},
        {F::Connected, false, {}},
        {F::NoServers, true, {std::string("box ") + F::kUnableText, "status ", "enable"}},
        {F::NoServers, false, {std::string("box ") + F::kUnableText, "post show dialog"}},
        {F::Disconnecting, true, {std::string("status ") + F::kDisconnectingText}},
        {F::Disconnecting, false, {}},
        {3, true, {}},
        {3, false, {}},
        {11, true, {}},
    };
    for (const StateCase& c : cases) {
        RecordingSite site;
        LogonFlow flow(site);
        if (c.withDialog)
            flow.SetDialog(&site);
        flow.OnConnectionState(c.state);
        EXPECT_EQ(site.calls, c.expected) << "state " << c.state << (c.withDialog ? " with" : " without") << " dialog";
    }
}

} // namespace
} // namespace TheTovrik
