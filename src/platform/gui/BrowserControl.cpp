/*
 * Fetches a web page through the network module and shows it in a text view. Navigate drops the
 * fetch in progress, checks the address and starts a new fetch, whose callback, Finish, shows the
 * page or the error and then calls OnPageLoaded. A clicked link goes back through Navigate, so it
 * meets the same check.
 */
#include "platform/gui/BrowserControl.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/WebAddress.h"
#include "platform/gui/network/NetworkModule.h"

#include <QTextBrowser>
#include <QUrl>

namespace TheTovrik::platform {

namespace {

// Shows the page's text only: nothing the page refers to is loaded, from the network or from
// the local disk.
class PageView : public QTextBrowser {
public:
    // With both off, a click does no more than emit anchorClicked, which CreateBrowser connects to
    // Navigate.
    PageView() {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The cast is unchecked: it holds because CreateBrowser passes a PageView as the control.
PageView* View(QWidget* control) {
    return static_cast<PageView*>(control);
}

} // namespace

// Done here while this class's members and overrides still exist; from a base destructor, a
// virtual call would no longer reach the OnDestroy below.
BrowserControl::~BrowserControl() {
    DestroyWindow();
}

void BrowserControl::OnDestroy() {
    // Comes first because Finish uses the control without testing it.
    Abandon();
    NativeControl::OnDestroy();
}

bool BrowserControl::CreateBrowser(Window* parent, const RECT& rect, int controlId) {
    auto* view = new PageView;
    if (!CreateControl(parent, rect, controlId, view))
        return false;
    // On a page at /docs/a.html, a link to b.html leads to /docs/b.html.
    QObject::connect(view, &QTextBrowser::anchorClicked, SignalContext(), [this](const QUrl& link) {
        // Links resolve against the page's own address.
        Navigate(FromQString(QUrl(ToQString(pageAddress_)).resolved(link).toString()));
    });
    return true;
}

// Strict parsing rejects a malformed address instead of repairing it.
bool BrowserControl::IsNavigable(std::string_view address) {
    return IsWebUrl(QUrl(ToQString(address), QUrl::StrictMode));
}

bool BrowserControl::Navigate(std::string_view address) {
    // Runs even when the new address is refused, so a late answer cannot replace the refusal text.
    Abandon();
    if (!GetControl())
        return false;
    PageView* view = View(GetControl());
    if (!IsNavigable(address)) {
        // An empty box would look like a page still coming or one that failed without a word.
        view->setPlainText(address.empty() ? QStringLiteral("No page: the field names no address.")
                                           : QStringLiteral("The page %1 is not shown: only http and https addresses are.")
                                                 .arg(ToQString(address)));
        pageAddress_.clear();
        return false;
    }
    const NetworkModule* module = NetworkModule::Get();
    if (!module) {
        view->setPlainText(QStringLiteral("The page %1 could not be loaded: the network module is missing")
                               .arg(ToQString(address)));
        return false;
    }
    loading_ = true;
    // The callback captures this, so the fetch must not outlive the control; fetch_ owns it.
    fetch_ = module->fetchPage(std::string(address), kMaxPageBytes, [this](const FetchedPage& page) { Finish(page); });
    return true;
}

// The fetch moves to a local first because OnPageLoaded may call Navigate, whose Abandon would
// otherwise destroy the fetch that is still calling back.
void BrowserControl::Finish(const FetchedPage& page) {
    // Ends with this call: the page is read by then.
    const std::unique_ptr<PageFetch> ended = std::move(fetch_);
    loading_ = false;
    PageView* view = View(GetControl());
    if (page.loaded) {
        view->setHtml(QString::fromUtf8(page.body.data(), static_cast<qsizetype>(page.body.size())));
        pageAddress_ = page.address;
    } else {
        view->setPlainText(
            QStringLiteral("The page %1 could not be loaded: %2").arg(ToQString(page.requested), ToQString(page.error)));
    }
    ++loads_;
    OnPageLoaded();
}

void BrowserControl::Abandon() {
    fetch_.reset();
    loading_ = false;
}

void BrowserControl::ShowPage(bool show) {
    if (GetControl())
        GetControl()->setVisible(show);
}

bool BrowserControl::IsPageShown() const {
    // isHidden tests the page's own flag, so a page inside a window not yet shown still counts as
    // shown.
    return GetControl() && !GetControl()->isHidden();
}

std::string BrowserControl::GetPageText() const {
    return GetControl() ? FromQString(View(GetControl())->toPlainText()) : std::string();
}

} // namespace TheTovrik::platform
