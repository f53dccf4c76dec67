/*
 * Carries one local connection's byte stream through an HTTP service as GET requests with hex text
 * in the query. HandleConnect obtains a tunnel id, after which DoWrite sends local data in chunks
 * on one channel while the reader thread polls on the other and Deliver passes the answers back.
 * relayLock_ guards the settings and tunnel state but is released during requests, so each request
 * carries the generation it started under. Connecting, disconnecting and aborting raise
 * generation_, which stops older requests and makes their results be ignored.
 */
#include "session/HTTPTRelay.h"

#include "net/MessageObject.h"
#include "net/MessageTypes.h"
#include "net/RegularDispatchEntry.h"
#include "platform/Guid.h"
#include "platform/WaitableEvent.h"
#include "session/CurlLibrary.h"
#include "session/TunnelSettings.h"
#include "util/Logger.h"
#include "util/Profile.h"
#include "util/ProfileSecret.h"


#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace {

// A response larger than this is no tunnel answer: the request fails.
constexpr size_t kMaxResponseBytes = 16 * 1024 * 1024;
constexpr long kConnectTimeOutMs = 30000;
// A read may be held by the service for the poll time-out; the request allows that and more.
constexpr long kRequestGraceMs = 30000;
constexpr long kUnauthorized = 401;
constexpr long kProxyAuthenticationRequired = 407;
constexpr long kFirstFailingStatus = 300;
constexpr const char* kDigits = "0123456789ABCDEF";

void Log(const std::string& text) {
    KQ_LOG(LogId::MessagingTrace, text + "\n");
}

// Only upper-case digits count, as EncodeHex writes them. An 'a' gives -1 and is skipped by
// DecodeHexByte like a separator.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The tunnel id is put into later queries without escaping, so it may hold only characters that
// need none.
bool IsUrlSafe(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
               c == '.' || c == '_' || c == '~';
    });
}

// "host:port" with a plain host name or dotted address and a port of 1 to 65535.
bool IsValidTarget(std::string_view target) {
    // Splitting at the last colon leaves any earlier one in the host, where the character check
    // rejects it: "a:1:80" fails, and so does an IPv6 address.
    const size_t colon = target.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string_view host = target.substr(0, colon);
    const std::string_view port = target.substr(colon + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // The end check refuses trailing text: "80x" parses as 80 but stops before the x.
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
               c == '.';
    });
}

