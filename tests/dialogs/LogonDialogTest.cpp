/*
 * Tests the logon dialog from its bank list and password handling to its keyboard behaviour, and
 * paints it along with the change-password dialog. Each test writes bank settings for the machine
 * or the user, builds a dialog over them and either calls its handlers directly or runs it modally
 * under a script. The script is called for each modal window that opens, so message boxes raised
 * by the dialog re-enter it. Results are gathered in locals inside the script and mostly checked
 * after DoModal returns. The typing helpers send the same keys in three different timings and
 * reduce what is left to one comparable line of text.
 */
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/LogonDialog.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "DialogPicture.h"
#include "ServerBankTestFolder.h"
#include "controls/PopupEditorFactory.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/ServerBankRegistry.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueWidget.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DesktopOpener.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {
namespace {

namespace L = LogonLayout;
using platform::ModalLoop;
using platform::ScriptedInput;

// Starts the GUI application once, before the first test runs. Inside this namespace a plain
// testing means the project's own helpers, so GoogleTest's names are written with a leading ::.
class LogonDialogEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// Registered while static objects are initialised, since GoogleTest wants its environments before
// the tests are run. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const logonDialogEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogonDialogEnvironment());

// Gives the section header of bank n. The newlines on both sides let headers and value lines be
// joined in a row, as in Bank(0) + "\"Name\"=\"London\"\n" + Bank(1).
std::string Bank(int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(n) + "]\n";
}

BaseField& FieldOf(const BaseDialog& dialog, int32_t id) {
    BaseField* field = dialog.GetFieldList()->FindField(id);
    EXPECT_NE(field, nullptr) << id;
    return *field;
}

PasswordDigest Digest(std::string text) {
    return PasswordDigest(text, 0);
}

std::string ValueOf(const BaseDialog& dialog, int32_t id) {
    // A field may return a null text, from which a std::string must not be built; it is reported
    // as empty.
    const char* text = FieldOf(dialog, id).GetStringValue();
    return text ? text : "";
}

class LogonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the desktop at 1280 by 1024, so results do not depend on the real screen. The
        // platform is given the address of a fixture member, which is why TearDown withdraws it
        // before the fixture dies.
        platform::SetDesktopRectForTesting(&screen_);
        // Typing on a field opens its editor only with the program's editors installed.
        PopupEditorFactory::Install();
    }
    void TearDown() override {
        // Also clears a script left behind by a test that did not remove its own.
        ModalLoop::SetScript(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
    // The dialogs get a pointer to this string and write the chosen bank's logon name into it, so
    // it has to outlive them.
    std::string user_;
};

TEST_F(LogonDialogTest, TheBankListFollowsTheEnumerationOfTheBanks) {
    struct Case {
        const char* machine;
        const char* user;
        const char* list;
    };
    // Bank 2 is left out on purpose. The enumeration stops at the first missing number, so Zurich
    // in bank 3 is not listed and the result is "London|Tokyo".
    const std::string machine = Bank(0) + "\"Name\"=\"London\"\n" + Bank(1) + "\"Name\"=\"Tokyo\"\n" + Bank(3) +
                                "\"Name\"=\"Zurich\"\n";
    // In the second case the user has a bank 0 of their own. It replaces the machine's whole list
    // and is not merged with it: the result is "Mine" alone, without Tokyo from the machine's bank
    // 1.
    const Case cases[] = {
        {machine.c_str(), "", "London|Tokyo"},
        {machine.c_str(), "[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"Name\"=\"Mine\"\n", "Mine"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both stores are written in each round, also when empty, so that nothing of the previous
        // case is left.
        settings_.WriteMachine(c.machine);
        settings_.WriteUser(c.user);
        LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
        EXPECT_EQ(dialog.GetBankListText(), c.list) << c.user;
    }
}

TEST_F(LogonDialogTest, ATypedPasswordBecomesItsDigestAndBarsOfTheSameLength) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n");
    LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
    BaseField& password = FieldOf(dialog, L::kPassword);
    password.SetStringValue("hunter22");
    // SetStringValue only puts the text into the field; the event makes the dialog take the digest
    // and replace the eight characters by eight bars.
    dialog.OnFieldEvent(&password);
    EXPECT_EQ(ValueOf(dialog, L::kPassword), "||||||||");
    EXPECT_EQ(dialog.GetPasswordText(), "||||||||");
    EXPECT_EQ(dialog.GetDigest(), Digest("hunter22"));

    // Connect stores the digest in the secret store, never in the settings file.
    user_ = "trader";
    dialog.OnOK();
    EXPECT_EQ(ServerBankRegistry::ReadPasswordDigest(0), Digest("hunter22"));
    EXPECT_EQ(settings_.UserText().find("LogonPassword"), std::string::npos);
    // OnOK locks the input while the logon is under way, and EnableInput(true) opens it again.
    EXPECT_FALSE(FieldOf(dialog, L::kConnect).IsEnabled());
    dialog.EnableInput(true);
    EXPECT_TRUE(FieldOf(dialog, L::kConnect).IsEnabled());
}

// A bank the administrator gave in the machine settings stays the machine's at the first logon: the
// logon name read from there is not copied under the user root, which would make the user's store
// the one the bank, its servers and its password are looked up in. A name the user changed is kept.
TEST_F(LogonDialogTest, ConnectWithABankOfTheMachineWritesNothingOfItIntoTheUsersSettings) {
    settings_.WriteMachine(Bank(0) + "\"Name\"=\"London\"\n\"LogonName\"=\"desk\"\n" +
                           "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0\\Server0]\n" +
                           "\"Name\"=\"ldn1\"\n\"Port\"=\"8300\"\n");
    settings_.WriteUser("");
    // Equal to the LogonName of the machine's bank, so the user has changed nothing.
    user_ = "desk";
    {
        LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
        dialog.OnOK();
    }
    EXPECT_EQ(settings_.UserText().find("Server Bank0"), std::string::npos) << settings_.UserText();
    // With no section for bank 0 under the user root, the lookup still ends at the machine's.
    EXPECT_EQ(ServerBankRegistry::FindBankRoot(0), platform::kHKeyLocalMachine);

    user_ = "someone else";
    {
        LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
        // Set again after construction, so that OnOK sees the changed name whatever the
        // constructor put into the string.
        user_ = "someone else";
        dialog.OnOK();
    }
    EXPECT_EQ(ServerBankRegistry::ReadLogonName(0), "someone else");
}

TEST_F(LogonDialogTest, ChoosingABankWithoutAStoredDigestKeepsTheDigestShown) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n\"LogonName\"=\"ldn\"\n" + Bank(1) +
                        "\"Name\"=\"Tokyo\"\n\"LogonName\"=\"tky\"\n");
    // Only bank 0 gets a stored digest. It is asserted because the last check below means nothing
    // without it.
    ASSERT_TRUE(ServerBankRegistry::WritePasswordDigest(0, Digest("stored")));
    const PasswordDigest digest = Digest("shown");
    LogonDialog dialog(&user_, digest, nullptr, nullptr);
    auto& selector = dynamic_cast<ListField&>(FieldOf(dialog, L::kBankSelector));
    // The list's selection changes first and the event follows; only the event makes the dialog
    // load the bank.
    selector.SelectIndex(1);
    dialog.OnFieldEvent(&selector);
    EXPECT_EQ(user_, "tky");
    // Bank 1 has no digest of its own, so the one given to the constructor stays, while the logon
    // name does change.
    EXPECT_EQ(dialog.GetDigest(), digest);
    EXPECT_EQ(ServerBankRegistry::GetSelectedBank(), 1);
    selector.SelectIndex(0);
    dialog.OnFieldEvent(&selector);
    EXPECT_EQ(user_, "ldn");
    // Going back to bank 0 shows the other half of the rule: a stored digest replaces the one
    // shown.
    EXPECT_EQ(dialog.GetDigest(), Digest("stored"));
}

