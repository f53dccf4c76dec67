/*
 * Hands local files and web addresses to the desktop through QDesktopServices, unless a
 * replacement function is set; then that function gets the call and its result is returned. Web
 * addresses must pass IsWebAddress before either route, so a replacement sees no refused address.
 */
#include "platform/gui/DesktopOpener.h"

#include "platform/gui/BrowserControl.h"
#include "platform/gui/QtBridge.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace TheTovrik::platform {

namespace {

using Opener = std::function<bool(const std::string&)>;

Opener& FileReplacement() {
    static Opener opener;
    return opener;
}

Opener& WebReplacement() {
    static Opener opener;
    return opener;
}

} // namespace

bool OpenWithDesktop(const std::string& path) {
    if (FileReplacement())
        return FileReplacement()(path);
    // fromLocalFile escapes characters such as # and %, which would otherwise be read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool IsWebAddress(const std::string& address) {
    return BrowserControl::IsNavigable(address);
}

bool OpenWebAddress(const std::string& address) {
    if (!IsWebAddress(address))
        return false;
    if (WebReplacement())
        return WebReplacement()(address);
    return QDesktopServices::openUrl(QUrl(ToQString(address), QUrl::StrictMode));
}

void SetDesktopOpenerForTesting(Opener opener) {
    FileReplacement() = std::move(opener);
}

void SetWebOpenerForTesting(Opener opener) {
    WebReplacement() = std::move(opener);
}

} // namespace TheTovrik::platform
