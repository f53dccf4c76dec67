// The floor of bench/GridScreenBench: a program written with the toolkit alone that shows a plain
// table view over a table model of 10,000 rows of ten numbers with their texts, the size of the grid screen, and
// takes its updates over a loopback TCP connection to the port named by its argument, read on the
// window thread while that thread waits in the toolkit's loop, as a Qt program showing a server's
// data gets them.
//
// A record: sequence (int32), count (int32), then count changes of (cell index int32, value
// double), the cell index row * 10 + column. A count of -1 clicks the vertical scroll bar's trough below its
// thumb (a page down); -2 asks
// for the frames. Standard output: "shown <ns>" after the first frame, and on request one line
// "frame <sequence> <ns>" per frame since the last request, then "frames end": the newest record's
// sequence applied and the frame's end on the monotonic clock, as the program's control line
// answers "frames".
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWindow>
#include <QSocketNotifier>
#include <QTableView>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// How the window system hands a mouse event to the application, as the program's scripted input
// reaches it; no public header declares it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers modifiers, int timestamp);

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 10;
constexpr int32_t kPageDown = -1;
constexpr int32_t kReport = -2;
constexpr int kTroughFromEnd = 23;

long long Nanoseconds(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// Each cell holds its number and the text shown for it, as the program's grid cells do.
class Numbers final : public QAbstractTableModel {
public:
    Numbers() : values_(static_cast<size_t>(kRows) * kCols), texts_(values_.size()) {
        for (size_t i = 0; i < values_.size(); ++i) {
            values_[i] = 1.0 + static_cast<double>(i % 997) * 0.125;
            texts_[i] = QString::number(values_[i], 'f', 4);
        }
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kCols; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        return texts_[static_cast<size_t>(index.row() * kCols + index.column())];
    }
    void Set(int cell, double value) {
        if (cell < 0 || static_cast<size_t>(cell) >= values_.size())
            return;
        values_[static_cast<size_t>(cell)] = value;
        texts_[static_cast<size_t>(cell)] = QString::number(value, 'f', 4);
        const QModelIndex at = index(cell / kCols, cell % kCols);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }

private:
    std::vector<double> values_;
    std::vector<QString> texts_;
};

// Notes the end of every paint request that painted, as the program's frame observer does.
class FrameApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool request = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
        if (event->type() == QEvent::Paint)
            painted_ = true;
        else if (request)
            painted_ = false;
        const bool handled = QApplication::notify(receiver, event);
        if (request && painted_) {
            painted_ = false;
            const auto end = std::chrono::steady_clock::now();
            if (!shown_) {
                shown_ = true;
                std::printf("shown %lld\n", Nanoseconds(end));
                std::fflush(stdout);
            }
            frames.push_back({applied, end});
        }
        return handled;
    }

    struct Frame {
        int32_t sequence;
        std::chrono::steady_clock::time_point end;
    };
    std::vector<Frame> frames;
    int32_t applied = -1;

private:
    bool painted_ = false;
    bool shown_ = false;
};

// A click in the scroll bar's trough near its end, below the thumb, as the window system gives it.
void PressTrough(QScrollBar& bar) {
    QWindow* top = bar.window()->windowHandle();
    const QPointF global = bar.mapToGlobal(QPointF(bar.width() / 2, bar.height() - kTroughFromEnd));
    const QPointF local = top->mapFromGlobal(global);
    qt_handleMouseEvent(top, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, 0);
    qt_handleMouseEvent(top, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, 0);
}

int Connect(int port) {
    const int end = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (end < 0 || ::connect(end, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    const int on = 1;
    ::setsockopt(end, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    return end;
}

} // namespace

int main(int argc, char** argv) {
    FrameApplication application(argc, argv);
    const int feed = argc > 1 ? Connect(std::atoi(argv[1])) : -1;
    if (feed < 0) {
        std::fprintf(stderr, "PlainQtGrid: no feed at port %s\n", argc > 1 ? argv[1] : "(none)");
        return 1;
    }
    Numbers model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.horizontalHeader()->setDefaultSectionSize(80);
    view.resize(880, 840);
    view.setWindowTitle("Big Grid");
    view.setCurrentIndex(model.index(0, 0));
    view.show();

    std::vector<char> pending;
    QSocketNotifier readable(feed, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(feed, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                QCoreApplication::quit();
                return;
            }
            if (n < 0)
                break;
            pending.insert(pending.end(), chunk, chunk + n);
        }
        size_t at = 0;
        while (pending.size() - at >= 8) {
            int32_t sequence = 0;
            int32_t count = 0;
            std::memcpy(&sequence, pending.data() + at, 4);
            std::memcpy(&count, pending.data() + at + 4, 4);
            const size_t size = 8 + static_cast<size_t>(count > 0 ? count : 0) * 12;
            if (pending.size() - at < size)
                break;
            if (count == kPageDown) {
                PressTrough(*view.verticalScrollBar());
            } else if (count == kReport) {
                for (const FrameApplication::Frame& frame : application.frames)
                    std::printf("frame %d %lld\n", frame.sequence, Nanoseconds(frame.end));
                std::printf("frames end\n");
                std::fflush(stdout);
                application.frames.clear();
            }
            for (int32_t i = 0; i < count; ++i) {
                int32_t cell = 0;
                double value = 0;
                std::memcpy(&cell, pending.data() + at + 8 + static_cast<size_t>(i) * 12, 4);
                std::memcpy(&value, pending.data() + at + 12 + static_cast<size_t>(i) * 12, 8);
                model.Set(cell, value);
            }
            if (count >= 0)
                application.applied = sequence;
            at += size;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    });
    return application.exec();
}
