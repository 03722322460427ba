// A server that goes silent (no connection, no head, no more bytes) leaves the window alive: its
// timers run, a second command is refused, and closing it ends the transfer with no message.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gui/dialogs.h"
#include "tests/commands/temp_dir.h"
#include "tests/support/loopback_server.h"
#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;
using Items = std::vector<std::string>;

// A listening socket on 127.0.0.1 that never accepts, its queue filled by connections of its
// own: a further connect gets no answer to its SYN and stays pending until it gives up.
class FullBacklogListener {
public:
    FullBacklogListener() {
        listener_ = Socket();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listening socket";
            return;
        }
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int filler = Socket();
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
    }
    ~FullBacklogListener() {
        for (int fd : fillers_) {
            ::close(fd);
        }
        ::close(listener_);
    }
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/page"; }

private:
    static int Socket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

    int listener_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
};

struct SilenceCase {
    const char* name;
    std::vector<RawStep> answer;  // empty: the connection itself is never made
};

void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<SilenceCase>& SilenceCases() {
    static const std::vector<SilenceCase> cases{
        {"connect_never_completes", {}},
        {"no_head", {RawStep::Stall()}},
        {"head_and_three_bytes",
         {RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nabc"), RawStep::Stall()}},
    };
    return cases;
}

class SilentServerTest : public MainWindowTest, public ::testing::WithParamInterface<SilenceCase> {
protected:
    // The address of the case's silent server.
    std::string Address() {
        if (GetParam().answer.empty()) {
            return listener.Url();
        }
        server.Route("/page", Response::Raw(GetParam().answer));
        return server.Url("/page");
    }

    LoopbackServer server;
    FullBacklogListener listener;
};

// Timers stand for everything the window must go on doing: they fire only while messages are
// processed, so they fire during the fetch only if the wait itself processes them.
TEST_P(SilentServerTest, WindowStaysAliveAndCloseEndsTheFetch) {
    form().Edit1->SetText(Address());
    form().ListBox1->AssignItems({"http://earlier/1"});
    // Long enough never to end a fetch that is working: here only the close may end it.
    form().IdHTTP1->ConnectTimeout = 20s;
    form().IdHTTP1->ReadTimeout = 20s;

    Items steps;
    const QObject context;  // cancels the timers that have not fired when the test ends
    QTimer::singleShot(50, &context, [&] {
        steps.push_back(form().IdHTTP1->Busy() ? "second scan during the fetch" : "after");
        form().Button1->Click();
    });
    QTimer::singleShot(150, &context, [&] {
        steps.push_back(form().IdHTTP1->Busy() ? "close during the fetch" : "after");
        form().Close();
    });
    form().Button1->Click();

    EXPECT_EQ(steps, (Items{"second scan during the fetch", "close during the fetch"}));
    EXPECT_EQ(messages, Items{"A transfer is already in progress."});
    EXPECT_FALSE(form().Visible());
    EXPECT_FALSE(form().IdHTTP1->Busy());
    EXPECT_EQ(ListItems(), Items{"http://earlier/1"});
}

// The same for a download: the silent entry is dropped with no file and no message, and the walk
// ends with the closed window.
TEST_P(SilentServerTest, DownloadStaysAliveAndCloseEndsIt) {
    testing::TempDir folder;
    SetDirectoryDialogHook([&folder](const std::string&, const std::string&) {
        return std::optional<std::string>(folder.Path().string());
    });
    SetList({Address(), server.Url("/after")}, {0, 1});
    form().IdHTTP1->ConnectTimeout = 20s;
    form().IdHTTP1->ReadTimeout = 20s;

    Items steps;
    const QObject context;
    QTimer::singleShot(50, &context, [&] {
        steps.push_back(form().IdHTTP1->Busy() ? "scan during the download" : "after");
        form().Button1->Click();
    });
    QTimer::singleShot(150, &context, [&] {
        steps.push_back(form().IdHTTP1->Busy() ? "close during the download" : "after");
        form().Close();
    });
    form().MenuItem1->Click();
    SetDirectoryDialogHook(nullptr);

    EXPECT_EQ(steps, (Items{"scan during the download", "close during the download"}));
    EXPECT_EQ(messages, Items{"A transfer is already in progress."});
    EXPECT_FALSE(form().Panel1->Visible());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    for (const auto& request : server.Requests()) {
        EXPECT_NE(request.target, "/after") << "the walk went on after the close";
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, SilentServerTest, ::testing::ValuesIn(SilenceCases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vendrisk
