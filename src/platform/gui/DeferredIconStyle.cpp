/*
 * Hands out the two tool bar extension pictures as icons whose engine fetches nothing until it is
 * painted, measured or asked whether it is null. Other standard pictures go straight to the
 * proxied style. The engine holds the request's arguments, and its drawing and size queries go
 * through one cached icon, so the first of them pays for the lookup.
 */
#include "platform/gui/DeferredIconStyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace TheTovrik::platform {

namespace {

// The base style's picture, asked for with the option and widget of the original request on
// first use and kept from then on.
class DeferredIcon final : public QIconEngine {
public:
    DeferredIcon(const QProxyStyle& style, QStyle::StandardPixmap which, const QStyleOption* option,
                 const QWidget* widget)
        : style_(&style), which_(which), widget_(widget) {
        // The caller's option may be gone by the first use, so a copy is kept. It holds the
        // QStyleOption part alone, not fields added by a derived option.
        if (option)
            option_.emplace(*option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TheTovrik.DeferredIcon"); }
    // A clone made after the first use shares the fetched icon; one made earlier does its own
    // lookup.
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& Icon() {
        if (!icon_) {
            // Asks the base style, since style_'s own standardIcon would return another deferred
            // icon and recurse without end. With the style gone, an empty icon is cached.
            const QStyle* base = style_ ? style_->baseStyle() : nullptr;
            icon_ = base ? base->standardIcon(which_, option_ ? &*option_ : nullptr, widget_) : QIcon();
        }
        return *icon_;
    }

    QPointer<const QProxyStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QStyleOption> option_;
    QPointer<const QWidget> widget_;
    std::optional<QIcon> icon_;
};

bool IsOverflowButtonPicture(QStyle::StandardPixmap which) {
    return which == QStyle::SP_ToolBarHorizontalExtensionButton ||
           which == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (!IsOverflowButtonPicture(which))
        return QProxyStyle::standardIcon(which, option, widget);
    // The QIcon takes ownership of the engine.
    return QIcon(new DeferredIcon(*this, which, option, widget));
}

} // namespace TheTovrik::platform
