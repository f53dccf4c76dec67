/*
 * Serves a line-based request channel on a local socket, run by Qt's event loop on the GUI thread.
 * Bytes flow from the reading notifier through Receive into a per-connection buffer, Serve cuts
 * complete lines out of it, Execute turns each into answer lines, and Send and Flush write them
 * back, keeping what the socket does not take yet. Queries are answered on the spot, while clicks,
 * keys and text are queued for a later turn of the loop. A command may run the loop itself or
 * destroy the server, so connections are reached through weak pointers that are locked again after
 * each command. Two static helpers, apart from the socket, can stop the process or a thread at a
 * named point.
 */
#include "platform/gui/TestControl.h"

#include "platform/Sockets.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowStacking.h"
#include "platform/gui/WindowWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <deque>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace TheTovrik::platform {

namespace {

// Execute's failures go through here, so that their answers start with "ERR ".
std::vector<std::string> Error(std::string text) {
    return {"ERR " + std::move(text)};
}

// Splits at runs of spaces into at most maxWords words, the last one taking the rest of the line
// with its inner spaces. With 3, "type focus a  b" gives "type", "focus" and "a  b". A maxWords of
// 0 sets no limit, because words.size() + 1 is never 0.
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
        // find gives npos for the last word, which min turns into the end of the line.
        const size_t end = std::min(line.find(' ', at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole text must be a number: "12a" stops from_chars before the end and fails, as do an empty
// text, a leading space or plus sign, and a value out of range.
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
    // Zero and negative numbers are refused before the lookup, so "0", the answer of "focus" when
    // there is none, never names a window.
    return ParseInt(word, handle) && handle > 0 ? Window::FromHandle(static_cast<HWND>(handle)) : nullptr;
}

// Answers never span lines: a line break in a title would split the answer. A NUL ends the text,
// as it always has on this line.
std::string OneLine(std::string text) {
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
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
    // topLevelWidgets promises no stacking order, so the active box is moved to the end. The
    // partition is stable, so the others keep their order between themselves.
    std::stable_partition(boxes.begin(), boxes.end(), [](QMessageBox* box) { return !box->isActiveWindow(); });
    return boxes;
}

// A button's label as the user reads it, without its mnemonic mark.
std::string Label(const QAbstractButton& button) {
    QString text = button.text();
    // The mark can stand anywhere in the label, so each '&' goes: "&Yes" becomes "Yes", the form
    // boxbutton compares with.
    text.remove(QLatin1Char('&'));
    return FromQString(text);
}

// Owns one descriptor and closes it when destroyed or reset. It cannot be copied, since two owners
// would close the same number twice, and the second close could hit a descriptor opened in
// between.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsValid() const { return fd_ >= 0; }
    // Closes the descriptor held so far before taking the new one; without an argument it just
    // lets go.
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Declared in this order so that the notifiers leave the event loop before the descriptor closes.
struct Connection {
    // A socket is writable nearly all the time, so an enabled writer would wake the loop without
    // end. Flush turns it on only while some of an answer is left over.
    explicit Connection(int descriptor)
        : fd(descriptor), reader(descriptor, QSocketNotifier::Read), writer(descriptor, QSocketNotifier::Write) {
        writer.setEnabled(false);
    }

    FileDescriptor fd;
    QSocketNotifier reader;
    QSocketNotifier writer;
    // Bytes read but not yet run: complete lines still waiting, then perhaps the start of another.
    std::string received;
    // Answer bytes the socket has not taken yet, in the order they must go out.
    std::string unsent;
    // A command may run the loop; lines that come meanwhile wait for the serving loop, in order.
    bool serving = false;
    // Set when the peer has closed or the socket failed. Serve still runs the complete lines in
    // received, then drops the connection.
    bool ended = false;
};

// Notes each top-level window as it is hidden, with the texts it showed then: a window that
// comes and goes within one turn of the loop (while a print runs, say) is never there when a
// request could ask for it.
class GoneWindows : public QObject {
public:
    // When nobody asks for the list it stops growing here, the oldest entry making room for the
    // newest.
    static constexpr size_t kKept = 32;

    // The filter sits on the application object and so sees the events of its widgets; the
    // QApplication must exist before this is made.
    GoneWindows() { qApp->installEventFilter(this); }
    ~GoneWindows() override {
        // The application may be destroyed first, and then there is nothing to remove the filter
        // from.
        if (qApp)
            qApp->removeEventFilter(this);
    }
    GoneWindows(const GoneWindows&) = delete;
    GoneWindows& operator=(const GoneWindows&) = delete;

    // Hands over the list and empties it, so a window is reported once.
    std::vector<std::string> Take() {
        std::vector<std::string> taken(gone_.begin(), gone_.end());
        gone_.clear();
        return taken;
    }

protected:
    // Builds a line such as "Printing|Page 1|Cancel" from the title and the child widgets' texts.
    // It returns false throughout, so the event goes on to its widget as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Hiding a child widget is no window going away, and a window without a title could not be
        // told from others.
        if (!widget->isWindow() || widget->windowTitle().isEmpty())
            return false;
        std::string line = FromQString(widget->windowTitle());
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(child))
                line += "|" + FromQString(label->text());
            else if (auto* edit = qobject_cast<QLineEdit*>(child))
                line += "|" + FromQString(edit->text());
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                line += "|" + Label(*button);
        }
        gone_.push_back(std::move(line));
        if (gone_.size() > kKept)
            gone_.pop_front();
        return false;
    }

