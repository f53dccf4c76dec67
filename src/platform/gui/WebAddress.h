#pragma once

#include <QString>
#include <QUrl>

namespace TheTovrik::platform {

// An http or https address with a host: what a page may be fetched from and shown as.
inline bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace TheTovrik::platform
