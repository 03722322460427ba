// What TIdHTTP sends: request head, cookies, connections, addresses, and its stored settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "http/id_http.h"
#include "tests/support/loopback_server.h"

namespace vendrisk {
namespace {

using loopback::LoopbackServer;
using loopback::Response;

// With default settings the client sends GET with the path and query as target, HTTP/1.1, one
// Accept, the default User-Agent and a Host that includes the port.
TEST(IdHttpRequest, SendsAPlainHttp11GetWithTheStoredHeaders) {
    LoopbackServer server;
    server.Route("/page", Response::Ok("x"));
    TIdHTTP http(nullptr);
    http.Get(server.Url("/page?a=1"));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/page?a=1");
    EXPECT_EQ(r.version, "HTTP/1.1");
    EXPECT_EQ(r.Header("Accept"), "text/html, */*");
    EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
    // None of these headers is sent for a plain GET without a body, cookies or proxy.
    for (const char* absent : {"Content-Length", "Cookie", "Accept-Encoding", "Transfer-Encoding",
                               "Expect", "Proxy-Connection"}) {
        EXPECT_EQ(r.HeaderCount(absent), 0) << absent;
    }
    // Checks that Accept is sent once and not repeated.
    EXPECT_EQ(r.HeaderCount("Accept"), 1);
}

TEST(IdHttpRequest, ChangedSettingsChangeTheRequest) {
    LoopbackServer server;
    server.Route("/page", Response::Ok("x"));
    TIdHTTP http(nullptr);
    http.Request.Accept = "*/*";
    http.Request.UserAgent = "Grabber/2";
    http.ProtocolVersion = TIdHTTPProtocolVersion::pv1_0;
    http.Get(server.Url("/page"));
    http.Request.Accept.clear();
    http.Request.UserAgent.clear();
    http.ProtocolVersion = TIdHTTPProtocolVersion::pv1_1;
    http.Get(server.Url("/page"));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Grabber/2");
    EXPECT_EQ(requests[1].version, "HTTP/1.1");
    // An empty Accept or User-Agent leaves the header out entirely instead of sending it with no
    // value.
    EXPECT_EQ(requests[1].HeaderCount("Accept"), 0);
    EXPECT_EQ(requests[1].HeaderCount("User-Agent"), 0);
}

TEST(IdHttpRequest, HeadersWithLineBreaksAreRefusedBeforeSending) {
    LoopbackServer server;
    TIdHTTP http(nullptr);
    // The CR LF would start a second header line, here a Cookie. Get throws EIdException and no
    // request reaches the server.
    http.Request.UserAgent = "x\r\nCookie: stolen=1";
    EXPECT_THROW(http.Get(server.Url("/")), EIdException);
    EXPECT_TRUE(server.Requests().empty());
}

// /login sets three cookies. sid (Path=/) goes to every path, area (Path=/private) only under
// /private. old has Max-Age=0 and is never sent.
TEST(IdHttpRequest, CookiesFollowTheCookieRules) {
    LoopbackServer server;
    server.Route("/login", Response::Ok("in")
                               .Header("Set-Cookie", "sid=abc; Path=/")
                               .Header("Set-Cookie", "area=1; Path=/private")
                               .Header("Set-Cookie", "old=1; Path=/; Max-Age=0"));
    server.Route("/page", Response::Ok("page"));
    server.Route("/private/page", Response::Ok("private"));
    TIdHTTP http(nullptr);
    const std::string other = "http://localhost:" + std::to_string(server.Port());

    http.Get(server.Url("/login"));
    http.Get(server.Url("/page"));
    http.Get(server.Url("/private/page"));
    http.Get(other + "/page");  // another host name for the same server
    http.Disconnect();
    http.Get(server.Url("/page"));  // the store outlives the connection

    auto requests = server.Requests();
    // Order: 0 /login, 1 /page, 2 /private/page, 3 /page via localhost, 4 /page after Disconnect.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].HeaderCount("Cookie"), 0);
    EXPECT_EQ(requests[1].Header("Cookie"), "sid=abc");
    // Both cookies match /private/page, and area, whose path is longer, comes first.
    EXPECT_EQ(requests[2].Header("Cookie"), "area=1; sid=abc");
    EXPECT_EQ(requests[3].HeaderCount("Cookie"), 0);
    EXPECT_EQ(requests[4].Header("Cookie"), "sid=abc");
}

TEST(IdHttpRequest, NoCookiesWhenNotAllowed) {
    LoopbackServer server;
    server.Route("/login", Response::Ok("in").Header("Set-Cookie", "sid=abc; Path=/"));
    TIdHTTP http(nullptr);
    // With AllowCookies off the Set-Cookie header is ignored, so the second request carries no
    // Cookie.
    http.AllowCookies = false;
    http.Get(server.Url("/login"));
    http.Get(server.Url("/login"));
    EXPECT_EQ(server.Requests().at(1).HeaderCount("Cookie"), 0);
}

// Two GETs share one connection. Disconnect closes it, a second Disconnect does nothing, and the
// third GET opens a new one, so the server counts two connections.
TEST(IdHttpRequest, KeepsTheConnectionUntilDisconnect) {
    LoopbackServer server;
    server.Route("/a", Response::Ok("a"));
    TIdHTTP http(nullptr);
    http.Get(server.Url("/a"));
    http.Get(server.Url("/a"));
    http.Disconnect();
    http.Disconnect();  // nothing open: no failure
    http.Get(server.Url("/a"));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_NE(requests[2].connection, requests[1].connection);
    EXPECT_EQ(server.ConnectionCount(), 2);
}

// Every common proxy variable points at port 1 on the loopback address. The Get must still reach
// the server directly.
TEST(IdHttpRequest, IgnoresTheEnvironmentsProxy) {
    LoopbackServer server;
    server.Route("/a", Response::Ok("direct"));
    // A proxy that does not exist: a request through it would fail.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::setenv(name, "http://127.0.0.1:1", 1);
    }
    TIdHTTP http(nullptr);
    std::string body;
    EXPECT_NO_THROW(body = http.Get(server.Url("/a")));
    // The variables are removed before the body is checked. EXPECT_NO_THROW does not end the test,
    // so this cleanup always runs.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    EXPECT_EQ(body, "direct");
}

// The server is destroyed at the end of the inner block, so its port is expected to refuse the
// connection. The message names host and port.
TEST(IdHttpRequest, RefusedConnectionSaysSo) {
    std::uint16_t port;
    {
        LoopbackServer closed;
        port = closed.Port();
    }
    TIdHTTP http(nullptr);
    try {
        http.Get("http://127.0.0.1:" + std::to_string(port) + "/");
        FAIL() << "no failure";
    } catch (const EIdException& e) {
        EXPECT_EQ(e.Message(), "Connection refused by 127.0.0.1:" + std::to_string(port));
    }
}

TEST(IdHttpRequest, HttpsIsTriedAndFailsPlainlyAgainstAPlainServer) {
    LoopbackServer server;  // speaks no TLS: the handshake gets no answer
    TIdHTTP http(nullptr);
    // The TCP connect itself succeeds, since the server counts one connection. The silent
    // handshake is then reported as a connection timeout after these 300 ms.
    http.ConnectTimeout = std::chrono::milliseconds(300);
    try {
        http.Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
        FAIL() << "no failure";
    } catch (const EIdException& e) {
        EXPECT_EQ(e.Message(),
                  "Connection to 127.0.0.1:" + std::to_string(server.Port()) + " timed out");
    }
    EXPECT_EQ(server.ConnectionCount(), 1);
}

// Each address must fail with an EIdException whose message contains the given text, and the
// server must record no request.
TEST(IdHttpRequest, UnsafeOrForeignAddressesFailBeforeSending) {
    LoopbackServer server;
    server.Route("/", Response::Ok("root"));
    const std::string base = server.BaseUrl();
    struct Case {
        std::string address;
        std::string message;
    };
    // Cases: empty, non-http schemes in either case, no scheme, scheme-relative and relative
    // forms, http without //, port 99999 above 65535, and CR, LF, NUL or DEL. std::string("/\0x",
    // 3) keeps the NUL, which a plain literal would cut off.
    const Case cases[] = {
        {"", "No address to fetch"},
        {"file:///etc/passwd",
         "Unsupported protocol \"file\": only http and https addresses can "
         "be fetched"},
        {"ftp://127.0.0.1/", "Unsupported protocol \"ftp\""},
        {"gopher://127.0.0.1/", "Unsupported protocol \"gopher\""},
        {"FILE:/etc/passwd", "Unsupported protocol \"FILE\""},
        {"127.0.0.1:" + std::to_string(server.Port()) + "/", "Not an http or https address"},
        {"localhost:" + std::to_string(server.Port()) + "/", "Not an http or https address"},
        {"//127.0.0.1/", "Not an http or https address"},
        {"page.html", "Not an http or https address"},
        {"http:page.html", "Invalid address"},
        {"http://127.0.0.1:99999/", "Invalid address"},
        {base + "/\r\nX-Injected: 1", "The address contains a control character"},
        {base + "/\n", "The address contains a control character"},
        {base + std::string("/\0x", 3), "The address contains a control character"},
        {base + "/\x7f", "The address contains a control character"},
    };
    TIdHTTP http(nullptr);
    // One client serves every case. ADD_FAILURE lets the loop go on after a case that does not
    // fail.
    for (const Case& c : cases) {
        try {
            http.Get(c.address);
            ADD_FAILURE() << c.address << ": no failure";
        } catch (const EIdException& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos)
                << c.address << ": " << e.Message();
        }
    }
    EXPECT_TRUE(server.Requests().empty());
}