private:
    std::deque<std::string> gone_;
};

} // namespace

// Holds the server's state behind the public class. The socket callbacks capture a plain pointer
// to it, so the notifiers must never outlive it.
struct TestControlServer::Impl {
    // Input queued for the loop goes with the server.
    QObject inputContext;
    std::unique_ptr<GoneWindows> gone;
    uint32_t acceptedUid = 0;
    // Commands added by the program, by name. The transparent comparison lets a string_view be
    // looked up without making a string.
    std::map<std::string, Handler, std::less<>> commands;
    std::string path;
    FileDescriptor listener;
    std::unique_ptr<QSocketNotifier> accepting;
    std::vector<std::shared_ptr<Connection>> connections;

    ~Impl() {
        // The notifiers go first, while their descriptors are still open; listener closes after
        // this body, as a member. The socket's file is removed only if this server was listening,
        // since path is set only then.
        connections.clear();
        accepting.reset();
        if (listener.IsValid())
            ::unlink(path.c_str());
    }

    bool Listen(const std::string& socketPath);
    void Accept();
    void Receive(std::weak_ptr<Connection> weak);
    void Serve(std::weak_ptr<Connection> weak);
    void Send(Connection& connection, const std::vector<std::string>& answer);
    void Flush(Connection& connection);
    void Forget(const Connection& connection);
    std::vector<std::string> Execute(std::string_view line);
};

bool TestControlServer::Impl::Listen(const std::string& socketPath) {
    // A server listens once; a second call fails and leaves the first socket as it is.
    if (listener.IsValid())
        return false;
    listener.Reset(ListenLocal(socketPath));
    if (!listener.IsValid())
        return false;
    path = socketPath;
    accepting = std::make_unique<QSocketNotifier>(listener.Get(), QSocketNotifier::Read);
    QObject::connect(accepting.get(), &QSocketNotifier::activated, accepting.get(), [this] { Accept(); });
    return true;
}

// One wake-up can stand for several waiting peers, so this accepts until accept4 fails, which
// needs a non-blocking listener to come to an end.
void TestControlServer::Impl::Accept() {
    for (;;) {
        const int fd = ::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // These errors concern one attempt or one peer, so the next one in the queue is still
            // tried.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        uint32_t peerUid = 0;
        uint32_t peerProcess = 0;
        // A peer whose user cannot be told is turned away like one of another user, before
        // anything it sent is read.
        if (!LocalPeer(fd, peerUid, peerProcess) || peerUid != acceptedUid) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>(fd);
        // The callbacks hold a weak pointer, because a shared one stored in the connection's own
        // notifiers would keep the connection alive for ever.
        const std::weak_ptr<Connection> weak = connection;
        QObject::connect(&connection->reader, &QSocketNotifier::activated, &connection->reader,
                         [this, weak] { Receive(weak); });
        QObject::connect(&connection->writer, &QSocketNotifier::activated, &connection->writer, [this, weak] {
            if (auto alive = weak.lock())
                Flush(*alive);
        });
        connections.push_back(std::move(connection));
    }
}

