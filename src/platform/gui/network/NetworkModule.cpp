/*
 * Serves and opens local connections and fetches web pages through Qt Network, handed out as a
 * table of functions by the entry point at the end. A Service accepts peers and answers them from
 * the event loop, while a Connection blocks its caller with timed waits. A Fetch also runs on the
 * event loop and reports through its callback once. The callbacks may destroy the object that
 * calls them, so the code around them is ordered to touch nothing that may be gone.
 */
#include "platform/gui/network/NetworkModule.h"

#include "platform/gui/QtBridge.h"
#include "platform/gui/WebAddress.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace TheTovrik::platform::network {

namespace {

// Both callbacks are kept for the service's whole life: one judges a peer by its socket descriptor
// as it connects, the other answers each byte it sends.
class Service : public LocalService {
public:
    Service(std::function<bool(int)> acceptPeer, std::function<char(char)> answer)
        : acceptPeer_(std::move(acceptPeer)), answer_(std::move(answer)) {}

    // The socket must already be bound and listening, as the server only adopts the descriptor. On
    // false no signal is connected and the service is of no use.
    bool Listen(int listeningSocket) {
        if (!server_.listen(listeningSocket))
            return false;
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { Accept(); });
        return true;
    }

    int RefusedPeers() const override { return refused_; }

private:
    void Accept() {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The peer is judged before readyRead is connected, so no byte of a refused one
            // reaches answer_.
            if (!acceptPeer_(static_cast<int>(socket->socketDescriptor()))) {
                ++refused_;
                socket->abort();
                // Covers an abort that emits no disconnected signal; asking twice for the deletion
                // does no harm.
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Serve(*socket); });
        }
    }

    void Serve(QLocalSocket& socket) {
        // Answering may end the connection, or the service with it.
        QPointer<QLocalSocket> alive(&socket);
        // Bytes may arrive together: for three requests answered 'a', 0 and 'b', the peer gets
        // "ab".
        for (char request : socket.readAll()) {
            const char reply = answer_(request);
            if (!alive)
                return;
            if (reply)
                socket.write(&reply, 1);
        }
        socket.flush();
    }

    std::function<bool(int)> acceptPeer_;
    std::function<char(char)> answer_;
    int refused_ = 0;
    // Last, so that the server and its connections go before what they call.
    QLocalServer server_;
};

// The client's side, usable without a running event loop because each step waits on the socket
// itself.
class Connection : public LocalConnection {
public:
    bool Connect(const std::string& path, int timeoutMs) override {
        socket_.connectToServer(QString::fromStdString(path));
        return socket_.waitForConnected(timeoutMs);
    }

    int Descriptor() const override {
        return socket_.state() == QLocalSocket::ConnectedState ? static_cast<int>(socket_.socketDescriptor()) : -1;
    }

    // The timeout holds for each wait, not for the whole call: with 100 ms, the write and the
    // first wait for an answer may together take nearly 200 ms. A 0 stands for no connection, a
    // failed write or no answer, which is why a service cannot send 0 as an answer.
    char Ask(char request, int timeoutMs) override {
        if (socket_.state() != QLocalSocket::ConnectedState)
            return 0;
        socket_.write(&request, 1);
        if (!socket_.waitForBytesWritten(timeoutMs))
            return 0;
        while (socket_.bytesAvailable() < 1) {
            if (!socket_.waitForReadyRead(timeoutMs))
                return 0;
        }
        char answer = 0;
        socket_.read(&answer, 1);
        return answer;
    }

    void Abort() override { socket_.abort(); }

private:
    QLocalSocket socket_;
};

// One request with a manager of its own. Destroying the fetch at any moment, even from within
// done, ends it, and done is not called afterwards.
class Fetch : public PageFetch {
public:
    Fetch(int64_t maxBytes, std::function<void(const FetchedPage&)> done)
        : network_(new QNetworkAccessManager), maxBytes_(maxBytes), done_(std::move(done)) {
        // Never from https to http, and never to another scheme.
        network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    ~Fetch() override {
        if (reply_) {
            // Aborting emits finished, which would run Finish on an object being destroyed, so the
            // signals are cut first.
            reply_->disconnect();
            reply_->abort();
        }
        // Later: this may be reached from the reply's own signal.
        network_->deleteLater();
    }

    // Called once, right after construction; the reply's signals carry this, so the fetch must
    // stay at its address.
    void Start(const std::string& address) {
        QNetworkRequest request(QUrl(ToQString(address), QUrl::StrictMode));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        reply_ = network_->get(request);
        QObject::connect(reply_, &QNetworkReply::downloadProgress, reply_, [this](qint64 received, qint64) {
            if (received > maxBytes_)
                reply_->abort();
        });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { Finish(); });
    }

private:
    // reply_ is cleared before anything else, so that a destructor reached through done does not
    // abort a reply already finished. The reply itself is deleted later, as this runs inside its
    // signal.
    void Finish() {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect();
        reply->deleteLater();
        FetchedPage page;
        // An HTTP error status such as 404 counts as a reply error too, so its page is not loaded;
        // the address checked is the one after redirections.
        page.loaded = reply->error() == QNetworkReply::NoError && IsWebUrl(reply->url());
        if (page.loaded) {
            page.address = FromQString(reply->url().toString());
            const QByteArray body = reply->read(maxBytes_);
            page.body.assign(body.constData(), static_cast<size_t>(body.size()));
        } else {
            page.requested = FromQString(reply->request().url().toString());
            page.error = FromQString(reply->errorString());
        }
        // The owner may destroy this fetch in done().
        std::function<void(const FetchedPage&)> done = done_;
        // Nothing of this object may be used after the call; the local copy keeps the callback
        // alive while it runs.
        done(page);
    }

    QNetworkAccessManager* network_;
    // Null before Start and again once finished; the manager owns the reply until then.
    QNetworkReply* reply_ = nullptr;
    int64_t maxBytes_;
    std::function<void(const FetchedPage&)> done_;
};

// Null when the socket cannot be listened on; the callbacks are then dropped with the service.
std::unique_ptr<LocalService> ServeLocal(int listeningSocket, std::function<bool(int)> acceptPeer,
                                         std::function<char(char)> answer) {
    auto service = std::make_unique<Service>(std::move(acceptPeer), std::move(answer));
    if (!service->Listen(listeningSocket))
        return nullptr;
    return service;
}

std::unique_ptr<LocalConnection> NewLocalConnection() {
    return std::make_unique<Connection>();
}

std::unique_ptr<PageFetch> FetchPage(const std::string& address, int64_t maxBytes,
                                     std::function<void(const FetchedPage&)> done) {
    auto fetch = std::make_unique<Fetch>(maxBytes, std::move(done));
    fetch->Start(address);
    return fetch;
}

} // namespace

} // namespace TheTovrik::platform::network

// C linkage keeps the name unmangled, so that it can be looked up as kNetworkModuleEntry; the
// table is static and outlives the call.
extern "C" __attribute__((visibility("default"))) const TheTovrik::platform::NetworkModule*
TovrikNetworkModule() {
    namespace network = TheTovrik::platform::network;
    static const TheTovrik::platform::NetworkModule module{network::ServeLocal, network::NewLocalConnection,
                                                           network::FetchPage};
    return &module;
}
