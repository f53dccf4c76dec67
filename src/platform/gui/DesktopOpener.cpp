#include "platform/gui/DesktopOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace TheTovrik::platform {

namespace {

std::function<bool(const std::string&)>& Replacement() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

} // namespace

bool OpenWithDesktop(const std::string& path) {
    if (Replacement())
        return Replacement()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> opener) {
    Replacement() = std::move(opener);
}

} // namespace TheTovrik::platform
