#include "platform/gui/TestControl.h"

#include "platform/gui/GuiApplication.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sys/socket.h>
#include <sys/types.h>

namespace TheTovrik::platform {

namespace {

std::vector<std::string> Error(std::string text) {
    return {"ERR " + std::move(text)};
}

std::vector<std::string> SplitWords(std::string_view line, size_t maxWords) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size())
            break;
        if (words.size() + 1 == maxWords) {
            words.emplace_back(line.substr(at));
            break;
        }
        const size_t end = std::min(line.find(' ', at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool ParseInt(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// "focus" or a handle; null when the window does not exist.
Window* WindowOf(const std::string& word) {
    if (word == "focus")
        return Window::GetFocus();
    long long handle = 0;
    return ParseInt(word, handle) && handle > 0 ? Window::FromHandle(static_cast<HWND>(handle)) : nullptr;
}

// Answers never span lines: a line break in a title would split the answer.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

// The shown message boxes, the newest (the one that takes the input) last.
std::vector<QMessageBox*> ShownMessageBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.push_back(box);
    }
    std::stable_partition(boxes.begin(), boxes.end(), [](QMessageBox* box) { return !box->isActiveWindow(); });
    return boxes;
}

// A button's label as the user reads it, without its mnemonic mark.
std::string Label(const QAbstractButton& button) {
    QString text = button.text();
    text.remove(QLatin1Char('&'));
    return FromQString(text);
}

bool PeerIs(const QLocalSocket& socket, uint32_t uid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == uid;
}

} // namespace

struct TestControlServer::Impl {
    QLocalServer server;
    uint32_t acceptedUid = 0;
    std::map<std::string, Handler, std::less<>> commands;

    void Accept() {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!PeerIs(*socket, acceptedUid)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Serve(*socket); });
        }
    }

    void Serve(QLocalSocket& socket);
    std::vector<std::string> Execute(std::string_view line);
};

void TestControlServer::Impl::Serve(QLocalSocket& socket) {
    QPointer<QLocalSocket> alive(&socket);
    while (alive && socket.canReadLine()) {
        QByteArray line = socket.readLine();
        while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
            line.chop(1);
        std::vector<std::string> answer = Execute(std::string_view(line.constData(), line.size()));
        if (!alive)
            return;
        for (const std::string& text : answer) {
            socket.write(OneLine(text).c_str());
            socket.write("\n");
        }
        socket.write(".\n");
        socket.flush();
    }
}

