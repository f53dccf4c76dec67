#include "platform/gui/Clipboard.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menu.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/TestControl.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace TheTovrik::platform {
namespace {

using Lines = std::vector<std::string>;

// A private folder for a socket, gone with the test.
class SocketFolder {
public:
    SocketFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-control.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
    }
    ~SocketFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SocketFolder(const SocketFolder&) = delete;
    SocketFolder& operator=(const SocketFolder&) = delete;

    std::string Socket() const { return folder_ + "/control"; }

private:
    std::string folder_;
};

// The tester's end of the line. Reads run the program's loop while they wait.
class Peer {
public:
    explicit Peer(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Peer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What has come when it ends with `ending`, or when the line closed or the time was up.
    std::string ReadUntil(std::string_view ending) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!received_.ends_with(ending) && !closed_ && std::chrono::steady_clock::now() < limit) {
            GuiApplication::ProcessPendingMessages();
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 10) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0)
                closed_ = true;
            else
                received_.append(buffer, static_cast<size_t>(got));
        }
        return std::exchange(received_, {});
    }
    bool Closed() const { return closed_; }

private:
    int fd_ = -1;
    std::string received_;
    bool closed_ = false;
};

class KeyRecorder : public Window {
public:
    std::vector<UINT> chars;
    std::vector<POINT> rightClicks;
    std::vector<UINT> commands;

protected:
    void OnChar(UINT c, UINT, UINT) override { chars.push_back(c); }
    void OnRButtonDown(UINT, POINT point) override { rightClicks.push_back(point); }
    bool OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
        return true;
    }
};

// A window of labelled texts that the program fills as it works, as a print's status is.
class StatusClient : public TemplateDialogClient {
public:
    void OnInitDialog(TemplateDialog&) override {}
    void OnClicked(TemplateDialog&, int) override {}
    bool OnOK(TemplateDialog&) override { return false; }
};

constexpr int kStateItem = 1009;
constexpr DialogControl kStatusControls[] = {
    {-1, "static", "Printer Name:", 7, 7, 60, 9, 0},
    {1005, "static", "", 70, 7, 150, 9, 0},
    {-1, "static", "Status:", 7, 19, 60, 9, 0},
    {kStateItem, "static", "", 70, 19, 150, 9, 0},
};
constexpr DialogTemplate kStatusTemplate{"Progress", "MS Sans Serif", 8, 228, 40,
                                         DialogStyle::WS_POPUP | DialogStyle::WS_CAPTION, kStatusControls};

TEST(TestControlTest, RequestsAnswerWhatTheWindowsShowAndNameTheirErrors) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "Quotes\nlive", true));
    const std::string hwnd = std::to_string(window.GetSafeHwnd());
    TestControlServer control;
    control.AddCommand("echo", [](const Lines& words) { return words; });

    const Lines windows = control.Execute("windows");
    EXPECT_NE(std::find(windows.begin(), windows.end(), hwnd + " 1 Quotes\nlive"), windows.end());
    EXPECT_EQ(control.Execute("title " + hwnd), Lines{"Quotes\nlive"});
    EXPECT_EQ(control.Execute("echo a  b"), (Lines{"echo", "a", "b"}));

    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {"", "ERR empty request"},
        {"launch", "ERR unknown command launch"},
        {"title", "ERR title: no window named"},
        {"title 999999", "ERR no window 999999"},
        {"title -1", "ERR no window -1"},
        {"click " + hwnd + " 1", "ERR click <hwnd> <x> <y>"},
        {"click " + hwnd + " 1 y", "ERR click <hwnd> <x> <y>"},
        {"key " + hwnd + " 4096", "ERR key <hwnd> <virtual key>"},
        {"type " + hwnd, "ERR type <hwnd> <text>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control.Execute(c.request), Lines{c.answer}) << c.request;
}

TEST(TestControlTest, InputIsAnsweredFirstAndDeliveredByTheLoop) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "keys", true));
    const std::string hwnd = std::to_string(window.GetSafeHwnd());
    TestControlServer control;
    EXPECT_EQ(control.Execute("type " + hwnd + " a b"), Lines{"OK"});
    EXPECT_TRUE(window.chars.empty());
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window.chars, (std::vector<UINT>{'a', ' ', 'b'}));

    // A window gone before its input is due takes none.
    EXPECT_EQ(control.Execute("type " + hwnd + " c"), Lines{"OK"});
    window.DestroyWindow();
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window.chars.size(), 3u);
}

