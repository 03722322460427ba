// A second command while a transfer runs, and closing the window during a transfer.
#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "classes/exception.h"
#include "tests/support/loopback_server.h"
#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using loopback::LoopbackServer;
using loopback::Response;
using Items = std::vector<std::string>;

class TransferGuardTest : public MainWindowTest {
protected:
    LoopbackServer server;
};

// "Go!" pressed again while the page is on its way (the work events let input through) is
// refused with one message, and the running scan goes on to its end.
TEST_F(TransferGuardTest, SecondScanDuringTheFetchIsRefused) {
    server.Route("/page", Response::Ok(R"(<a href="http://x.example/a">a</a> and more text)"));
    form().Edit1->SetText(server.Url("/page"));
    form().ListBox1->AssignItems({"http://earlier/1"});
    form().ProgressBar1->SetMax(50);
    form().ProgressBar1->SetPosition(20);

    int clicksDuringFetch = 0;
    Items listDuringRefusal;
    int positionDuringRefusal = -1;
    form().IdHTTP1->OnWork = [&](TObject*, TWorkMode, std::int64_t) {
        if (clicksDuringFetch++ == 0) {
            EXPECT_TRUE(form().IdHTTP1->Busy());
            form().Button1->Click();
            listDuringRefusal = ListItems();
            positionDuringRefusal = form().ProgressBar1->Position();
        }
    };
    form().Button1->Click();

    EXPECT_EQ(messages, (Items{"A transfer is already in progress.", "Finished"}));
    EXPECT_EQ(listDuringRefusal, Items{"http://earlier/1"});
    EXPECT_EQ(positionDuringRefusal, 20);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ListItems(), Items{"http://x.example/a"});
    EXPECT_FALSE(form().IdHTTP1->Busy());
}

// Closing the window while the page is on its way (the close arrives with the messages that the
// progress handler lets in) ends the transfer at once; the closed window shows no message.
TEST_F(TransferGuardTest, ClosingTheWindowEndsTheTransfer) {
    server.Route(
        "/slow",
        Response::Raw({loopback::RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" +
                                               std::string(1000, 'x')),
                       loopback::RawStep::Stall()}));
    form().Edit1->SetText(server.Url("/slow"));
    // Only the close may end this transfer: a client that missed it would wait here for good.
    form().IdHTTP1->ReadTimeout = std::chrono::hours(1);
    form().ListBox1->AssignItems({"http://earlier/1"});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { form().Close(); }, Qt::QueuedConnection);
    form().Button1->Click();

    EXPECT_FALSE(form().Visible());
    EXPECT_FALSE(form().IdHTTP1->Busy());
    EXPECT_EQ(messages, Items{});
    EXPECT_EQ(ListItems(), Items{"http://earlier/1"});
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Stands in for a connection whose close fails after the page has arrived.
class FailingDisconnectHTTP : public TIdHTTP {
public:
    using TIdHTTP::TIdHTTP;
    std::function<void()> failure;
    void Disconnect() override { failure(); }
};

TEST_F(TransferGuardTest, FailedDisconnectDropsThePageWithItsOwnMessage) {
    server.Route("/page", Response::Ok(R"(<a href="http://x.example/a">a</a> and more text)"));
    auto* http = new FailingDisconnectHTTP(&form());
    form().IdHTTP1 = http;
    const std::vector<std::function<void()>> failures = {
        [] { throw EIdException("Socket Error # 10054"); },
        [] { throw std::runtime_error("not one of ours"); }, [] { throw 42; },  // whatever its type
    };
    for (const auto& failure : failures) {
        http->failure = failure;
        form().ListBox1->AssignItems({"http://earlier/1"});
        form().ProgressBar1->SetMax(50);
        form().ProgressBar1->SetPosition(20);
        messages.clear();
        form().Edit1->SetText(server.Url("/page"));
        form().Button1->Click();
        EXPECT_EQ(messages, Items{"Error disconnecting from server"});
        EXPECT_EQ(ListItems(), Items{"http://earlier/1"});
        EXPECT_EQ(form().ProgressBar1->Max(), 50);
        EXPECT_EQ(form().ProgressBar1->Position(), 20);
    }
    EXPECT_EQ(server.Requests().size(), 3u);
}

}  // namespace
}  // namespace vendrisk
