// The scan command against a real server on the loopback interface.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QImage>
#include <QObject>
#include <QProgressBar>

#include "classes/unique_fd.h"
#include "tests/support/loopback_server.h"
#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using loopback::LoopbackServer;
using loopback::Response;
using Items = std::vector<std::string>;

class ScanCommandTest : public MainWindowTest {
protected:
    void Scan(const std::string& path) {
        form().Edit1->SetText(server.Url(path));
        form().Button1->Click();
    }

    // What the list and the bar show before a run that must leave them alone.
    void ShowEarlierResults() {
        form().ListBox1->AssignItems({"http://earlier/1", "http://earlier/2"});
        form().ListBox1->SetSelected(1, true);
        form().ProgressBar1->SetMax(50);
        form().ProgressBar1->SetPosition(20);
    }

    void ExpectEarlierResultsKept() {
        EXPECT_EQ(ListItems(), (Items{"http://earlier/1", "http://earlier/2"}));
        EXPECT_TRUE(form().ListBox1->Selected(1));
        EXPECT_EQ(form().ProgressBar1->Max(), 50);
        EXPECT_EQ(form().ProgressBar1->Position(), 20);
    }

    // The message a fetch of `address` fails with, from a client of its own.
    static std::string FailureOf(const std::string& address) {
        TIdHTTP probe(nullptr);
        try {
            probe.Get(address);
        } catch (const std::exception& failure) {
            return failure.what();
        }
        return "(no failure)";
    }

    LoopbackServer server;
};

TEST_F(ScanCommandTest, KeepsMatchingLinksSortedWithoutDuplicates) {
    const std::string page =
        R"(<html><a href="http://b.example/Sport/1">one</a>)"
        R"( <a href="/news/today">two</a> <a href="/weather">three</a>)"
        R"( see http://a.example/news<br> <a href="http://B.EXAMPLE/sport/1">again</a>)"
        R"( <a href="https://c.example/sports">tls</a> <img src="http://d.example/x.png">)"
        "\n</html>";
    server.Route("/page", Response::Ok(page));
    form().Edit2->SetText("news,SPORT");
    Scan("/page");

    EXPECT_EQ(messages, Items{"Finished"});
    EXPECT_EQ(ListItems(), (Items{
                               "http://127.0.0.1:" + std::to_string(server.Port()) +
                                   "/page/news/today",  // prefixed with the field's text as it is
                               "http://a.example/news",
                               "http://b.example/Sport/1",  // the first spelling stays
                               "https://c.example/sports",
                           }));
    EXPECT_EQ(form().ProgressBar1->Max(), static_cast<int>(page.size()));
    EXPECT_EQ(form().ProgressBar1->Position(), form().ProgressBar1->Max());

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/page");
    EXPECT_EQ(requests[0].Header("Accept"), "text/html, */*");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(requests[0].HeaderCount("Content-Length"), 0);
}

TEST_F(ScanCommandTest, EmptyKeywordsKeepEveryLinkAndAnEmptyPageClearsTheList) {
    server.Route("/page", Response::Ok(R"(x <a href="">empty</a> <a href="rel">r</a> end of it)"));
    server.Route("/empty", Response::Ok(""));
    Scan("/page");
    const std::string prefix = server.Url("/page");
    EXPECT_EQ(ListItems(), (Items{prefix, prefix + "rel"}));

    ShowEarlierResults();
    messages.clear();
    Scan("/empty");
    EXPECT_EQ(messages, Items{"Finished"});
    EXPECT_EQ(ListItems(), Items{});
    EXPECT_EQ(form().ProgressBar1->Max(), 0);
    EXPECT_EQ(form().ProgressBar1->Position(), 0);
}

// An answer with no body: maximum and position 0, drawn as an empty bar that stands still (Qt
// would draw an empty range as an endless busy animation).
TEST_F(ScanCommandTest, EmptyPageLeavesAnEmptyStillBar) {
    server.Route("/empty", Response::Ok(""));
    form().ProgressBar1->SetPosition(60);
    Scan("/empty");
    ASSERT_EQ(messages, Items{"Finished"});
    EXPECT_EQ(form().ProgressBar1->Max(), 0);
    EXPECT_EQ(form().ProgressBar1->Position(), 0);
    QWidget* bar = form().ProgressBar1->Widget();
    const QImage shown = bar->grab().toImage();
    form().ProgressBar1->SetMax(100);  // position 0 of 100: an empty bar
    ASSERT_EQ(form().ProgressBar1->Position(), 0);
    EXPECT_TRUE(bar->grab().toImage() == shown);
}

