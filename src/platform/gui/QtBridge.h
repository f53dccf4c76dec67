#pragma once

// Conversions at the Qt boundary; included only by the sources of this folder.

#include "platform/gui/Cp1252.h"
#include "platform/gui/GuiTypes.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik::platform {

inline QString ToQString(std::string_view cp1252) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    for (char c : cp1252)
        out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

inline std::string FromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4())
        out += static_cast<char>(UnicodeToCp1252(c));
    return out;
}

// Text the user typed, pasted or dropped; nothing when it holds a character Windows-1252 lacks.
inline std::optional<std::string> FromTypedQString(const QString& text) {
    return TypedToCp1252(text.toStdU32String());
}

inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// A QRect covers left..right-1: the exclusive edges of RECT carry over unchanged.
inline QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

inline RECT FromQRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace TheTovrik::platform
