#include "platform/gui/BrowserControl.h"
#include "platform/gui/QtBridge.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBrowser>
#include <QUrl>

namespace TheTovrik::platform {

namespace {

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Shows the page's text only: nothing the page refers to is loaded, from the network or from
// the local disk.
class PageView : public QTextBrowser {
public:
    PageView() {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

PageView* View(QWidget* control) {
    return static_cast<PageView*>(control);
}

} // namespace

BrowserControl::~BrowserControl() {
    DestroyWindow();
}

void BrowserControl::OnDestroy() {
    Abandon();
    network_ = nullptr;
    NativeControl::OnDestroy();
}

bool BrowserControl::CreateBrowser(Window* parent, const RECT& rect, int controlId) {
    auto* view = new PageView;
    if (!CreateControl(parent, rect, controlId, view))
        return false;
    network_ = new QNetworkAccessManager(SignalContext());
    // Never from https to http, and never to another scheme.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QObject::connect(view, &QTextBrowser::anchorClicked, SignalContext(), [this](const QUrl& link) {
        // Links resolve against the page's own address.
        Navigate(FromQString(QUrl(ToQString(pageAddress_)).resolved(link).toString()));
    });
    return true;
}

bool BrowserControl::IsNavigable(std::string_view address) {
    return IsWebUrl(QUrl(ToQString(address), QUrl::StrictMode));
}

bool BrowserControl::Navigate(std::string_view address) {
    Abandon();
    if (!GetControl() || !network_)
        return false;
    PageView* view = View(GetControl());
    if (!IsNavigable(address)) {
        view->clear();
        pageAddress_.clear();
        return false;
    }
    const QUrl url(ToQString(address), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    loading_ = true;
    QObject::connect(reply_, &QNetworkReply::downloadProgress, SignalContext(), [this](qint64 received, qint64) {
        if (reply_ && received > kMaxPageBytes)
            reply_->abort();
    });
    QObject::connect(reply_, &QNetworkReply::finished, SignalContext(), [this] { Finish(); });
    return true;
}

void BrowserControl::Finish() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    loading_ = false;
    if (!reply)
        return;
    reply->deleteLater();
    PageView* view = View(GetControl());
    if (reply->error() == QNetworkReply::NoError && IsWebUrl(reply->url())) {
        const QByteArray body = reply->read(kMaxPageBytes);
        view->setHtml(QString::fromUtf8(body));
        pageAddress_ = FromQString(reply->url().toString());
    } else {
        view->setPlainText(QStringLiteral("The page %1 could not be loaded: %2")
                               .arg(reply->request().url().toString(), reply->errorString()));
    }
    ++loads_;
    OnPageLoaded();
}

void BrowserControl::Abandon() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    loading_ = false;
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

void BrowserControl::ShowPage(bool show) {
    if (GetControl())
        GetControl()->setVisible(show);
}

bool BrowserControl::IsPageShown() const {
    return GetControl() && !GetControl()->isHidden();
}

std::string BrowserControl::GetPageText() const {
    return GetControl() ? FromQString(View(GetControl())->toPlainText()) : std::string();
}

} // namespace TheTovrik::platform