TEST_F(ScanCommandTest, SecondScanReplacesTheList) {
    server.Route("/first",
                 Response::Ok(R"(http://x.example/a" http://x.example/b" and more text)"));
    server.Route("/second",
                 Response::Ok(R"(http://x.example/B" http://x.example/c" and more text)"));
    Scan("/first");
    EXPECT_EQ(ListItems(), (Items{"http://x.example/a", "http://x.example/b"}));
    Scan("/second");
    EXPECT_EQ(ListItems(), (Items{"http://x.example/B", "http://x.example/c"}));
    EXPECT_EQ(messages, (Items{"Finished", "Finished"}));
}

TEST_F(ScanCommandTest, FailedFetchShowsItsOwnMessageAndChangesNothing) {
    // A port nobody listens on: bound, then closed again.
    UniqueFd probe(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    probe.Reset();
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    server.Route("/missing", Response::Status(404, "Not Found", "<a href=\"/x\">gone</a>"));
    server.Route("/moved", Response::Status(302, "Found").Header("Location", "/elsewhere"));
    server.Route(
        "/truncated",
        Response::Raw({loopback::RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"
                                               "<a href=\"http://x.example/a\">"),
                       loopback::RawStep::Close()}));
    for (const std::string& url :
         {server.Url("/missing"), server.Url("/moved"), server.Url("/truncated"), refused}) {
        SCOPED_TRACE(url);
        const std::string expected = FailureOf(url);
        ShowEarlierResults();
        messages.clear();
        form().Edit1->SetText(url);
        form().Button1->Click();
        EXPECT_EQ(messages, Items{expected});
        EXPECT_NE(expected, "(no failure)");
        ExpectEarlierResultsKept();
    }
}

// Nothing is trimmed from the address and nothing added to it.
TEST_F(ScanCommandTest, AddressIsFetchedExactlyAsTyped) {
    server.Route("/page%20", Response::Ok(R"(<a href="x">x</a> and more text)"));
    const std::string trailing = server.Url("/page") + " ";
    form().Edit1->SetText(trailing);
    form().Button1->Click();
    EXPECT_EQ(messages, Items{"Finished"});
    EXPECT_EQ(server.Requests().at(0).target, "/page%20");
    EXPECT_EQ(ListItems(), Items{trailing + "x"});

    // Appended rather than " " + ...: GCC 12 reports a false -Wrestrict on that form.
    const std::string leading = std::string(" ").append(server.Url("/page"));
    const std::string expected = FailureOf(leading);
    ShowEarlierResults();
    messages.clear();
    form().Edit1->SetText(leading);
    form().Button1->Click();
    EXPECT_EQ(messages, Items{expected});
    ExpectEarlierResultsKept();
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Changes made to the fields while the page is on its way apply to the whole scan; the address
// fetched is the one the field held when the command started.
TEST_F(ScanCommandTest, FieldsAreReadWhenTheScanRunsNotWhenItStarts) {
    server.Route("/page",
                 Response::Ok(R"(<a href="/keep/1">k</a> <a href="/drop/2">d</a> and more)"));
    form().Edit2->SetText("drop");
    form().IdHTTP1->OnWork = [this](TObject*, TWorkMode, std::int64_t) {
        form().Edit1->SetText("http://changed.example");
        form().Edit2->SetText("keep");
    };
    Scan("/page");
    EXPECT_EQ(server.Requests().at(0).target, "/page");
    EXPECT_EQ(ListItems(), Items{"http://changed.example/keep/1"});
}

// The bar moves to each link start during the scan and ends full; a new maximum below the old
// position brings the position down first.
TEST_F(ScanCommandTest, ProgressBarFollowsTheScanAndEndsFull) {
    auto* bar = qobject_cast<QProgressBar*>(form().ProgressBar1->Widget());
    ASSERT_NE(bar, nullptr);
    const std::string page = R"(0123 http://a" <a href="b">b</a> 0123456789)";
    server.Route("/page", Response::Ok(page));
    form().ProgressBar1->SetMax(1000);
    form().ProgressBar1->SetPosition(900);
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { shown.push_back(value); });
    Scan("/page");
    const int length = static_cast<int>(page.size());
    // "http://" ends at position 12, ' href="' at 24 (1-based).
    EXPECT_EQ(shown, (std::vector<int>{length, 12, 24, length}));
    EXPECT_EQ(form().ProgressBar1->Max(), length);

    // A page no longer than the last one: the bar stays full until the scanner sets it.
    shown.clear();
    Scan("/page");
    EXPECT_EQ(shown, (std::vector<int>{12, 24, length}));
}

// On a large page the bar takes the first link start and then moves in steps of a 4096th of its
// range at most, never further than a step and a link apart, and ends full.
TEST_F(ScanCommandTest, ProgressOnALargePageMovesInFineStepsAndEndsFull) {
    auto* bar = qobject_cast<QProgressBar*>(form().ProgressBar1->Widget());
    ASSERT_NE(bar, nullptr);
    std::string page;
    for (int i = 0; i < 100000; ++i) {
        page += "<a href=\"/x\">x</a>";  // 18 bytes, a link start at 9 + 18 i
    }
    page += "</body></html>";
    server.Route("/page", Response::Ok(page));
    form().ProgressBar1->SetMax(10);
    form().ProgressBar1->SetPosition(0);
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { shown.push_back(value); });
    Scan("/page");
    const int length = static_cast<int>(page.size());
    const int step = length / 4096;
    ASSERT_GE(shown.size(), 4000u);
    EXPECT_LE(shown.size(), 4200u);
    EXPECT_EQ(shown.front(), 9);
    EXPECT_EQ(shown.back(), length);
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
        EXPECT_GE(shown[i] - shown[i - 1], step);
        EXPECT_LE(shown[i] - shown[i - 1], step + 18);
        EXPECT_EQ((shown[i] - 9) % 18, 0) << "not a link start: " << shown[i];
    }
}

TEST_F(ScanCommandTest, PageBytesBeyondAsciiKeepTheirCodePageMeaning) {
    // Windows-1252 bytes: one character each, kept byte for byte in the list's entries.
    const std::string page = "<a href=\"http://x.example/caf\xe9\">\x80</a> and some more text";
    server.Route("/page", Response::Ok(page, "text/html; charset=windows-1252"));
    Scan("/page");
    EXPECT_EQ(ListItems(), Items{"http://x.example/caf\xe9"});
    EXPECT_EQ(form().ProgressBar1->Max(), static_cast<int>(page.size()));
}

}  // namespace
}  // namespace vendrisk
