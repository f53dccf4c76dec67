#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "dialogs/LogonLayouts.h"
#include "dialogs/WorkspaceLayouts.h"
#include "support/FixtureScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace Screens = testing::FixtureScreens;

// The user the server accepts, as its command line gives the name (UTF-8), and as the logon
// carries it (Windows-1252).
constexpr const char* kTypedUser = "J\xC3\xBC"
                                   "rgen";
constexpr const char* kTypedUserOnTheWire = "J\xFC"
                                            "rgen";

// The user's keyboard: the US keys and, on keys the US layout leaves free, the German and Turkish
// letters the test types, capitals on the shifted level as on those keyboards. Every character
// typed has its key before typing starts: xdotool would otherwise change the key map for a
// character and change it back as soon as the key is down, and a program that reads the map
// after that finds no character on the key.
constexpr const char* kKeyMap = R"keymap(xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols {
        include "pc+us+inet(evdev)"
        key <FK13> { [ udiaeresis, Udiaeresis ] };
        key <FK14> { [ odiaeresis, Odiaeresis ] };
        key <FK15> { [ eacute, Eacute ] };
        key <FK16> { [ ssharp ] };
        key <FK17> { [ idotless, Iabovedot ] };
        key <FK18> { [ EuroSign ] };
    };
    xkb_geometry { include "pc(pc105)" };
};
)keymap";

// The X keyboard of the test's own display, typed at as the user types: xdotool's key events go
// to the window that has the keyboard.
class XKeyboard {
public:
    XKeyboard(WorkstationRun& run, const OwnXServer& x, std::string locale)
        : run_(run), display_(x.Display()), locale_(std::move(locale)) {}

    // Gives the display the user's key map; false, with a failure, when it could not.
    bool LoadKeyMap() {
        const std::string file = run_.Folder() + "/keymap.xkb";
        if (!WriteText(file, kKeyMap))
            return false;
        return Run({"/usr/bin/xkbcomp", "-w", "0", file, display_}, "the key map loaded with xkbcomp");
    }
    // The text in UTF-8, each character by its key.
    bool Type(const std::string& text) {
        return Run({"/usr/bin/xdotool", "type", "--delay", "20", text},
                   "\"" + text + "\" typed with xdotool");
    }
    // A key by its X name ("Return", "Tab").
    bool Press(const std::string& key) {
        return Run({"/usr/bin/xdotool", "key", key}, key + " pressed with xdotool");
    }

    // The title of the window the window manager holds active; empty when none is.
    std::string ActiveWindowTitle() { return Output({"/usr/bin/xdotool", "getactivewindow", "getwindowname"}); }

    // The title of the window that has the X keyboard focus; empty when none has.
    std::string FocusedWindowTitle() { return Output({"/usr/bin/xdotool", "getwindowfocus", "getwindowname"}); }

private:
    std::string Output(const std::vector<std::string>& arguments) {
        const std::string output = run_.Folder() + "/x-output";
        ChildProcess tool;
        if (!tool.Start(arguments, Environment(), output) ||
            tool.WaitForExit(WorkstationRun::kWait) != std::optional<int>(0))
            return {};
        const std::vector<std::string> lines = Lines(ReadWholeFile(output));
        return lines.empty() ? std::string() : lines.front();
    }

    std::vector<std::string> Environment() const {
        // The user's locale: xdotool reads its text argument in it.
        return {"DISPLAY=" + display_, "LANG=" + locale_, "PATH=/usr/bin:/bin"};
    }

    bool WriteText(const std::string& path, const std::string& text) {
        FILE* file = std::fopen(path.c_str(), "w");
        const bool written = file && std::fputs(text.c_str(), file) >= 0;
        if (file)
            std::fclose(file);
        EXPECT_TRUE(written) << "cannot write " << path;
        return written;
    }

    bool Run(const std::vector<std::string>& arguments, const std::string& what) {
        const std::string log = run_.Folder() + "/x-input.log";
        ChildProcess tool;
        const bool started = tool.Start(arguments, Environment(), log);
        const std::optional<int> code = started ? tool.WaitForExit(WorkstationRun::kWait) : std::nullopt;
        EXPECT_EQ(code, std::optional<int>(0))
            << what << " (scripts/setup installs xdotool and x11-xkb-utils): " << ReadWholeFile(log);
        return code == 0;
    }