TEST_F(LogonDialogTest, CancelAndEscapeAskBeforeQuittingAndNoBringsTheDialogBack) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n");
    // The value 0 stands for no key and selects the Cancel button, so both ways out run through
    // the same checks.
    for (platform::UINT key : {platform::VK_ESCAPE, platform::UINT{0}}) {
        std::vector<std::string> asked;
        int answer = platform::IDCANCEL;
        bool visibleAgain = false;
        ModalLoop::SetScript([&](platform::Window& window) {
            // The question opens while cancel() below is still running, so this branch runs in a
            // nested call of the script. It answers with the value that answer holds at that
            // moment.
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                asked.push_back(box->GetFieldList()->GetRootField().GetTitle());
                box->EndDialog(answer);
                return;
            }
            auto& dialog = dynamic_cast<LogonDialog&>(window);
            const auto cancel = [&] {
                if (key)
                    ScriptedInput::PressKey(dialog, key);
                else
                    dialog.OnFieldEvent(&FieldOf(dialog, L::kCancel));
            };
            cancel();
            visibleAgain = dialog.IsWindowVisible() && !dialog.IsEnded();
            // The first question was answered with IDCANCEL and had to leave the dialog open; from
            // here on the answer is IDOK and the dialog must end.
            answer = platform::IDOK;
            cancel();
        });
        LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
        EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
        EXPECT_TRUE(visibleAgain) << key;
        // Two entries show that each attempt asked exactly once.
        EXPECT_EQ(asked, (std::vector<std::string>{"Quit TOVRIK", "Quit TOVRIK"})) << key;
    }
}