std::string WithoutLineEnds(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The request errors a user is told about, by the codes the relay reports them with.
struct ErrorEntry {
    int code;
    const char* text;
};
// Searched by code in ErrorText. The numbering has gaps: 12032 to 12035 have no entry and get
// kNoDetailsText.
constexpr ErrorEntry kErrorTexts[] = {
    {12001, "No more handles could be generated at this time"},
    {12002, "The request has timed out."},
    {12003, "An extended error was returned from the server."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL scheme could not be recognized, or is not supported."},
    {12007, "The server name could not be resolved."},
    {12008, "The requested protocol could not be located."},
    {12009, "A request to InternetQueryOption or InternetSetOption specified an invalid option value."},
    {12010, "The length of an option supplied to InternetQueryOption or InternetSetOption is incorrect for "
            "the type of option specified."},
    {12011, "The request option can not be set, only queried. "},
    {12012, "The Win32 Internet support is being shutdown or unloaded."},
    {12013, "The request to connect and login to an FTP server could not be completed because the supplied "
            "user name is incorrect."},
    {12014, "The request to connect and login to an FTP server could not be completed because the supplied "
            "password is incorrect. "},
    {12015, "The request to connect to and login to an FTP server failed."},
    {12016, "The requested operation is invalid. "},
    {12017, "The operation was canceled, usually because the handle on which the request was operating was "
            "closed before the operation completed."},
    {12018, "The type of handle supplied is incorrect for this operation."},
    {12019, "The requested operation can not be carried out because the handle supplied is not in the "
            "correct state."},
    {12020, "The request can not be made via a proxy."},
    {12021, "A required registry value could not be located. "},
    {12022, "A required registry value was located but is an incorrect type or has an invalid value."},
    {12023, "Direct network access cannot be made at this time. "},
    {12024, "An asynchronous request could not be made because a zero context value was supplied."},
    {12025, "An asynchronous request could not be made because a callback function has not been set."},
    {12026, "The required operation could not be completed because one or more requests are pending."},
    {12027, "The format of the request is invalid."},
    {12028, "The requested item could not be located."},
    {12029, "The attempt to connect to the server failed."},
    {12030, "The connection with the server has been terminated."},
    {12031, "The connection with the server has been reset."},
    {12036, "The request failed because the handle already exists."},
};

// libcurl's failures as the request error codes above.
int RequestErrorCode(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return 12002;
    case CURLE_URL_MALFORMAT:
        return 12005;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return 12006;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return 12007;
    case CURLE_ABORTED_BY_CALLBACK:
        return 12017;
    case CURLE_COULDNT_CONNECT:
        return 12029;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return 12030;
    case CURLE_SEND_ERROR:
        return 12031;
    case CURLE_OUT_OF_MEMORY:
        return 12001;
    // Other failures keep libcurl's own small number, which has no entry in kErrorTexts. A missing
    // library, for example, yields CURLE_FAILED_INIT, which is 2, and the user sees
    // kNoDetailsText.
    default:
        return static_cast<int>(code);
    }
}

// The global start-up runs once per process, however many relays are constructed.
void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { CurlLibrary::Get().globalInit(CURL_GLOBAL_DEFAULT); });
}

// The system's proxy: what libcurl itself takes from the environment.
std::string SystemProxy(bool secure) {
    static constexpr const char* kSecureNames[] = {"https_proxy", "HTTPS_PROXY"};
    static constexpr const char* kPlainNames[] = {"http_proxy", "HTTP_PROXY"};
    // The lower-case name wins when both are set, and a variable set to an empty value counts as
    // absent.
    for (const char* name : secure ? kSecureNames : kPlainNames)
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return {};
}

// Context for both libcurl callbacks: CollectBody fills body, CheckCancelled compares generation
// with expected. It lives on the stack of Perform, so it is valid only while that call runs.
struct Transfer {
    std::string* body;
    const std::atomic<uint64_t>* generation;
    uint64_t expected;
};

size_t CollectBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error. With
    // 16777000 bytes collected, a block of 300 would pass the limit of 16777216, so none of it is
    // stored.
    if (transfer->body->size() + length > kMaxResponseBytes)
        return 0;
    transfer->body->append(data, length);
    return length;
}

// A request of a tunnel that has since closed stops at once.
int CheckCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(context);
    // A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which RequestErrorCode
    // turns into 12017.
    return transfer->generation->load() == transfer->expected ? 0 : 1;
}

} // namespace