std::vector<std::string> TestControlServer::Impl::Execute(std::string_view line) {
    const std::vector<std::string> head = SplitWords(line, 2);
    if (head.empty())
        return Error("empty request");
    const std::string& name = head[0];
    if (auto found = commands.find(name); found != commands.end())
        return found->second(SplitWords(line, 0));

    if (name == "windows") {
        std::vector<std::string> lines;
        for (Window* window : Window::GetTopLevelWindows()) {
            if (window->IsWindowVisible())
                lines.push_back(std::to_string(window->GetSafeHwnd()) + " " +
                                (window->IsWindowEnabled() ? "1 " : "0 ") + window->GetWindowText());
        }
        return lines;
    }
    if (name == "painted") {
        // The steady clock is the system's monotonic one: a tester in another process compares it
        // with its own.
        const auto painted = GuiApplication::FirstPaintTime();
        if (!painted)
            return {};
        return {std::to_string(
            std::chrono::duration_cast<std::chrono::nanoseconds>(painted->time_since_epoch()).count())};
    }
    if (name == "focus") {
        Window* focus = Window::GetFocus();
        return {std::to_string(focus ? focus->GetSafeHwnd() : 0)};
    }

    if (name == "boxes") {
        std::vector<std::string> lines;
        for (QMessageBox* box : ShownMessageBoxes()) {
            std::string buttons;
            for (QAbstractButton* button : box->buttons())
                buttons += "[" + Label(*button) + "]";
            std::string text = FromQString(box->text());
            for (char& c : text) {
                if (c == '\n')
                    c = '|';
            }
            lines.push_back(FromQString(box->windowTitle()) + " " + buttons + " " + text);
        }
        return lines;
    }
    if (name == "boxbutton") {
        const std::vector<std::string> words = SplitWords(line, 2);
        const std::vector<QMessageBox*> boxes = ShownMessageBoxes();
        if (words.size() != 2 || boxes.empty())
            return Error(words.size() != 2 ? "boxbutton <label>" : "no message box");
        for (QAbstractButton* button : boxes.back()->buttons()) {
            if (Label(*button) == words[1]) {
                // Pressed from the loop, after the answer: the press may open a modal window.
                QTimer::singleShot(0, button, [button] { button->click(); });
                return {"OK"};
            }
        }
        return Error("no button " + words[1]);
    }

    static const std::string_view kWindowCommands[] = {"title", "click", "key", "type", "closebox", "grab"};
    if (std::find(std::begin(kWindowCommands), std::end(kWindowCommands), name) == std::end(kWindowCommands))
        return Error("unknown command " + name);
    const size_t wordCount = name == "type" ? 3 : 0;
    const std::vector<std::string> words = SplitWords(line, wordCount);
    if (words.size() < 2)
        return Error(name + ": no window named");
    Window* window = WindowOf(words[1]);
    if (!window)
        return Error("no window " + words[1]);
    const HWND hwnd = window->GetSafeHwnd();
    // Input runs from the loop, after the answer has gone: it may open a modal window.
    auto later = [this, hwnd](std::function<void(Window&)> input) {
        QTimer::singleShot(0, &server, [hwnd, input = std::move(input)] {
            if (Window* target = Window::FromHandle(hwnd))
                input(*target);
        });
        return std::vector<std::string>{"OK"};
    };

    if (name == "title")
        return {window->GetWindowText()};
    if (name == "click") {
        long long x = 0;
        long long y = 0;
        if (words.size() != 4 || !ParseInt(words[2], x) || !ParseInt(words[3], y))
            return Error("click <hwnd> <x> <y>");
        const POINT point{static_cast<int>(x), static_cast<int>(y)};
        return later([point](Window& target) { ScriptedInput::Click(target, point); });
    }
    if (name == "key") {
        long long key = 0;
        if (words.size() != 3 || !ParseInt(words[2], key) || key <= 0 || key > 0xFF)
            return Error("key <hwnd> <virtual key>");
        return later([key](Window& target) { ScriptedInput::PressKey(target, static_cast<UINT>(key)); });
    }
    if (name == "type") {
        if (words.size() != 3)
            return Error("type <hwnd> <text>");
        return later([text = words[2]](Window& target) { ScriptedInput::TypeText(target, text); });
    }
    if (name == "closebox")
        return later([](Window& target) { ScriptedInput::CloseBox(target); });
    if (name == "grab") {
        if (words.size() != 3)
            return Error("grab <hwnd> <file>");
        return window->SaveAsPng(words[2]) ? std::vector<std::string>{"OK"} : Error("cannot write " + words[2]);
    }
    return Error("unknown command " + name);
}

TestControlServer::TestControlServer() : impl_(std::make_unique<Impl>()) {}

TestControlServer::~TestControlServer() = default;

void TestControlServer::AddCommand(std::string name, Handler handler) {
    impl_->commands[std::move(name)] = std::move(handler);
}

bool TestControlServer::Listen(const std::string& path, uint32_t acceptedUid) {
    impl_->acceptedUid = acceptedUid;
    const QString qpath = QString::fromStdString(path);
    QLocalServer::removeServer(qpath);
    impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!impl_->server.listen(qpath))
        return false;
    QObject::connect(&impl_->server, &QLocalServer::newConnection, &impl_->server, [this] { impl_->Accept(); });
    return true;
}

std::vector<std::string> TestControlServer::Execute(std::string_view line) {
    return impl_->Execute(line);
}

std::string TestControlServer::RequestedPath() {
#ifdef TOVRIK_TEST_CONTROL
    const char* path = std::getenv("TOVRIK_TEST_CONTROL");
    return path ? path : "";
#else
    return {};
#endif
}

} // namespace TheTovrik::platform