// The scheme is matched case-insensitively. Space, the UTF-8 bytes C3 A9, the lone byte E9 and
// double quotes are percent-encoded, while the existing %41 is kept as it is, not turned into
// %2541. The #part fragment is dropped, and an address without a path gets "/".
TEST(IdHttpRequest, AddressesAreSentAsBrowsersSendThem) {
    LoopbackServer server;
    server.Route("/", Response::Ok("x"));
    // The route is registered in its encoded form because that is the target the server receives.
    server.Route("/a%20b/%C3%A9t%E9.zip", Response::Ok("x"));
    TIdHTTP http(nullptr);
    const std::string port = std::to_string(server.Port());
    http.Get("HTTP://127.0.0.1:" + port + "/a b/\xC3\xA9t\xE9.zip?q=\"x\"&r=%41#part");
    http.Get("http://127.0.0.1:" + port);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/a%20b/%C3%A9t%E9.zip?q=%22x%22&r=%41");
    EXPECT_EQ(requests[1].target, "/");
}

// Settings are set by name with typed values: strings, 64-bit integers, bools, TIdent for enum
// identifiers and TSetValue for sets. Events are wrapped in std::any of their event type.
TEST(IdHttpRequest, StoredPropertiesAndEventsAreSetByName) {
    TIdHTTP http(nullptr);
    http.SetProperty("Name", std::string("IdHTTP1"));
    http.SetProperty("Request.Accept", std::string("a/b"));
    http.SetProperty("Request.UserAgent", std::string("UA"));
    http.SetProperty("Request.ContentLength", std::int64_t{-1});
    http.SetProperty("AllowCookies", false);
    http.SetProperty("HandleRedirects", true);
    http.SetProperty("RedirectMaximum", std::int64_t{3});
    http.SetProperty("ProtocolVersion", TIdent{"pv1_0"});
    http.SetProperty("HTTPOptions", TSetValue{{"hoInProcessAuth", "hoKeepOrigProtocol"}});
    int begins = 0;
    http.SetEvent("OnWorkBegin",
                  std::any(TWorkBeginEvent([&](TObject*, TWorkMode, std::int64_t) { ++begins; })));
    http.SetEvent("OnWork", std::any(TWorkEvent([](TObject*, TWorkMode, std::int64_t) {})));

    EXPECT_EQ(http.Name(), "IdHTTP1");
    EXPECT_EQ(http.Request.Accept, "a/b");
    EXPECT_EQ(http.Request.UserAgent, "UA");
    EXPECT_EQ(http.Request.ContentLength, -1);
    EXPECT_FALSE(http.AllowCookies);
    EXPECT_TRUE(http.HandleRedirects);
    EXPECT_EQ(http.RedirectMaximum, 3);
    EXPECT_EQ(http.ProtocolVersion, TIdHTTPProtocolVersion::pv1_0);
    EXPECT_EQ(http.HTTPOptions, (std::set<TIdHTTPOption>{TIdHTTPOption::hoInProcessAuth,
                                                         TIdHTTPOption::hoKeepOrigProtocol}));
    ASSERT_TRUE(http.OnWorkBegin);
    ASSERT_TRUE(http.OnWork);
    // Calling the stored handler shows that SetEvent kept the lambda itself.
    http.OnWorkBegin(&http, TWorkMode::wmRead, 1);
    EXPECT_EQ(begins, 1);

    // Each of these raises EReadError: a number for a string property, the unknown identifier pv2,
    // the unknown option hoBogus, the name Proxy, and a TNotifyEvent for OnWork or OnWorkEnd.
    EXPECT_THROW(http.SetProperty("Request.Accept", std::int64_t{1}), EReadError);
    EXPECT_THROW(http.SetProperty("ProtocolVersion", TIdent{"pv2"}), EReadError);
    EXPECT_THROW(http.SetProperty("HTTPOptions", TSetValue{{"hoBogus"}}), EReadError);
    EXPECT_THROW(http.SetProperty("Proxy", std::string("x")), EReadError);
    EXPECT_THROW(http.SetEvent("OnWork", std::any(TNotifyEvent([](TObject*) {}))), EReadError);
    EXPECT_THROW(http.SetEvent("OnWorkEnd", std::any(TNotifyEvent([](TObject*) {}))), EReadError);
}

}  // namespace
}  // namespace vendrisk