// One keep-alive HTTP connection with the service. Whoever runs a request on it holds `busy`, so
// closing it waits for that request.
struct HTTPTRelay::Channel {
    Channel() : easy(CurlLibrary::Get().easyInit()), headers(CurlLibrary::Get().slistAppend(nullptr, "Proxy-Connection: Keep-Alive")) {}
    ~Channel() {
        CurlLibrary::Get().easyCleanup(easy);
        CurlLibrary::Get().slistFreeAll(headers);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Drops the connection behind the handle.
    void Close() {
        // Cleaning up the handle is what closes its connection. A fresh handle takes its place so
        // that the channel can serve the next tunnel.
        std::lock_guard guard(busy);
        CurlLibrary::Get().easyCleanup(easy);
        easy = CurlLibrary::Get().easyInit();
    }

    std::mutex busy;
    CURL* easy;
    curl_slist* headers;
};

class HTTPTRelay::Reader final : public ThreadBase {
public:
    explicit Reader(HTTPTRelay& relay) : ThreadBase(kReaderName), relay_(relay) {}
    // The thread works on relay_ through Run, so it has to be stopped while this object is still
    // whole.
    ~Reader() override { StopBeforeDestruction(kDestructorStopMs); }

protected:
    void Run() override { relay_.ReadLoop(*GetShutdownEvent()); }

private:
    HTTPTRelay& relay_;
};

HTTPTRelay::HTTPTRelay(const char* url)
    : BasicServer(url, false), relayLock_("HTTPTRelay::relayLock"), host_(kDefaultHost),
      readChannel_(std::make_unique<Channel>()), writeChannel_(std::make_unique<Channel>()),
      closing_(std::make_unique<platform::WaitableEvent>(true, false)) {
    InitialiseCurl();
    // DoWrite becomes the dispatcher's default entry, which is how messages get from the local
    // side into the tunnel.
    GetDispatcher().SetDefaultEntry(
        std::make_unique<RegularDispatchEntry<HTTPTRelay, MessageObject*>>(this, &HTTPTRelay::DoWrite));
}

HTTPTRelay::~HTTPTRelay() {
    // The order matters. Raising the generation stops running requests and closing_ ends the pause
    // between write chunks, so the steps after them need not wait out a long poll. The reader goes
    // before the channels are closed, because ReadLoop uses readChannel_.
    ++generation_;
    closing_->Set();
    Shutdown(false);
    reader_.reset();
    CloseChannels();
}

bool HTTPTRelay::SetUrl(const std::string& url) {
    CURLU* parts = CurlLibrary::Get().url();
    if (!parts)
        return false;
    // Copies one part of the URL into out and frees libcurl's text, so the strings outlive parts.
    // For the port, the scheme's default fills in: an https URL without a port gives 443.
    const auto part = [&](CURLUPart which, std::string& out) {
        char* text = nullptr;
        if (CurlLibrary::Get().urlGet(parts, which, &text, which == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK)
            return false;
        out = text;
        CurlLibrary::Get().free(text);
        return true;
    };
    std::string scheme, host, port, path, user, password;
    const bool parsed = CurlLibrary::Get().urlSet(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                        part(CURLUPART_SCHEME, scheme) && part(CURLUPART_HOST, host) &&
                        part(CURLUPART_PORT, port);
    if (parsed) {
        // These three are optional: the results are ignored, and a missing part leaves its string
        // empty.
        part(CURLUPART_PATH, path);
        part(CURLUPART_USER, user);
        part(CURLUPART_PASSWORD, password);
    }
    CurlLibrary::Get().urlCleanup(parts);
    int number = 0;
    if (!parsed || (scheme != "http" && scheme != "https") ||
        std::from_chars(port.data(), port.data() + port.size(), number).ec != std::errc())
        return false;
    SetServer(host, number, path, user, password, scheme == "https");
    return true;
}

void HTTPTRelay::SetServer(std::string host, int port, std::string path, std::string user,
                           std::string password, bool secure) {
    KQLock_Guard guard(relayLock_);
    host_ = host.empty() ? kDefaultHost : std::move(host);
    port_ = port;
    path_ = path.empty() ? kDefaultPath : std::move(path);
    user_ = std::move(user);
    password_ = std::move(password);
    // The port alone can turn TLS on: an http URL that names kSecurePort is also requested over
    // https.
    secure_ = secure || port == kSecurePort;
}

void HTTPTRelay::SetServerPassword(std::string password) {
    KQLock_Guard guard(relayLock_);
    password_ = std::move(password);
}

// Moves the tunnel password out of the URL into the secret settings. The password stored is the
// one held in password_, not one read from the url argument. False means url is unchanged, which
// includes the case of an empty password.
bool HTTPTRelay::MoveUrlPassword(std::string& url) {
    std::string password;
    {
        KQLock_Guard guard(relayLock_);
        password = password_;
    }
    if (password.empty())
        return false;
    CURLU* parts = CurlLibrary::Get().url();
    if (!parts)
        return false;
    char* bare = nullptr;
    // The secret is written last, once the URL without the password exists. If any step fails, url
    // keeps its password, so it is not lost from both places.
    const bool moved = CurlLibrary::Get().urlSet(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                       CurlLibrary::Get().urlSet(parts, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
                       CurlLibrary::Get().urlGet(parts, CURLUPART_URL, &bare, 0) == CURLUE_OK &&
                       WriteProfileSecret("", TunnelSettings::kTunnelPassword, password);
    if (moved)
        url = bare;
    // bare is still null when an earlier step failed, which curl_free accepts.
    CurlLibrary::Get().free(bare);
    CurlLibrary::Get().urlCleanup(parts);
    return moved;
}

void HTTPTRelay::SetProxyFields(std::string server, std::string user, std::string password) {
    KQLock_Guard guard(relayLock_);
    proxyServer_ = std::move(server);
    proxyUser_ = std::move(user);
    proxyPassword_ = std::move(password);
}

void HTTPTRelay::SetTarget(std::string target) {
    KQLock_Guard guard(relayLock_);
    target_ = std::move(target);
}

void HTTPTRelay::SetPollTimeOut(int ms) {
    pollTimeOutMs_ = ms;
}

void HTTPTRelay::SetCredentialPrompt(CredentialPrompt prompt) {
    KQLock_Guard guard(relayLock_);
    prompt_ = std::move(prompt);
}

void HTTPTRelay::SetErrorSink(ErrorSink sink) {
    KQLock_Guard guard(relayLock_);
    errorSink_ = std::move(sink);
}

bool HTTPTRelay::Open() {
    // Only the first call does the work. Later calls return the same listening_ result, also when
    // that first Listen failed.
    std::call_once(opened_, [&] {
        {
            KQLock_Guard guard(relayLock_);
            if (!secure_)
                KQ_LOG(LogId::Error, kPlainHttpWarning);
        }
        // The reader can start before anyone connects, since ReadLoop sends nothing until
        // tunnelConnected_ is set.
        reader_ = std::make_unique<Reader>(*this);
        reader_->Start();
        listening_ = Listen(nullptr);
    });
    return listening_;
}

bool HTTPTRelay::IsTunnelConnected() {
    KQLock_Guard guard(relayLock_);
    return tunnelConnected_;
}

std::string HTTPTRelay::GetTunnelId() {
    KQLock_Guard guard(relayLock_);
    return tunnelId_;
}

std::string HTTPTRelay::GetServiceUrl() {
    KQLock_Guard guard(relayLock_);
    // An IPv6 host needs brackets to keep its colons apart from the port: "::1" becomes "[::1]". A
    // host already starting with a bracket is left alone.
    const bool literalV6 = host_.find(':') != std::string::npos && host_.front() != '[';
    return std::string(secure_ ? "https://" : "http://") + (literalV6 ? "[" + host_ + "]" : host_) + ":" +
           std::to_string(port_) + path_;
}

std::string HTTPTRelay::EncodeHex(const uint8_t* bytes, size_t length) {
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // High half first: the byte 0x4B becomes "4B", so the text is twice as long as the data.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Finds the next two hex digits, skipping other characters before and between them, and returns
// how many characters were used up, skipped ones included. "4 B" gives 0x4B and returns 3. A
// return of 0 means there was no complete pair, and byte is then unchanged.
size_t HTTPTRelay::DecodeHexByte(std::string_view text, uint8_t& byte) {
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const int value = DigitValue(text[i]);
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
            continue;
        }
        byte = static_cast<uint8_t>(high << 4 | value);
        return i + 1;
    }
    return 0;
}

const char* HTTPTRelay::ErrorText(int code) {
    for (const ErrorEntry& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return kNoDetailsText;
}

HTTPTRelay::Outcome HTTPTRelay::Perform(Channel& channel, const std::string& url, std::string& body,
                                        long& status, int& error, uint64_t generation) {
    std::string user, password, proxyServer, proxyUser, proxyPassword;
    bool secure = false;
    {
        // Works on copies, so that relayLock_ is not held while waiting for the channel or during
        // the request, which may last as long as a poll.
        KQLock_Guard guard(relayLock_);
        user = user_;
        password = password_;
        proxyServer = proxyServer_;
        proxyUser = proxyUser_;
        proxyPassword = proxyPassword_;
        secure = secure_;
    }
    std::lock_guard busy(channel.busy);
    // The tunnel may have closed while this call waited for the channel, so the generation is
    // checked again before anything is sent.
    if (!IsCurrent(generation)) {
        error = RequestErrorCode(CURLE_ABORTED_BY_CALLBACK);
        return Outcome::NotSent;
    }
    // Read only after busy is held, because Close replaces the handle.
    CURL* easy = channel.easy;
    // Clears the options of the previous request but keeps the live connection, so the keep-alive
    // is not lost. Every option needed has to be set again below.
    CurlLibrary::Get().easyReset(easy);
    Transfer transfer{&body, &generation_, generation};
    CurlLibrary::Get().easySetopt(easy, CURLOPT_URL, url.c_str());
    CurlLibrary::Get().easySetopt(easy, CURLOPT_HTTPGET, 1L);
    // Requests run on several threads, where libcurl must not use signals for its time-outs.
    CurlLibrary::Get().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_USERAGENT, kAgent);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed. Its status, such as 302, reaches Request, which treats 300 and
    // above as a failure.
    CurlLibrary::Get().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_HTTPHEADER, channel.headers);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls CheckCancelled only while progress reporting is switched on, so cancelling
    // depends on this.
    CurlLibrary::Get().easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_XFERINFODATA, &transfer);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeOutMs);
    // A poll time-out of 20000 ms allows the whole request 50000 ms, so an answer held back for
    // the full poll still arrives in time.
    CurlLibrary::Get().easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(pollTimeOutMs_.load()) + kRequestGraceMs);
    // Whatever the URL says, a tunnel over TLS checks the service's certificate and name.
    CurlLibrary::Get().easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (secure)
        CurlLibrary::Get().easySetopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // With no proxy configured the option stays unset, and libcurl then follows the proxy
    // variables of the environment.
    if (!proxyServer.empty()) {
        CurlLibrary::Get().easySetopt(easy, CURLOPT_PROXY, proxyServer.c_str());
        CurlLibrary::Get().easySetopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    }
    if (!proxyUser.empty()) {
        CurlLibrary::Get().easySetopt(easy, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
        CurlLibrary::Get().easySetopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
        // libcurl picks the method from what the proxy offers, which can take an extra round trip.
        CurlLibrary::Get().easySetopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    if (!user.empty()) {
        CurlLibrary::Get().easySetopt(easy, CURLOPT_USERNAME, user.c_str());
        CurlLibrary::Get().easySetopt(easy, CURLOPT_PASSWORD, password.c_str());
        CurlLibrary::Get().easySetopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    const CURLcode result = CurlLibrary::Get().easyPerform(easy);
    // The handle keeps no pointer to this call's buffers or credentials.
    CurlLibrary::Get().easySetopt(easy, CURLOPT_WRITEDATA, nullptr);
    CurlLibrary::Get().easySetopt(easy, CURLOPT_XFERINFODATA, nullptr);
    // NotSent stands for any libcurl failure, including those after the request went out, such as
    // a time-out or a body over the limit. status is not set then.
    if (result != CURLE_OK) {
        error = RequestErrorCode(result);
        return Outcome::NotSent;
    }
    // Succeeded here only means that an HTTP answer came, whatever its status. Request judges the
    // status and the body.
    CurlLibrary::Get().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return Outcome::Succeeded;
}

// Sends one query and unwraps the answer. The first hex byte of the body is a result code that
// must be 0, and the text after it is appended to response: "004B4C" leaves "4B4C". An empty body
// is also a success and leaves response as it was. The loop runs at most twice, the second time
// with credentials from the prompt.
HTTPTRelay::Outcome HTTPTRelay::Request(Channel& channel, const std::string& query, std::string& response,
                                        uint64_t generation) {
    const std::string url = GetServiceUrl() + query;
    bool prompted = false;
    for (;;) {
        // Fresh for each attempt, so the page that came with a refusal does not run into the next
        // answer.
        std::string body;
        long status = 0;
        int error = 0;
        if (Perform(channel, url, body, status, error, generation) == Outcome::NotSent) {
            // A request stopped because its tunnel was replaced or closed is no error to show.
            if (IsCurrent(generation))
                ReportNotSent(error);
            return Outcome::NotSent;
        }
        if (status >= kFirstFailingStatus) {
            Log("HTTPRELAY: Received Bad Status Code " + std::to_string(status));
            const bool refused = status == kProxyAuthenticationRequired || status == kUnauthorized;
            // prompted is tested before the prompt is called, so the user is asked at most once
            // per request. A second refusal ends in Failed.
            if (refused && !prompted && AskCredentials(status == kProxyAuthenticationRequired)) {
                prompted = true;
                continue;
            }
            return Outcome::Failed;
        }
        if (body.empty())
            return Outcome::Succeeded;
        uint8_t code = 0;
        const size_t used = DecodeHexByte(body, code);
        if (used == 0 || code != 0)
            return Outcome::Failed;
        response.append(body, used);
        return Outcome::Succeeded;
    }
}

bool HTTPTRelay::AskCredentials(bool proxy) {
    CredentialPrompt prompt;
    {
        // The prompt is copied and called without the lock, because it may wait for the user while
        // other threads need the relay's state.
        KQLock_Guard guard(relayLock_);
        prompt = prompt_;
    }
    std::string user, password;
    if (!prompt || !prompt(proxy, user, password))
        return false;
    // The new credentials take effect on the retry, since Perform reads these fields afresh on
    // each call.
    KQLock_Guard guard(relayLock_);
    if (!proxy) {
        // The service itself refused: its credentials go with the requests from now on, and stay
        // out of the settings, where the tunnel URL keeps only what the user configured.
        user_ = user;
        password_ = password;
        return true;
    }
    proxyUser_ = user;
    proxyPassword_ = password;
    WriteProfileString("", TunnelSettings::kProxyUserName, user.c_str());
    WriteProfileSecret("", TunnelSettings::kProxyPassword, password);
    return true;
}

void HTTPTRelay::ReportNotSent(int error) {
    std::string text;
    ErrorSink sink;
    {
        KQLock_Guard guard(relayLock_);
        // Only failures while connecting are shown. Failed reads and writes of an established
        // tunnel end in Abort instead.
        if (!connecting_)
            return;
        Log("HTTPRELAY: ASend Request Failed error code " + std::to_string(error));
        text = ErrorText(error);
        const std::string system = SystemProxy(secure_);
        if (!proxyServer_.empty() && proxyServer_ != system)
            text += kProxyMismatchText;
        text += "\n";
        text += kTunnelErrorCaption;
        sink = errorSink_;
    }
    // Called after the lock is released, so the sink can call back into the relay or take its
    // time.
    if (sink)
        sink(text);
}

// Callers hold relayLock_. Raising the generation stops the requests in progress. tunnelId_ is
// kept, so that HandleDisconnect for this connection can still tell the service to close the
// tunnel.
void HTTPTRelay::Abort(const std::string& why) {
    Log("HTTPRELAY: Abort Connection: with error code " + why);
    tunnelConnected_ = false;
    ++generation_;
    if (!localConnection_.IsNone())
        DisconnectClient(localConnection_);
}

// Starts a tunnel for a new local connection in three steps: reset the state under the lock, ask
// the service without it, then take the lock again to store the result. On failure the local
// connection is dropped through Abort.
bool HTTPTRelay::HandleConnect(MessageObject* notice) {
    const ConnectionId id = notice->GetConnectionId();
    std::string query;
    uint64_t generation = 0;
    {
        KQLock_Guard guard(relayLock_);
        // The newest local connection is the session's: one it left behind whose close has not
        // come yet must not keep it out.
        if (!localConnection_.IsNone())
            Abort("second local connection");
        // Must follow the Abort above, which disconnects whatever localConnection_ names at that
        // moment.
        localConnection_ = id;
        // From generation 4 with an older connection present, Abort raises it to 5 and this line
        // to 6, so answers to requests begun under 4 are dropped.
        generation = ++generation_;
        platform::GUID guid;
        platform::UuidCreate(guid);
        tunnelGuid_ = platform::UuidToString(guid);
        tunnelId_.clear();
        // A digit left over from the previous tunnel would otherwise pair with the first digit of
        // this one and shift every byte after it.
        readStream_.clear();
        if (!IsValidTarget(target_)) {
            Abort("target " + target_ + " does not parse");
            return false;
        }
        // Lets ReportNotSent show errors for the request below.
        connecting_ = true;
        query = "?DoConnect?" + tunnelGuid_ + "&" + target_ + "&" + std::to_string(pollTimeOutMs_.load()) + "&ANY";
    }
    std::string response;
    const Outcome outcome = Request(*readChannel_, query, response, generation);
    KQLock_Guard guard(relayLock_);
    connecting_ = false;
    // The lock was free during the request, so a newer connection or a disconnect may have taken
    // over. The state is theirs then, and this answer must not touch it.
    if (!IsCurrent(generation))
        return false;
    std::string tunnelId = WithoutLineEnds(std::move(response));
    if (outcome != Outcome::Succeeded)
        Abort("connect request failed");
    else if (tunnelId.size() < kMinimumTunnelIdLength || !IsUrlSafe(tunnelId))
        Abort("bad tunnel id");
    else {
        tunnelId_ = std::move(tunnelId);
        // From here on ReadLoop polls and DoWrite accepts data. The id is stored first, as both
        // put it into their queries.
        tunnelConnected_ = true;
    }
    return false;
}

// Ends the tunnel if the notice is for its own connection. For any other one, such as a connection
// already replaced, generation stays 0 and the running tunnel is left alone.
bool HTTPTRelay::HandleDisconnect(MessageObject* notice) {
    const ConnectionId id = notice->GetConnectionId();
    std::string query;
    uint64_t generation = 0;
    {
        KQLock_Guard guard(relayLock_);
        if (!id.IsNone() && id == localConnection_) {
            // The query is built before the ids are cleared. Without a tunnel id the service has
            // nothing to close and no request is made.
            if (!tunnelId_.empty())
                query = "?DoDisconnect?" + tunnelGuid_ + "&" + tunnelId_;
            localConnection_ = ConnectionId();
            tunnelConnected_ = false;
            tunnelId_.clear();
            // Stops a poll still in progress. The disconnect request below carries the new number
            // and so is not stopped along with it.
            generation = ++generation_;
        }
    }
    if (!query.empty()) {
        std::string response;
        // Uses the write channel because the read channel may still be held by a poll. The outcome
        // is ignored, as the tunnel is given up either way.
        Request(*writeChannel_, query, response, generation);
    }
    if (generation != 0)
        CloseChannels();
    return BasicServer::HandleDisconnect(notice);
}

bool HTTPTRelay::DoWrite(MessageObject* message) {
    std::string prefix, suffix;
    uint64_t generation = 0;
    {
        KQLock_Guard guard(relayLock_);
        // Data from a connection other than the current one, or arriving before the tunnel stands,
        // is dropped.
        if (!tunnelConnected_ || message->GetConnectionId() != localConnection_)
            return false;
        prefix = "?DoWrite?" + tunnelGuid_ + "&";
        suffix = "&" + tunnelId_;
        generation = generation_;
    }
    // Only the part from the message's current position to its end is payload.
    const uint8_t* bytes = message->GetBuffer() + message->Tell();
    const size_t length = static_cast<size_t>(message->GetSize() - message->Tell());
    for (size_t offset = 0; offset < length; offset += kWriteChunkBytes) {
        // The last chunk takes what is left: data of two and a half chunks goes out as three
        // requests, in order, each waiting for the previous answer.
        const size_t count = std::min(kWriteChunkBytes, length - offset);
        std::string response;
        if (Request(*writeChannel_, prefix + EncodeHex(bytes + offset, count) + suffix, response, generation) !=
            Outcome::Succeeded) {
            KQLock_Guard guard(relayLock_);
            // A failure that belongs to an earlier tunnel must not abort the one that replaced it.
            if (IsCurrent(generation))
                Abort("write request failed");
            return false;
        }
        // The service takes writes at a measured pace.
        if (closing_->Wait(kWritePauseMs))
            return false;
    }
    return false;
}

// Runs on the reader thread until stop is set. Each pass waits at the top, so the continue paths
// for no tunnel, a failed request or an empty answer do not spin.
void HTTPTRelay::ReadLoop(platform::WaitableEvent& stop) {
    while (!stop.Wait(kReadIntervalMs)) {
        std::string query;
        uint64_t generation = 0;
        {
            KQLock_Guard guard(relayLock_);
            if (!tunnelConnected_)
                continue;
            query = "?DoRead?" + tunnelGuid_ + "&" + tunnelId_;
            generation = generation_;
        }
        std::string response;
        const Outcome outcome = Request(*readChannel_, query, response, generation);
        if (outcome != Outcome::Succeeded) {
            KQLock_Guard guard(relayLock_);
            if (IsCurrent(generation))
                Abort("read request failed");
            continue;
        }
        // Nothing was waiting at the service, so the next poll is put off by kIdleWaitMs on top of
        // the usual interval.
        if (response.empty()) {
            if (stop.Wait(kIdleWaitMs))
                return;
            continue;
        }
        Deliver(response, generation);
    }
}

// Turns hex text into bytes for the local connection. A byte may be split between two reads: "4B5"
// delivers 0x4B and keeps "5", and when the next read brings "1" the two give 0x51.
void HTTPTRelay::Deliver(const std::string& text, uint64_t generation) {
    KQLock_Guard guard(relayLock_);
    // Text from an earlier tunnel must not get into the stream of the current one.
    if (!IsCurrent(generation))
        return;
    readStream_ += text;
    std::vector<uint8_t> bytes;
    size_t at = 0;
    uint8_t byte = 0;
    while (size_t used = DecodeHexByte(std::string_view(readStream_).substr(at), byte)) {
        bytes.push_back(byte);
        at += used;
    }
    // Removes only what was decoded; the remainder holds at most one digit.
    readStream_.erase(0, at);
    // Only a lone digit waits for the next read; whatever else is left is no data.
    if (std::none_of(readStream_.begin(), readStream_.end(), [](char c) { return DigitValue(c) >= 0; }))
        readStream_.clear();
    if (localConnection_.IsNone() || bytes.empty())
        return;
    MessageObject message(MessageType::kRawData, 0, 0, true);
    message.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Sent with the lock still held, so the connection cannot be replaced between the check above
    // and the sending.
    SendMessage(&message, localConnection_, 0);
}

// Each Close waits for the request running on its channel. Callers raise the generation first,
// which keeps that wait short.
void HTTPTRelay::CloseChannels() {
    readChannel_->Close();
    writeChannel_->Close();
}

} // namespace TheTovrik