// The first key typed opens the name's editor; keys typed before the editor has the keyboard
// still reach the dialog, and go on into the editor: none is lost.
TEST_F(LogonDialogTest, KeysTypedWhileTheEditorOpensReachTheEditor) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n");
    std::string typed;
    bool opened = false;
    ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<LogonDialog&>(window);
        // All six keys are addressed to the dialog, although the first already opens the editor.
        ScriptedInput::TypeText(dialog, "trader");
        platform::Window* editor = dialog.GetFieldList()->GetActiveWidget();
        opened = editor != nullptr;
        // Enter makes the editor hand its text to the field; the field's value is read only after
        // that.
        if (editor)
            ScriptedInput::PressKey(*editor, platform::VK_RETURN);
        typed = ValueOf(dialog, L::kUserName);
        dialog.EndDialog(platform::IDCANCEL);
    });
    LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
    dialog.DoModal();
    EXPECT_TRUE(opened) << "typing opened no editor";
    EXPECT_EQ(typed, "trader");
}

// Inside the name's open keyboard, Tab is that keyboard's own key: it neither keeps the name nor
// moves on to the password.
TEST_F(LogonDialogTest, TabInTheOpenNameEditorStaysInTheEditor) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n");
    // Starts with a value the test does not expect, so a script that never ran cannot pass for an
    // empty name.
    std::string name = "unset";
    std::string focused;
    bool stillOpen = false;
    ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<LogonDialog&>(window);
        FieldList& list = *dialog.GetFieldList();
        ScriptedInput::TypeText(dialog, "trader");
        platform::Window* nameEditor = list.GetActiveWidget();
        if (!nameEditor) {
            ADD_FAILURE() << "typing opened no editor for the name";
            dialog.EndDialog(platform::IDCANCEL);
            return;
        }
        ScriptedInput::PressKey(*nameEditor, platform::VK_TAB);
        // Compared by address: the same editor must still be open, not a new one in its place.
        stillOpen = list.GetActiveWidget() == nameEditor;
        name = ValueOf(dialog, L::kUserName);
        focused = list.GetFocusField() ? std::to_string(list.GetFocusField()->GetId()) : "none";
        // Closes the editor without keeping its text, after the results have been taken and before
        // the dialog ends.
        if (platform::Window* open = list.GetActiveWidget())
            ScriptedInput::PressKey(*open, platform::VK_ESCAPE);
        dialog.EndDialog(platform::IDCANCEL);
    });
    LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
    dialog.DoModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(name, "");
    EXPECT_NE(focused, std::to_string(L::kPassword));
}