    WorkstationRun& run_;
    std::string display_;
    std::string locale_;
};

// The field's text once the dialog's editor has closed; what it showed when it did not settle.
bool FieldSettlesTo(WorkstationRun& run, const std::string& dialog, int id, const std::string& expected,
                    std::string& seen) {
    return WorkstationRun::WaitUntil([&] {
        const std::optional<ShownField> field = run.Field(dialog, id);
        seen = field ? field->text : "(no field)";
        return run.Ask("editor " + dialog) == std::vector<std::string>{"0"} && field &&
               field->text == expected;
    });
}

// Types into the dialog's field that has the keyboard mark, ends with Enter, and waits for the
// field to show the expected text.
void TypeIntoMarkedField(WorkstationRun& run, XKeyboard& keyboard, const std::string& dialog, int id,
                         const std::string& typed, const std::string& expected) {
    SCOPED_TRACE("typed " + typed);
    // As the user sees it: the window manager shows the dialog active again once the editor before
    // has gone (a dialog it activates late closes an editor opened meanwhile), and the program
    // has the keyboard mark on the field.
    const std::vector<std::string> title = run.Ask("title " + dialog);
    std::string active;
    const auto ready = [&] {
        active = keyboard.ActiveWindowTitle();
        return title.size() == 1 && active == title[0] &&
               run.Ask("active " + dialog) == std::vector<std::string>{"1"} &&
               run.Ask("focusfield " + dialog) == std::vector<std::string>{std::to_string(id)};
    };
    ASSERT_TRUE(WorkstationRun::WaitUntil(ready))
        << "the dialog " << ::testing::PrintToString(title) << " active with its keyboard mark on field "
        << id << ": the window manager's active window " << ::testing::PrintToString(active)
        << ", the X focus on " << ::testing::PrintToString(keyboard.FocusedWindowTitle())
        << ", the program's " << ::testing::PrintToString(run.Ask("active " + dialog)) << ", its focus "
        << ::testing::PrintToString(run.Ask("focus")) << ", mark on "
        << ::testing::PrintToString(run.Ask("focusfield " + dialog)) << ", windows "
        << ::testing::PrintToString(run.Ask("windows"));
    ASSERT_TRUE(keyboard.Type(typed));
    ASSERT_TRUE(keyboard.Press("Return"));
    std::string seen;
    EXPECT_TRUE(FieldSettlesTo(run, dialog, id, expected, seen))
        << "the field shows " << ::testing::PrintToString(seen) << ", not "
        << ::testing::PrintToString(expected);
}

// The names the Save Workspace dialog's list offers, the saved workspaces.
std::vector<std::string> ListedWorkspaces(WorkstationRun& run) {
    const std::string dialog = OpenSaveWorkspaceDialog(run);
    std::vector<std::string> names;
    // A popup opened before the window manager activates the dialog closes as it does.
    if (dialog.empty() || !WorkstationRun::WaitUntil([&] {
            return run.Ask("active " + dialog) == std::vector<std::string>{"1"};
        }) ||
        !run.ClickField(dialog, SaveWorkspaceLayout::kSelectFromList)) {
        ADD_FAILURE() << "the Save Workspace dialog active, its list asked for";
        return names;
    }
    // The list's rows are its fields after its three buttons.
    constexpr int kFirstRow = 10;
    std::string list;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> answer = run.Ask("editor " + dialog);
        list = answer.size() == 1 && answer[0] != "0" && !answer[0].starts_with("ERR") ? answer[0] : "";
        names.clear();
        for (const ShownField& field : list.empty() ? std::vector<ShownField>{} : run.Fields(list))
            if (field.id >= kFirstRow)
                names.push_back(field.text);
        return !names.empty();
    })) << "the list of workspaces: "
        << ::testing::PrintToString(list.empty() ? run.Ask("windows") : run.Ask("fields " + list));
    if (!list.empty())
        run.PressKey(list, 0x1B);
    // Escape closes the list, and may reach the dialog too.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::string shown =
            WindowWithFields(run, {SaveWorkspaceLayout::kWorkspaceName, SaveWorkspaceLayout::kCancel});
        if (!shown.empty() && run.Ask("editor " + shown) == std::vector<std::string>{"0"})
            run.ClickField(shown, SaveWorkspaceLayout::kCancel);
        return shown.empty();
    })) << "the Save Workspace dialog closed";
    return names;
}