// A window that comes and goes while the program cannot answer is told afterwards, with the texts
// it showed as it went; a dialog's control is read by its id while it is there.
TEST(TestControlTest, GoneTellsTheWindowsHiddenSinceTheLastRequestWithTheirTexts) {
    TestControlServer control;
    EXPECT_EQ(control.Execute("gone"), Lines{});
    StatusClient client;
    {
        TemplateDialog status(kStatusTemplate, client);
        ASSERT_TRUE(status.CreateModeless(nullptr));
        status.SetItemText(1005, "Office Laser");
        status.SetItemText(kStateItem, "Printing");
        const std::string hwnd = std::to_string(status.GetSafeHwnd());
        EXPECT_EQ(control.Execute("item " + hwnd + " " + std::to_string(kStateItem)), Lines{"Printing"});
        EXPECT_EQ(control.Execute("item " + hwnd + " x"), Lines{"ERR item <hwnd> <id>"});
        status.SetItemText(kStateItem, "Finished Printing");
        status.DestroyWindow();
    }
    EXPECT_EQ(control.Execute("gone"), Lines{"Progress|Printer Name:|Office Laser|Status:|Finished Printing"});
    EXPECT_EQ(control.Execute("gone"), Lines{});

    KeyRecorder plain;
    ASSERT_TRUE(plain.Create(nullptr, RECT{0, 0, 120, 80}, "plain", true));
    EXPECT_EQ(control.Execute("item " + std::to_string(plain.GetSafeHwnd()) + " 1"),
              Lines{"ERR no dialog " + std::to_string(plain.GetSafeHwnd())});
}

// A right click opens a context menu as the user gives it, and an item of the open menu is picked
// by its text: its command reaches the menu's owner from the loop.
TEST(TestControlTest, ARightClickAndThePickOfAnItemOfTheOpenMenu) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "menus", true));
    const std::string hwnd = std::to_string(window.GetSafeHwnd());
    TestControlServer control;
    EXPECT_EQ(control.Execute("rclick " + hwnd + " 30 40"), Lines{"OK"});
    GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(window.rightClicks.size(), 1u);
    EXPECT_EQ(window.rightClicks[0].x, 30);
    EXPECT_EQ(window.rightClicks[0].y, 40);

    EXPECT_EQ(control.Execute("menu"), Lines{});
    EXPECT_EQ(control.Execute("menuitem Copy"), Lines{"ERR no item Copy"});
    TrackPopupMenu(window, {{101, "Copy", {}}, {102, "Copy  Array", {}}}, POINT{10, 10},
                   [](UINT id) { return id != 101; });
    EXPECT_EQ(control.Execute("menu"), (Lines{"Copy", "Copy  Array"}));
    // A greyed item cannot be picked.
    EXPECT_EQ(control.Execute("menuitem Copy"), Lines{"ERR no item Copy"});
    EXPECT_EQ(control.Execute("menuitem Copy  Array"), Lines{"OK"});
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window.commands, std::vector<UINT>{102});
    EXPECT_EQ(control.Execute("menu"), Lines{});
}

// What a copy put on the clipboard, its line breaks and tabs told so that it stays one line.
TEST(TestControlTest, ClipboardTellsItsTextOnOneLine) {
    TestControlServer control;
    ASSERT_TRUE(Clipboard::SetText("99.25\t99.5\r\nEUR\\"));
    EXPECT_EQ(control.Execute("clipboard"), Lines{"99.25\\t99.5\\r\\nEUR\\\\"});
}

// Another program's copy, written as the clipboard is told.
TEST(TestControlTest, ClipboardWithATextPutsItThere) {
    TestControlServer control;
    EXPECT_EQ(control.Execute("clipboard 1.0875\\t2 3\\r\\nEUR\\\\"), Lines{"OK"});
    EXPECT_EQ(Clipboard::GetText(), "1.0875\t2 3\r\nEUR\\");
}

