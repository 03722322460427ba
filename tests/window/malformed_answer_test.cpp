// An answer with a header line beyond the HTTP library's limit: the scan's message box says so in
// words, as for the other malformed answers.
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"
#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;
using Items = std::vector<std::string>;

TEST_F(MainWindowTest, HeaderLineTooLongIsSaidInWords) {
    LoopbackServer server;
    server.Route("/page", Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nSet-Cookie: " +
                                                       std::string(200 * 1024, 'c') +
                                                       "\r\nContent-Length: 2\r\n\r\nok"),
                                         RawStep::Close()}));
    form().Edit1->SetText(server.Url("/page"));
    form().ListBox1->AssignItems({"http://earlier/1"});
    form().Button1->Click();
    EXPECT_EQ(messages, Items{"The server sent a header line longer than 102400 bytes"});
    EXPECT_EQ(ListItems(), Items{"http://earlier/1"});
}

}  // namespace
}  // namespace vendrisk
