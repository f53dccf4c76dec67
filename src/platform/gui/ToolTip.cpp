/*
 * Shows one tip at a time through Qt's QToolTip and remembers what it was given, so the plain text
 * can be told later. ShowFor asks the window for a tool and its text, unifies the line breaks,
 * wraps if a width was set and hands Qt the text as escaped markup. GetShownText and GrabShown
 * trust the remembered text only while Qt still shows that very markup.
 */
#include "platform/gui/ToolTip.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/QtBridge.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <vector>

namespace TheTovrik::platform::ToolTip {

namespace {

// What the tip that shows was given: the text and the markup made of it.
struct Shown {
    // The text after wrapping, with LF line breaks.
    std::string text;
    QString markup;
};

Shown& LastShown() {
    static Shown shown;
    return shown;
}

// Line breaks as the tip shows them: CR LF and a lone CR become LF.
std::string UnixLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF is dropped and its LF copied on the next round: "a\r\nb\rc" becomes
        // "a\nb\nc".
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

// Empty parts are kept, so "a  b" split at blanks gives "a", "" and "b", and an empty text gives
// one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

QWidget* ShownLabel() {
    if (!QToolTip::isVisible())
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Qt's own name for the label of its tool tips.
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

bool ShowFor(Source& window, QWidget& widget, POINT point) {
    ToolInfo tool;
    if (window.OnToolHitTest(point, tool) < 0) {
        Hide();
        return false;
    }
    int maxWidth = 0;
    std::string text = UnixLines(window.OnToolTipText(tool.id, maxWidth));
    if (text.empty()) {
        Hide();
        return false;
    }
    if (maxWidth > 0)
        text = WrapToWidth(text, maxWidth);
    Shown& shown = LastShown();
    shown.text = text;
    // Texts come from the server: shown as they stand, never read as markup.
    shown.markup = Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpacePre);
    QToolTip::showText(widget.mapToGlobal(QPoint(point.x, point.y)), shown.markup, &widget, ToQRect(tool.rect));
    // Qt word-wraps a marked-up tip to a width of its own choosing: the lines are ours already.
    if (auto* label = qobject_cast<QLabel*>(ShownLabel())) {
        label->setWordWrap(false);
        label->resize(label->sizeHint());
    }
    // Asks Qt, which may have shown nothing in spite of the call.
    return QToolTip::isVisible();
}

std::string GetShownText() {
    const Shown& shown = LastShown();
    // The comparison fails when another tip has been shown through QToolTip since, so its text is
    // not mistaken for ours.
    return QToolTip::isVisible() && !shown.markup.isEmpty() && QToolTip::text() == shown.markup ? shown.text
                                                                                                 : std::string();
}

std::unique_ptr<Bitmap> GrabShown() {
    QWidget* label = GetShownText().empty() ? nullptr : ShownLabel();
    if (!label)
        return nullptr;
    std::unique_ptr<Bitmap> picture = Bitmap::CreateCompatible(label->width(), label->height());
    QPainter painter(&picture->GetData().image);
    label->render(&painter);
    return picture;
}

void Hide() {
    LastShown() = Shown{};
    QToolTip::hideText();
}

std::string WrapToWidth(std::string_view text, int maxWidth) {
    const QFontMetrics metrics(QToolTip::font());
    auto width = [&](const std::string& line) { return metrics.horizontalAdvance(ToQString(line)); };
    std::string out;
    for (const std::string& paragraph : Split(UnixLines(text), '\n')) {
        std::string line;
        // A flag rather than a test for an empty line, because a leading blank makes the first
        // word empty and would otherwise be lost.
        bool first = true;
        for (const std::string& word : Split(paragraph, ' ')) {
            if (first) {
                line = word;
                // The whole line is measured with the new word. At 10 pixels a character and a
                // limit of 60, "ab cd" fits with 50, "efg" would make it 90 and starts a new line.
                first = false;
            } else if (width(line + ' ' + word) <= maxWidth) {
                line += ' ' + word;
            } else {
                out += line + '\n';
                line = word;
            }
        }
        out += line + '\n';
    }
    // Drops the break after the last line; Split returns at least one part, so there is one to
    // drop.
    out.pop_back();
    return out;
}

} // namespace TheTovrik::platform::ToolTip