// The start-up bench measures to this answer: the monotonic time, in nanoseconds, at which a shown
// window's first paint was done.
TEST(TestControlTest, PaintedAnswersWhenTheFirstWindowWasPainted) {
    const auto before = std::chrono::steady_clock::now();
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "painted", true));
    TestControlServer control;
    const auto limit = before + std::chrono::seconds(10);
    while (!GuiApplication::FirstPaintTime() && std::chrono::steady_clock::now() < limit)
        GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(GuiApplication::FirstPaintTime()) << "no window of this program was ever painted";

    const Lines answer = control.Execute("painted");
    ASSERT_EQ(answer.size(), 1u);
    const long long painted = std::stoll(answer[0]);
    EXPECT_EQ(painted, std::chrono::duration_cast<std::chrono::nanoseconds>(
                           GuiApplication::FirstPaintTime()->time_since_epoch())
                           .count());
    EXPECT_LE(painted, std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}

TEST(TestControlTest, TheSocketAnswersWholeLinesInOrderAndOnlyItsUser) {
    SocketFolder folder;
    auto control = std::make_unique<TestControlServer>();
    std::unique_ptr<Peer> peer;
    control->AddCommand("echo", [](const Lines& words) { return words; });
    // A command that runs the loop while the next request comes.
    control->AddCommand("nested", [&peer](const Lines&) {
        peer->Send("echo after\n");
        for (int i = 0; i < 20; ++i)
            GuiApplication::ProcessPendingMessages();
        return Lines{"first"};
    });
    ASSERT_TRUE(control->Listen(folder.Socket(), static_cast<uint32_t>(::getuid())));
    struct stat status{};
    ASSERT_EQ(::stat(folder.Socket().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    peer = std::make_unique<Peer>(folder.Socket());
    ASSERT_TRUE(peer->Connected());
    // A part of a line is read and kept, not answered.
    ASSERT_TRUE(peer->Send("echo a"));
    for (int i = 0; i < 5; ++i)
        GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(peer->Send(" b\r\nech"));
    EXPECT_EQ(peer->ReadUntil(".\n"), "echo\na\nb\n.\n");
    ASSERT_TRUE(peer->Send("o c\nlaunch\n"));
    EXPECT_EQ(peer->ReadUntil("launch\n.\n"), "echo\nc\n.\nERR unknown command launch\n.\n");
    ASSERT_TRUE(peer->Send("nested\n"));
    EXPECT_EQ(peer->ReadUntil("after\n.\n"), "first\n.\necho\nafter\n.\n");
    EXPECT_FALSE(peer->Closed());

    control.reset();
    EXPECT_EQ(peer->ReadUntil(".\n"), "");
    EXPECT_TRUE(peer->Closed());
    EXPECT_FALSE(std::filesystem::exists(folder.Socket()));
}

TEST(TestControlTest, APeerOfAnotherUserIsClosedUnheard) {
    SocketFolder folder;
    TestControlServer control;
    int heard = 0;
    control.AddCommand("echo", [&heard](const Lines& words) {
        ++heard;
        return words;
    });
    ASSERT_TRUE(control.Listen(folder.Socket(), static_cast<uint32_t>(::getuid()) + 1));
    Peer peer(folder.Socket());
    ASSERT_TRUE(peer.Connected());
    peer.Send("echo a\n");
    EXPECT_EQ(peer.ReadUntil(".\n"), "");
    EXPECT_TRUE(peer.Closed());
    EXPECT_EQ(heard, 0);
}

} // namespace
// The grid bench measures updates to these moments: each paint request that painted ends a frame,
// reported once with the moment it ended.
std::vector<std::chrono::steady_clock::time_point> observedFrames;

TEST(TestControlTest, EveryFrameThatPaintsIsReportedWithItsEnd) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "frames", true));
    observedFrames.clear();
    GuiApplication::SetFrameObserver([](std::chrono::steady_clock::time_point end) { observedFrames.push_back(end); });
    const auto asked = std::chrono::steady_clock::now();
    window.Invalidate();
    const auto limit = asked + std::chrono::seconds(10);
    while (observedFrames.empty() && std::chrono::steady_clock::now() < limit)
        GuiApplication::ProcessPendingMessages();
    GuiApplication::SetFrameObserver(nullptr);
    ASSERT_FALSE(observedFrames.empty()) << "the repainted window ended no frame within 10 s";
    EXPECT_GE(observedFrames.front(), asked);
    EXPECT_LE(observedFrames.back(), std::chrono::steady_clock::now());
}

} // namespace TheTovrik::platform
