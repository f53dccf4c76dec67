#include "platform/gui/GuiApplication.h"
#include "platform/gui/DeferredIconStyle.h"
#include "platform/gui/GuiTimerQueue.h"
#include "platform/gui/GuiThread.h"
#include "platform/gui/KeyTranslation.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <string_view>
#include <utility>

// The leak checker's, where the program is built with it.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace TheTovrik::platform {

namespace {
std::exception_ptr escaped;
GuiApplication::PressFilter pressFilter = nullptr;
GuiApplication::KeyFilter keyFilter = nullptr;
GuiApplication::IdleHandler idleHandler = nullptr;
bool idleConnected = false;
// A quit asked for while the loop does not run has nothing to end (Run starts afresh); told to Qt,
// it would end every modal loop started from then on at once.
bool running = false;
// A widget painted since the last window-system paint request began; the first request that ends
// with one painted is the first window shown.
bool paintSeen = false;
std::optional<std::chrono::steady_clock::time_point> firstPaint;
GuiApplication::FrameObserver frameObserver = nullptr;

// While the application is made: the toolkit ends the process with a fatal message when it finds
// no platform to run on (an abort, right after the handler), so the failure is handed on from the
// handler. The platform's own warning before it says why ("could not connect to display :1"); the
// fatal text only that no platform could be started.
GuiApplication::StartFailure startFailure = nullptr;
QtMessageHandler toolkitHandler = nullptr;
std::string platformReason;

void WatchStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Everything still reaches standard error as before, and so the log.
    if (toolkitHandler)
        toolkitHandler(type, context, text);
    const bool fromPlatform = context.category && std::string_view(context.category).starts_with("qt.qpa");
    if (type == QtWarningMsg && fromPlatform && platformReason.empty())
        platformReason = text.simplified().toStdString();
    if (type != QtFatalMsg || !startFailure)
        return;
    std::string reason = platformReason;
    if (reason.empty())
        reason = text.section(QLatin1Char('\n'), 0, 0).simplified().toStdString();
    // A shell over SSH without forwarding: the platform names no display then.
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && reason.find("display") != std::string::npos)
        reason += " (DISPLAY is not set)";
    startFailure(reason);
}

// The font configuration library keeps its caches for the life of the process, some reachable
// only through offsets the leak check cannot follow. Each such block, though suppressed, cost the
// check at exit a symbolized stack: about half a CPU-second per process in the sanitizer tests,
// which start the programs hundreds of times. Released first, they leave nothing to report. The
// library is the one Qt loaded, found in the process.
void ReleaseFontCaches() {
    if (auto release = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "FcFini")))
        release();
}

// Making the application, the toolkit sets the C library's locale from the environment, the
// user's. The program reads, writes and compares its data through the C library (printf and atof
// of prices, toupper and strcasecmp of names, strftime of a printed page's date), which must not
// follow it: under de_DE "1.0875" would read as 1, under tr_TR toupper('i') stays 'i'. So the C
// library is set back to the C locale, with UTF-8 characters. What the user sees and types goes
// through the toolkit's own locale, which this leaves as the user has it.
void KeepTheCLibraryOutOfTheUserLocale() {
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "C");
}

bool IsPaintRequest(const QEvent& event) {
    return event.type() == QEvent::Expose || event.type() == QEvent::UpdateRequest;
}

bool IsPress(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        return true;
    default:
        return false;
    }
}

bool FilterKey(const QEvent& event) {
    if (!keyFilter || event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const UINT vk = VirtualKeyOfQtKey(key.key(), key.modifiers());
    // Bit 30 of the key flags: the key was already down (auto-repeat).
    const LPARAM keyData = 1 | (key.isAutoRepeat() ? (1 << 30) : 0);
    return vk && keyFilter(WM_KEYDOWN, vk, keyData);
}

// Every event passes notify: an exception out of one of our handlers stops here, before it could
// cross the loop, and ends the loop so that the application decides what follows.
class GuardedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            if (pressFilter && IsPress(*event) && receiver->isWidgetType() && pressFilter())
                return true;
            if (receiver->isWidgetType() && FilterKey(*event))
                return true;
            if (firstPaint && !frameObserver)
                return QApplication::notify(receiver, event);
            if (event->type() == QEvent::Paint)
                paintSeen = true;
            else if (IsPaintRequest(*event))
                paintSeen = false;
            const bool request = IsPaintRequest(*event);
            const bool handled = QApplication::notify(receiver, event);
            if (paintSeen && request) {
                const auto end = std::chrono::steady_clock::now();
                if (!firstPaint)
                    firstPaint = end;
                if (frameObserver)
                    frameObserver(end);
                paintSeen = false;
            }
            return handled;
        } catch (...) {
            if (!escaped)
                escaped = std::current_exception();
            QCoreApplication::exit(kEscapedExceptionExit);
            return false;
        }
    }

    static constexpr int kEscapedExceptionExit = -1;
};
} // namespace

void GuiApplication::Initialise(int& argc, char** argv, StartFailure failed) {
    if (QCoreApplication::instance())
        return;
    startFailure = failed;
    toolkitHandler = qInstallMessageHandler(WatchStart);
    // The application lives until the process ends: windows, fonts and the timer manager are
    // process-lifetime objects that may still be torn down by static destructors.
    new GuardedApplication(argc, argv);
    KeepTheCLibraryOutOfTheUserLocale();
    qInstallMessageHandler(toolkitHandler);
    startFailure = nullptr;
    platformReason.clear();
    QApplication::setStyle(new DeferredIconStyle);
    // A window's account of its place takes each of the window system's reports in turn. The
    // toolkit would hand on only the last of the reports it reads together, and the one left out
    // may be the report of the program's own request that the account waits for: a screen the
    // window manager moved while the program was busy kept the place the program had asked.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    GuiThread::Adopt();
    // Registered after the leak checker's own exit handler, so run before it.
    if (&__lsan_do_leak_check)
        std::atexit(ReleaseFontCaches);
}

bool GuiApplication::IsInitialised() {
    return GuiThread::Exists();
}

bool GuiApplication::IsGuiThread() {
    return GuiThread::IsCurrent();
}

int GuiApplication::Run() {
    running = true;
    const int code = QApplication::exec();
    running = false;
    return code;
}

void GuiApplication::SetPressFilter(PressFilter filter) {
    pressFilter = filter;
}

void GuiApplication::SetKeyFilter(KeyFilter filter) {
    keyFilter = filter;
}

void GuiApplication::SetIdleHandler(IdleHandler handler) {
    idleHandler = handler;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (idleConnected || !dispatcher)
        return;
    idleConnected = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        if (idleHandler)
            idleHandler();
    });
}

std::exception_ptr GuiApplication::TakeEscapedException() {
    return std::exchange(escaped, nullptr);
}

void GuiApplication::Quit(int exitCode) {
    if (running)
        QCoreApplication::exit(exitCode);
}

void GuiApplication::ProcessPendingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    GuiTimerQueue::Instance().RunDue();
}

std::optional<std::chrono::steady_clock::time_point> GuiApplication::FirstPaintTime() {
    return firstPaint;
}

void GuiApplication::SetFrameObserver(FrameObserver observer) {
    frameObserver = observer;
}

void GuiApplication::WaitAndProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    GuiTimerQueue::Instance().RunDue();
}

void GuiApplication::WaitAndProcessMessages(std::chrono::milliseconds atMost) {
    // The timer's event ends the wait when nothing else does.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(atMost);
    WaitAndProcessMessages();
}

} // namespace TheTovrik::platform