// Takes one buffer of bytes for each wake-up; the notifier fires again while more is waiting.
void TestControlServer::Impl::Receive(std::weak_ptr<Connection> weak) {
    std::shared_ptr<Connection> connection = weak.lock();
    if (!connection)
        return;
    char buffer[16384];
    const ssize_t got = ::recv(connection->fd.Get(), buffer, sizeof buffer, 0);
    if (got > 0) {
        connection->received.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        connection->ended = true;
        // A closed socket stays readable, so the reader would otherwise fire again and again.
        connection->reader.setEnabled(false);
    }
    // When a Serve further up the stack is in the middle of a command, the bytes are only stored,
    // and that Serve finds them when its command returns. Running them here would put answers out
    // of order. The shared pointer is dropped first, so that Serve alone decides how long the
    // connection lives.
    const bool serving = connection->serving;
    connection.reset();
    if (!serving)
        Serve(std::move(weak));
}

// Answers each complete line; a partial one waits for the rest.
void TestControlServer::Impl::Serve(std::weak_ptr<Connection> weak) {
    for (;;) {
        std::shared_ptr<Connection> connection = weak.lock();
        if (!connection)
            return;
        // With "windows\nfoc" received, "windows" is run and "foc" stays until its line break
        // comes.
        const size_t newline = connection->received.find('\n');
        if (newline == std::string::npos) {
            connection->serving = false;
            if (connection->ended)
                Forget(*connection);
            return;
        }
        std::string line = connection->received.substr(0, newline);
        // The line leaves the buffer before it runs, so that bytes arriving during the command are
        // appended after it.
        connection->received.erase(0, newline + 1);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        connection->serving = true;
        // Not held across the command: it may close the connection or destroy the server.
        connection.reset();
        const std::vector<std::string> answer = Execute(line);
        // The server holds the lasting reference to a connection, so a failed lock can mean the
        // server itself has gone. No member may be touched before this check.
        connection = weak.lock();
        if (!connection)
            return;
        Send(*connection, answer);
    }
}

// Each text becomes one line, and the "." line ends the answer even when there are no texts.
void TestControlServer::Impl::Send(Connection& connection, const std::vector<std::string>& answer) {
    for (const std::string& text : answer) {
        connection.unsent += OneLine(text);
        connection.unsent += '\n';
    }
    connection.unsent += ".\n";
    Flush(connection);
}