namespace {

// Lets the loop handle what the keys caused: a window they opened takes the keyboard, one they
// closed goes.
void LetTheLoopTurn() {
    // Handling one message can cause another, so follow-up work gets further turns.
    for (int turn = 0; turn < 3; ++turn)
        platform::GuiApplication::ProcessPendingMessages();
}

// Each key once the one before has been handled to the end, from wherever that left the keyboard.
void TypeOneByOne(LogonDialog& dialog, std::string_view keys) {
    for (const char& key : keys) {
        // Asked anew for each key, because the key before may have opened or closed an editor.
        // When no window has the keyboard, the key goes to the dialog.
        platform::Window* keyboard = platform::Window::GetFocus();
        ScriptedInput::TypeAhead(keyboard ? *keyboard : dialog, std::string_view(&key, 1));
        LetTheLoopTurn();
        platform::Window* editor = dialog.GetFieldList()->GetActiveWidget();
        EXPECT_TRUE(!editor || platform::Window::GetFocus() == editor)
            << "an open editor without the keyboard";
    }
}

// Names the field that carries the focus mark. Outside focus mode the answer is "none", even if
// the list still has a focus field.
std::string MarkName(const FieldList& list) {
    const BaseField* mark = list.IsFocusMode() ? list.GetFocusField() : nullptr;
    if (!mark)
        return "none";
    return mark->GetId() == L::kUserName   ? "name"
           : mark->GetId() == L::kPassword ? "password"
                                           : std::to_string(mark->GetId());
}

// What typing left in the dialog, in words a failure shows.
std::string TypingOutcome(const LogonDialog& dialog) {
    const FieldList& list = *dialog.GetFieldList();
    const PasswordDigest& digest = dialog.GetDigest();
    // A digest cannot be turned back into its text, so it is compared with that of the expected
    // password. "other" therefore shows keys that were lost, doubled or out of order.
    const std::string password = digest.GetLength() == 0      ? "none"
                                 : digest == Digest("secret") ? "secret"
                                                              : "other";
    std::string outcome = "name \"" + ValueOf(dialog, L::kUserName) + "\", password " + password +
                          ", mark on " + MarkName(list);
    // Added only while an editor is open, because its text has not reached the field yet. After
    // "tx" and BackSpace the name is still empty and the editor holds "t".
    if (const auto* editor = dynamic_cast<const ValueWidget*>(list.GetActiveWidget()))
        outcome += ", editor open with \"" + editor->GetStringValue() + "\"";
    return outcome;
}

// Spells out control characters, which would otherwise be invisible in a failure message.
std::string Visible(std::string_view keys) {
    std::string shown;
    for (char key : keys)
        shown += key == '\t'     ? "<Tab>"
                 : key == '\r'   ? "<Enter>"
                 : key == '\b'   ? "<BackSpace>"
                 : key == '\x1b' ? "<Escape>"
                                 : std::string(1, key);
    return shown;
}

struct TypedKeys {
    const char* keys;
    const char* outcome;
};

enum class Typing {
    kOneByOne,
    // All to the dialog: the editor the first key opens gets the keyboard only after the last.
    kAheadOfTheEditor,
    // The first key opens the editor, which gets the keyboard; the rest all go to it, also after
    // it has closed, until the keyboard is back on the dialog.
    kBehindTheClosedEditor,
};

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// without a case. The final return serves values outside the enum.
const char* NameOf(Typing typing) {
    switch (typing) {
    case Typing::kOneByOne:
        return "typed one by one: ";
    case Typing::kAheadOfTheEditor:
        return "typed ahead of the editor: ";
    case Typing::kBehindTheClosedEditor:
        return "typed on behind the closed editor: ";
    }
    return "";
}

// Sends keys in the chosen timing and returns once the loop has handled them. The keys must not be
// empty, as substr(1) throws on an empty view.
void Type(LogonDialog& dialog, Typing typing, std::string_view keys) {
    switch (typing) {
    case Typing::kOneByOne:
        TypeOneByOne(dialog, keys);
        // Returns at once, since TypeOneByOne already turns the loop after each key.
        return;
    case Typing::kAheadOfTheEditor:
        ScriptedInput::TypeAhead(dialog, keys);
        break;
    case Typing::kBehindTheClosedEditor: {
        TypeOneByOne(dialog, keys.substr(0, 1));
        platform::Window* editor = dialog.GetFieldList()->GetActiveWidget();
        // The editor is looked up once and gets all remaining keys, even those after an Enter that
        // closes it. In the first row of the table the Tab and "secret" are thus sent to the
        // name's editor, yet have to end up in the password.
        ScriptedInput::TypeAhead(editor ? *editor : dialog, keys.substr(1));
        break;
    }
    }
    LetTheLoopTurn();
}

} // namespace

