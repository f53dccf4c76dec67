/*
 * Tests a browser field whose title is the address of the page it shows. A small HTTP server on
 * its own thread serves a fixture page and records the first line of each request, so the tests
 * can tell both what the browser displays and how often it really asked. Loading is asynchronous:
 * a test pumps messages until the control's load count reaches a number, then looks at the text,
 * the picture or the requests. Refused addresses need no server, because the control answers them
 * at once with a message of its own.
 */
#include "ControlTestFixture.h"
#include "../common/GuiBoundedWait.h"
#include "../common/ReferencePicture.h"
#include "controls/KQFieldControlFactory.h"
#include "controls/KQWebBrowserCtrl.h"
#include "fields/FieldType.h"
#include "fields/WebBrowserField.h"
#include "platform/Sockets.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GuiApplication.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

std::string FixturePage() {
    std::ifstream in(std::string(TOVRIK_FIXTURES_DIR) + "/gui/browser-page.html");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serves one page to every request on the loopback interface until destroyed.
class LoopbackPageServer {
public:
    // Port 0 lets the system choose a free port, which is then read back for Address(). The thread
    // starts last because Serve() uses the listener straight away.
    explicit LoopbackPageServer(std::string page) : page_(std::move(page)) {
        listener_ = platform::ListenTcp(htonl(INADDR_LOOPBACK), 0, 4);
        port_ = platform::LocalPort(listener_);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: stopping the listener makes the accept in Serve() fail and ends its loop,
    // the join waits for that, and only then is the descriptor closed, so the thread cannot touch
    // a closed or reused one.
    ~LoopbackPageServer() {
        platform::StopListening(listener_);
        thread_.join();
        ::close(listener_);
    }

    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy made under the lock, since the server thread may append while the test is
    // comparing.
    std::vector<std::string> Requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            const int connection = platform::AcceptConnection(listener_);
            if (connection < 0)
                return;
            std::string request;
            char buffer[1024];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. A closed or failed connection ends it early, and what has arrived
            // is still recorded.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(request.substr(0, request.find("\r\n")));
            }
            // Closing after each reply means that every load needs a new connection and so adds
            // its own entry to the requests. MSG_NOSIGNAL turns a browser that has hung up into a
            // send error instead of a signal that ends the program.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                      std::to_string(page_.size()) + "\r\nConnection: close\r\n\r\n" + page_;
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    std::string page_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

class WebBrowserFieldTest : public ::testing::Test {
protected:
    WebBrowserFieldTest() { SetControlFactory(&factory); }
    ~WebBrowserFieldTest() override { SetControlFactory(nullptr); }

    WebBrowserField* Make() {
        auto* field = dynamic_cast<WebBrowserField*>(BaseField::Create(FT_WEBBROWSER, 1, container.GetFieldList()));
        field->SetRect(0, 0, 320, 160);
        field->SetEnabled(true);
        return field;
    }
    // A browser that never finishes a page (its engine missing beside the program) fails the
    // test instead of holding it.
    static bool WaitForLoads(KQWebBrowserCtrl& browser, int count) {
        // The count is the total since the control was made, so a test waits for 1 and then for 2,
        // not for 1 twice.
        return PumpMessagesUntil([&] { return browser.GetLoadCount() >= count; },
                                 "the browser control to finish loading the page");
    }

    KQFieldControlFactory factory;
    testing::RecordingContainer container;
};

TEST_F(WebBrowserFieldTest, ANewFieldIsSmallWithNoAddress) {
    const WebBrowserField field(1, nullptr, FT_WEBBROWSER);
    EXPECT_EQ(field.GetTitle(), "");
    EXPECT_EQ(field.GetIntValue(), 0);
    EXPECT_EQ(field.GetRect(), (platform::RECT{0, 0, 75, 23}));
}

TEST_F(WebBrowserFieldTest, ShowsThePageOfItsAddressWithoutScriptsOrLocalFiles) {
    LoopbackPageServer server(FixturePage());
    WebBrowserField* field = Make();
    field->SetTitle(server.Address("/notice.html").c_str());
    ASSERT_TRUE(field->CreateControl(false));
    auto* browser = dynamic_cast<KQWebBrowserCtrl*>(field->GetControlWindow());
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitForLoads(*browser, 1));
    // Comparing the whole list also proves that the browser asked for nothing besides the page.
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /notice.html HTTP/1.1"});
    const std::string text = browser->GetPageText();
    EXPECT_NE(text.find("Markets open at 08:00."), std::string::npos) << text;
    EXPECT_EQ(text.find("script ran"), std::string::npos) << text;

    auto painted = platform::Bitmap::CreateCompatible(320, 160);
    ASSERT_TRUE(browser->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/browser-page.png"));

    // Showing the field again loads the page anew; the same address again does nothing.
    EXPECT_FALSE(field->SetTitle(server.Address("/notice.html").c_str()));
    field->SetVisible(true);
    ASSERT_TRUE(WaitForLoads(*browser, 2));
    // Exactly 2 shows that the repeated title sent no request and that showing the field sent one.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(WebBrowserFieldTest, RefusesAddressesOtherThanTheWeb) {
    WebBrowserField* field = Make();
    ASSERT_TRUE(field->CreateControl(false));
    auto* browser = dynamic_cast<KQWebBrowserCtrl*>(field->GetControlWindow());
    ASSERT_NE(browser, nullptr);
    // The box says why it shows no page.
    for (const std::string address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<p>x</p>",
                                      "ftp://127.0.0.1/x", "http://"}) {
        field->SetTitle(address.c_str());
        // Checked without pumping messages, so the refusal has to happen inside SetTitle. The last
        // address has an allowed scheme but no host, and it is refused with the same text.
        EXPECT_FALSE(browser->IsLoading()) << address;
        EXPECT_EQ(browser->GetPageText(),
                  "The page " + address + " is not shown: only http and https addresses are.");
    }
    field->SetTitle("");
    EXPECT_FALSE(browser->IsLoading());
    EXPECT_EQ(browser->GetPageText(), "No page: the field names no address.");
    EXPECT_TRUE(platform::BrowserControl::IsNavigable("https://127.0.0.1/x"));
}

TEST_F(WebBrowserFieldTest, AnInertBrowserIsDisabled) {
    WebBrowserField* field = Make();
    field->SetJustify(0);
    // Make() enables the field, so the disabled window must come from what differs here: the
    // justify value and the true passed to CreateControl.
    ASSERT_TRUE(field->CreateControl(true));
    EXPECT_FALSE(field->GetControlWindow()->IsWindowEnabled());
}

} // namespace
} // namespace TheTovrik