// Writes as much as the socket takes now and leaves the rest to the writer notifier. The caller
// must hold a shared pointer to the connection, since Forget may drop the server's own.
void TestControlServer::Impl::Flush(Connection& connection) {
    while (!connection.unsent.empty()) {
        // MSG_NOSIGNAL makes a closed peer show up as an error here instead of a SIGPIPE, which
        // would by default end the process.
        const ssize_t sent =
            ::send(connection.fd.Get(), connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            connection.unsent.erase(0, static_cast<size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // The peer is gone: nothing more can reach it, so nothing more is worth running.
            connection.unsent.clear();
            connection.received.clear();
            connection.ended = true;
            connection.reader.setEnabled(false);
            // During a command the connection is left for Serve, which finds no line in the
            // emptied buffer and forgets it there.
            if (!connection.serving)
                Forget(connection);
            return;
        }
    }
    // On when the socket was full, off once all is written.
    connection.writer.setEnabled(!connection.unsent.empty());
}

// Finds the connection by its address. It is destroyed as soon as the last shared pointer held by
// a caller goes.
void TestControlServer::Impl::Forget(const Connection& connection) {
    std::erase_if(connections, [&connection](const auto& held) { return held.get() == &connection; });
}

std::vector<std::string> TestControlServer::Impl::Execute(std::string_view line) {
    const std::vector<std::string> head = SplitWords(line, 2);
    if (head.empty())
        return Error("empty request");
    const std::string& name = head[0];
    // The program's own commands are looked up first, so one of the same name takes the place of a
    // built-in. Its handler gets the line split at all spaces.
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
        // Only the last box, the active one if there is one, is searched, so a label also found in
        // a box behind it does not matter.
        const std::vector<QMessageBox*> boxes = ShownMessageBoxes();
        if (words.size() != 2 || boxes.empty())
            return Error(words.size() != 2 ? "boxbutton <label>" : "no message box");
        for (QAbstractButton* button : boxes.back()->buttons()) {
            if (Label(*button) == words[1]) {
                // Pressed from the loop, after the answer: the press may open a modal window.
                QTimer::singleShot(0, button, [button] { button->click(); });
                // The button is the timer's context: if it is destroyed before the loop gets
                // there, the press is dropped.
                return {"OK"};
            }
        }
        return Error("no button " + words[1]);
    }

    if (name == "clipboard" && head.size() == 2) {
        std::string text;
        for (size_t i = 0; i < head[1].size(); ++i) {
            const char c = head[1][i];
            // Undoes the escapes left to right, each backslash taking the character after it. An
            // escaped backslash followed by n thus gives a backslash and an n, not a line feed. A
            // backslash at the very end stands for itself, and an unknown escape gives its second
            // character.
            if (c != '\\' || i + 1 == head[1].size()) {
                text += c;
                continue;
            }
            const char next = head[1][++i];
            text += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
        return Clipboard::SetText(text) ? std::vector<std::string>{"OK"} : Error("no clipboard");
    }
    if (name == "clipboard") {
        std::string text;
        // Line breaks are escaped here because Send would turn them into spaces. Backslashes are
        // doubled so that a backslash and an n in the text differ from a line feed.
        for (const char c : Clipboard::GetText()) {
            switch (c) {
            case '\\':
                text += "\\\\";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                text += c;
            }
        }
        return {text};
    }
    if (name == "gone")
        return gone ? gone->Take() : std::vector<std::string>{};
    if (name == "menu")
        return OpenPopupMenuTexts();
    if (name == "menuitem") {
        const std::vector<std::string> words = SplitWords(line, 2);
        if (words.size() != 2)
            return Error("menuitem <text>");
        return PickOpenPopupMenuItem(words[1]) ? std::vector<std::string>{"OK"} : Error("no item " + words[1]);
    }
    if (name == "pdfprinter") {
        const std::vector<std::string> words = SplitWords(line, 2);
        if (words.size() != 2)
            return Error("pdfprinter <file>|-");
        SetPdfPrinterForTesting(words[1] == "-" ? std::string() : words[1]);
        return {"OK"};
    }

    // The commands that take a window as their first word. A new one needs both an entry here and
    // a branch below; without the entry it is answered as unknown before its branch is reached.
    static const std::string_view kWindowCommands[] = {"title", "click", "rclick", "wmclick", "key", "type",
                                                       "closebox", "grab", "item", "active", "exposed",
                                                       "xid"};
    if (std::find(std::begin(kWindowCommands), std::end(kWindowCommands), name) == std::end(kWindowCommands))
        return Error("unknown command " + name);
    // The text to type is kept whole with its inner spaces; the other commands are split at each
    // run of spaces.
    const size_t wordCount = name == "type" ? 3 : 0;
    const std::vector<std::string> words = SplitWords(line, wordCount);
    if (words.size() < 2)
        return Error(name + ": no window named");
    Window* window = WindowOf(words[1]);
    if (!window)
        return Error("no window " + words[1]);
    // The handle is kept rather than the pointer, as the window may be destroyed before the queued
    // input runs. It is looked up again then, and input for a window that has gone is dropped,
    // although "OK" was already answered.
    const HWND hwnd = window->GetSafeHwnd();
    // Input runs from the loop, after the answer has gone: it may open a modal window.
    auto later = [this, hwnd](std::function<void(Window&)> input) {
        QTimer::singleShot(0, &inputContext, [hwnd, input = std::move(input)] {
            if (Window* target = Window::FromHandle(hwnd))
                input(*target);
        });
        return std::vector<std::string>{"OK"};
    };

    if (name == "title")
        return {window->GetWindowText()};
    if (name == "active")
        return {IsActiveWindow(*window) ? "1" : "0"};
    if (name == "exposed") {
        const WindowWidget* widget = WindowWidget::Of(*window);
        const QWindow* native = widget ? widget->window()->windowHandle() : nullptr;
        return {native && native->isExposed() ? "1" : "0"};
    }
    if (name == "xid") {
        const WindowWidget* widget = WindowWidget::Of(*window);
        const QWindow* native = widget ? widget->window()->windowHandle() : nullptr;
        // winId would create the native window if there were none, so handle is asked first and a
        // mere question changes nothing.
        return {native && native->handle() ? std::to_string(native->winId()) : "0"};
    }
    if (name == "wmclick") {
        long long x = 0;
        long long y = 0;
        if (words.size() != 4 || !ParseInt(words[2], x) || !ParseInt(words[3], y))
            return Error(name + " <hwnd> <x> <y>");
        const POINT point{static_cast<int>(x), static_cast<int>(y)};
        // As a click-to-focus window manager does: the window under the pointer is activated
        // first, whatever holds its input, then the press reaches it.
        return later([point](Window& target) {
            if (WindowWidget* widget = WindowWidget::Of(target))
                WindowWidget::Activate(*widget->window());
            ScriptedInput::ClickAsWindowSystem(target, point);
        });
    }
    if (name == "click" || name == "rclick") {
        long long x = 0;
        long long y = 0;
        if (words.size() != 4 || !ParseInt(words[2], x) || !ParseInt(words[3], y))
            return Error(name + " <hwnd> <x> <y>");
        const POINT point{static_cast<int>(x), static_cast<int>(y)};
        if (name == "rclick")
            return later([point](Window& target) { ScriptedInput::RightClick(target, point); });
        return later([point](Window& target) { ScriptedInput::Click(target, point); });
    }
    if (name == "item") {
        long long id = 0;
        // Null for a window that is not made from a template. The form of the request is checked
        // first, so a malformed one gets the usage line whatever the window is.
        auto* dialog = dynamic_cast<TemplateDialog*>(window);
        if (words.size() != 3 || !ParseInt(words[2], id))
            return Error("item <hwnd> <id>");
        if (!dialog)
            return Error("no dialog " + words[1]);
        return {dialog->GetItemText(static_cast<int>(id))};
    }
    if (name == "key") {
        long long key = 0;
        // Virtual-key codes run from 1 to 255; "key focus 13" presses Enter in the focused window.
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
        // Done at once and not queued, so the file is there when "OK" arrives.
        return window->SaveAsPng(words[2]) ? std::vector<std::string>{"OK"} : Error("cannot write " + words[2]);
    }
    return Error("unknown command " + name);
}

TestControlServer::TestControlServer() : impl_(std::make_unique<Impl>()) {
    // Noting starts with the server's construction, not with Listen, so windows that go before the
    // first connection are reported too.
    impl_->gone = std::make_unique<GoneWindows>();
}

// Defined here because the unique_ptr can delete Impl only where the type is complete.
TestControlServer::~TestControlServer() = default;

void TestControlServer::AddCommand(std::string name, Handler handler) {
    // A second handler of the same name replaces the first.
    impl_->commands[std::move(name)] = std::move(handler);
}

bool TestControlServer::Listen(const std::string& path, uint32_t acceptedUid) {
    // Set before listening starts, so that the first peer is already checked against it.
    impl_->acceptedUid = acceptedUid;
    return impl_->Listen(path);
}

std::vector<std::string> TestControlServer::Execute(std::string_view line) {
    return impl_->Execute(line);
}

void TestControlServer::HoldAt(std::string_view point) {
#ifdef TOVRIK_TEST_CONTROL
    // A point passed for every message would otherwise stop the process for each.
    static std::atomic<bool> reached{false};
    if (reached.load(std::memory_order_relaxed))
        return;
    // The exchange comes last, so passing other points does not use up the one stop, and of
    // several threads arriving together just one raises the signal.
    if (const char* held = std::getenv("TOVRIK_TEST_HOLD"); held && point == held && !reached.exchange(true))
        ::raise(SIGSTOP);
#else
    (void)point;
#endif
}

void TestControlServer::WaitAt(std::string_view point) {
#ifdef TOVRIK_TEST_CONTROL
    static std::atomic<bool> reached{false};
    const char* named = std::getenv("TOVRIK_TEST_WAIT");
    const std::string_view wait = named ? named : "";
    // The first colon splits the value, so the fifo's path may contain colons but the point's name
    // may not. For "print:/tmp/go" the point is "print" and the fifo "/tmp/go".
    const size_t colon = wait.find(':');
    if (colon == std::string_view::npos || wait.substr(0, colon) != point || reached.exchange(true))
        return;
    const std::string fifo(wait.substr(colon + 1));
    // Without O_NONBLOCK the open itself would wait for a writer, with no time limit. If it fails,
    // the thread goes on without waiting.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
    for (;;) {
        // Worked out afresh each round, so an interrupted poll does not start the full wait again.
        // It is held at 0 or more, because poll takes a negative timeout as no limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready > 0) {
            // A byte lets it go; so does the end of the fifo, whose test has gone.
            char byte = 0;
            // A read of 0 bytes is the end of the fifo and counts as a release; EAGAIN and EINTR
            // mean nothing has come yet, so the wait goes on.
            if (::read(fd, &byte, 1) >= 0 || (errno != EAGAIN && errno != EINTR))
                break;
        } else if (ready == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
#else
    (void)point;
#endif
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