// The window manager gives the keyboard to an editor some time after it opens, and back to the
// dialog some time after it closes; keys typed meanwhile go where they would have gone had it moved
// at once, in the order typed: typed all at once they leave the dialog as typed one by one, each
// once the one before has been handled to the end.
TEST_F(LogonDialogTest, KeysTypedWhileTheKeyboardMovesActAsTypedOneByOne) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n");
    // Enter keeps a text, Tab in the closed state moves the mark to the password, and Escape drops
    // what was typed. A text still in an open editor leaves the field's value empty.
    const TypedKeys table[] = {
        {"trader\r\tsecret\r", "name \"trader\", password secret, mark on password"},
        // Tab is the open keyboard's Clear key.
        {"trader\tsecret", "name \"\", password none, mark on name, editor open with \"secret\""},
        {"tx\b", "name \"\", password none, mark on name, editor open with \"t\""},
        {"ab c", "name \"\", password none, mark on name, editor open with \"ab c\""},
        {"trader\x1b", "name \"\", password none, mark on name"},
    };
    for (const TypedKeys& typed : table) {
        for (const Typing typing :
             {Typing::kOneByOne, Typing::kAheadOfTheEditor, Typing::kBehindTheClosedEditor}) {
            // Matches no expected outcome, so a run in which the script did nothing fails.
            std::string outcome = "the dialog never ran its script";
            ModalLoop::SetScript([&](platform::Window& window) {
                auto* dialog = dynamic_cast<LogonDialog*>(&window);
                if (!dialog)
                    return;
                // Lets the dialog settle after opening, so that all three timings start from the
                // same state.
                LetTheLoopTurn();
                Type(*dialog, typing, typed.keys);
                outcome = TypingOutcome(*dialog);
                if (platform::Window* open = dialog->GetFieldList()->GetActiveWidget())
                    ScriptedInput::PressKey(*open, platform::VK_ESCAPE);
                dialog->EndDialog(platform::IDCANCEL);
            });
            // A new string for each of the fifteen runs, so a name kept in one run does not appear
            // in the next.
            std::string user;
            LogonDialog dialog(&user, PasswordDigest(), nullptr, nullptr);
            dialog.DoModal();
            EXPECT_EQ(outcome, typed.outcome) << NameOf(typing) << Visible(typed.keys);
        }
    }
}

// A modal dialog's caption asks for a close box only; a window manager that shows a minimise box
// anyway (openbox does) and minimises the dialog with it gets the dialog back at once.
TEST_F(LogonDialogTest, TheModalDialogHasOnlyACloseBoxAndComesBackWhenMinimised) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n");
    platform::Window::CaptionBoxes boxes;
    bool minimised = false;
    bool back = false;
    ModalLoop::SetScript([&](platform::Window& window) {
        LetTheLoopTurn();
        boxes = window.GetCaptionBoxes();
        window.ShowMinimized();
        // Read before the loop turns again, because the dialog is brought back while messages are
        // handled.
        minimised = window.IsIconic();
        LetTheLoopTurn();
        back = !window.IsIconic() && window.IsWindowVisible();
        dynamic_cast<BaseDialog&>(window).EndDialog(platform::IDCANCEL);
    });
    std::string user;
    LogonDialog dialog(&user, PasswordDigest(), nullptr, nullptr);
    dialog.DoModal();
    EXPECT_TRUE(boxes ==
                (platform::Window::CaptionBoxes{.close = true, .minimise = false, .maximise = false}))
        << "close " << boxes.close << ", minimise " << boxes.minimise << ", maximise " << boxes.maximise;
    EXPECT_TRUE(minimised) << "the window manager's minimise did not reach the dialog";
    EXPECT_TRUE(back);
}

