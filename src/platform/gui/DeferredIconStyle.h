#pragma once

#include <QProxyStyle>

namespace TheTovrik::platform {

// The application's style, with the pictures of the tool bar's overflow button read when first
// drawn: every QToolBar makes that button hidden, and reading its picture loads each image
// format plug-in the toolkit has, while the program starts. What is drawn is the base style's own.
class DeferredIconStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override;
};

} // namespace TheTovrik::platform