// Typed at the real X keyboard, under a German and under a Turkish locale: a letter Windows-1252
// has is kept as typed and reaches the server so, at the logon and in the name of a saved
// workspace, which the program then lists as typed; a letter it lacks (the Turkish dotted capital
// I and dotless i) is not entered at all.
TEST(TypedLettersE2eTest, LettersTypedAtTheKeyboardAreKeptOrRefusedAsTyped) {
    InEachUserLocale([](const char* locale) {
        WorkstationRun run;
        run.SetUserLocale(locale);
        const OwnXServer x(run.Folder(), true);
        ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
        XKeyboard keyboard(run, x, locale);
        ASSERT_TRUE(keyboard.LoadKeyMap());
        ASSERT_TRUE(run.StartServer({"--user", kTypedUser})) << run.ServerOutput();
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();

        std::string logon;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            logon = WindowWithFields(run,
                                     {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
            return !logon.empty();
        })) << run.ProgramOutput();
        ASSERT_NO_FATAL_FAILURE(
            TypeIntoMarkedField(run, keyboard, logon, LogonLayout::kUserName, "\xC4\xB0pek", "pek"));
        ASSERT_NO_FATAL_FAILURE(TypeIntoMarkedField(run, keyboard, logon, LogonLayout::kUserName, kTypedUser,
                                                    kTypedUserOnTheWire));
        ASSERT_TRUE(keyboard.Press("Tab"));
        ASSERT_NO_FATAL_FAILURE(
            TypeIntoMarkedField(run, keyboard, logon, LogonLayout::kPassword, "secret", "||||||"));
        ASSERT_TRUE(keyboard.Press("Return"));
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }))
            << "logged on: " << ::testing::PrintToString(run.Transcript());
        std::vector<std::string> transcript;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            return Contains(transcript = run.Transcript(), std::string("Logon user ") + kTypedUserOnTheWire);
        })) << ::testing::PrintToString(transcript);
        EXPECT_EQ(CountLines(transcript, "Logon user "), 1u) << ::testing::PrintToString(transcript);

        // Save Workspace asks for a screen to save.
        OpenScreen(run, Screens::kQuoteScreen);
        ASSERT_FALSE(LiveViewOf(run, Screens::kQuoteScreen).hwnd.empty());
        const struct {
            const char* typed;
            const char* kept;
        } names[] = {
            {"\xC3\x9C"
             "bersicht",
             "\xDC"
             "bersicht"},
            {"\xC4\xB0stanbul \xC4\xB1i", "stanbul i"},
            {"\xC3\x9C\xC3\xB6\xC3\xA9 \xC3\x9F\xE2\x82\xAC", "\xDC\xF6\xE9 \xDF\x80"},
        };
        for (const auto& name : names) {
            SCOPED_TRACE(name.typed);
            const size_t before = run.Transcript().size();
            const std::string dialog = OpenSaveWorkspaceDialog(run);
            ASSERT_FALSE(dialog.empty());
            ASSERT_NO_FATAL_FAILURE(TypeIntoMarkedField(
                run, keyboard, dialog, SaveWorkspaceLayout::kWorkspaceName, name.typed, name.kept));
            ASSERT_TRUE(keyboard.Press("Return"));
            const std::string saved = std::string(" name ") + name.kept;
            std::vector<std::string> lines;
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
                lines = run.Transcript();
                for (size_t i = before; i < lines.size(); ++i)
                    if (lines[i].find("Object class ") != std::string::npos && lines[i].ends_with(saved))
                        return true;
                return false;
            })) << "saved as typed: "
                << ::testing::PrintToString(lines);
            // The workspace commands come back once the program has the server's answer: a Save
            // Workspace asked before then does nothing.
            ASSERT_TRUE(WorkstationRun::WaitUntil(
                [&] { return Contains(run.Status(), "Save workspace succeeded"); }))
                << "the save answered: " << ::testing::PrintToString(run.Status());
            const std::vector<std::string> listed = ListedWorkspaces(run);
            EXPECT_TRUE(std::find(listed.begin(), listed.end(), name.kept) != listed.end())
                << ::testing::PrintToString(listed);
        }
        Quit(run);
    });
}

} // namespace
} // namespace TheTovrik::e2e
