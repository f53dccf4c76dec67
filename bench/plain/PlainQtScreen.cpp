// The floor of the start-up and memory figures of bench/StartUpBench: a program written with the
// toolkit alone that shows one window of the same 200 cells as the wide quote screen (title and
// value, the same font) and writes "shown <time>" on its standard output once the window's first
// paint is done, the time that of the monotonic clock in nanoseconds. It then runs until it is ended.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kCells = 200;
constexpr int kColumns = 4;

class Cells final : public QWidget {
public:
    Cells() {
        font_.setFamily("Liberation Sans");
        font_.setPixelSize(13);
        setWindowTitle("Wide Quotes");
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(850, 1016);
        for (int i = 0; i < kCells; ++i) {
            titles_[i] = QString("Quote %1").arg(i);
            values_[i] = i % 2 ? QString::number(1000 * i) : QString::number(100.0 + i * 0.25, 'f', 4);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setFont(font_);
        for (const QRect& part : event->region())
            painter.fillRect(part, QColor(192, 192, 192));
        for (int i = 0; i < kCells; ++i) {
            const QRect cell(10 + (i % kColumns) * 210, 10 + (i / kColumns) * 20, 200, 16);
            if (!event->region().intersects(cell))
                continue;
            painter.setPen(Qt::black);
            painter.drawText(QRect(cell.left() + 2, cell.top(), 78, 16), Qt::AlignLeft | Qt::AlignVCenter, titles_[i]);
            painter.fillRect(QRect(cell.left() + 80, cell.top(), 120, 16), Qt::white);
            painter.drawText(QRect(cell.left() + 80, cell.top(), 118, 16), Qt::AlignRight | Qt::AlignVCenter,
                             values_[i]);
        }
        if (!shown_) {
            shown_ = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("shown %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
        }
    }

private:
    QFont font_;
    QString titles_[kCells];
    QString values_[kCells];
    bool shown_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Cells cells;
    cells.show();
    return application.exec();
}