TEST_F(LogonDialogTest, ForgotPasswordOpensTheConfiguredWebPageAndNothingElse) {
    struct Case {
        const char* setting;
        bool opens;
    };
    // Addresses with http or https go to the web opener; the file and javascript ones, like a
    // missing setting, bring up a message box instead.
    const Case cases[] = {{"https://accounts.example.test/recover?user=1", true},
                          {"http://intranet.example.test/password", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        std::string profile = Bank(0) + "\"Name\"=\"London\"\n";
        // For a null setting the entry is left out altogether, which is a different case from an
        // empty value.
        if (c.setting)
            profile += "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"Forgot Password URL\"=\"" +
                       std::string(c.setting) + "\"\n";
        settings_.WriteUser(profile);
        std::vector<std::string> opened;
        // Records the address in place of opening it, and reports success. It refers to a local of
        // this round, so it is removed before the round ends.
        platform::SetWebOpenerForTesting([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        std::vector<std::string> told;
        ModalLoop::SetScript([&](platform::Window& window) {
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                told.push_back(box->GetFieldList()->GetRootField().GetTitle());
                // The box opens while the click below is still being handled; Enter closes it so
                // that the click can return.
                ScriptedInput::PressKey(*box, platform::VK_RETURN);
                return;
            }
            auto& dialog = dynamic_cast<LogonDialog&>(window);
            const platform::RECT& link = FieldOf(dialog, L::kForgotPassword).GetRect();
            // Clicks the middle of the link's rectangle, so the test follows the field if the
            // layout moves it.
            ScriptedInput::Click(dialog, platform::POINT{(link.left + link.right) / 2, (link.top + link.bottom) / 2});
            // The link must leave the dialog open, whether it opened a page or a message.
            EXPECT_FALSE(dialog.IsEnded());
            dialog.EndDialog(platform::IDOK);
        });
        LogonDialog dialog(&user_, PasswordDigest(), nullptr, nullptr);
        dialog.DoModal();
        platform::SetWebOpenerForTesting(nullptr);
        if (c.opens) {
            EXPECT_EQ(opened, std::vector<std::string>{c.setting});
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_TRUE(opened.empty());
            // Exactly one message box, recognised by its caption.
            EXPECT_EQ(told, std::vector<std::string>{LogonDialog::kForgotPasswordCaption});
        }
    }
}

TEST_F(LogonDialogTest, TheDialogsArePaintedAsDesigned) {
    settings_.WriteUser(Bank(0) + "\"Name\"=\"London\"\n" + Bank(1) + "\"Name\"=\"Tokyo\"\n");
    user_ = "trader";
    LogonDialog logon(&user_, Digest("secret"), nullptr, nullptr);
    logon.OnInitDialog();
    logon.SetStatusText(LogonDialog::kIdleText);
    // Painted at the size the dialog takes for itself: the bottom row shows whole.
    const platform::SIZE logonSize = logon.GetFieldList()->GetExtent();
    // The size is pinned apart from the picture, so a changed layout shows up as numbers and not
    // only as differing pixels.
    EXPECT_EQ(logonSize, (platform::SIZE{578, 318}));
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
        *::TheTovrik::testing::PaintedDialog(logon, logonSize.cx, logonSize.cy), "gui/logon-dialog.png"));

    ChangePwdDlg change("trader", nullptr, nullptr);
    change.OnInitDialog();
    // This dialog too is painted at its own extent, but its size is checked only through the
    // picture.
    const platform::SIZE changeSize = change.GetFieldList()->GetExtent();
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
        *::TheTovrik::testing::PaintedDialog(change, changeSize.cx, changeSize.cy),
        "gui/change-password-dialog.png"));
}

} // namespace
} // namespace TheTovrik
