/*
 * Tests the loopback server through plain blocking client sockets. Send connects and writes a
 * request, Exchange reads until the server closes the connection, and Get builds a GET head that
 * asks for Connection: close by default so each exchange ends. The tests check the exact bytes of
 * each framing, keep-alive with pipelined requests and what is recorded, streamed pattern bodies,
 * raw scripts including a reset, and stopping the server while a connection stalls.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace vendrisk::loopback {
namespace {

using namespace std::chrono_literals;

// Opens a connection to the server and sends `request` on it.
int Send(const LoopbackServer& server, const std::string& request) {
    // Closes the socket and throws if connect fails; otherwise the caller owns the returned fd.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.Port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("connect failed");
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

// Sends `request` on a new connection and returns all bytes until the server closes it.
// Throws when the server resets the connection.
std::string Exchange(const LoopbackServer& server, const std::string& request) {
    int fd = Send(server, request);
    std::string answer;
    char buffer[65536];
    ssize_t n;
    // A reset from the server makes recv return a negative value, which ends the loop and becomes
    // the exception below; an orderly close returns 0.
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (n < 0) {
        throw std::runtime_error("connection reset");
    }
    return answer;
}

// The default extra header makes the server close after answering, so Exchange returns. Passing ""
// keeps the connection open, and then only a close-delimited answer ends the exchange.
std::string Get(const std::string& path, const std::string& extra = "Connection: close\r\n") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

TEST(LoopbackServer, AnswersRoutesWithEachFraming) {
    LoopbackServer server;
    server.Route("/length", Response::Ok("hello", "text/plain"));
    server.Route("/chunked", Response::Ok("abcdefghij", "text/plain").Chunked(4));
    server.Route("/close", Response::Ok("until close", "text/plain").CloseDelimited());
    server.Route("/empty", Response::Status(204, "No Content"));

    // Header order: route headers first, then the added Connection: close, then the framing
    // header.
    EXPECT_EQ(Exchange(server, Get("/length")),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
              "Content-Length: 5\r\n\r\nhello");
    // ?x=1 has no exact route, so the lookup falls back to the path without its query; 10 bytes in
    // chunks of 4 give 4, 4 and 2.
    EXPECT_EQ(Exchange(server, Get("/chunked?x=1")),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
              "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n4\r\nefgh\r\n2\r\nij\r\n0\r\n\r\n");
    // The request sends no Connection header, yet the server closes because the answer is
    // close-delimited, and it adds no Connection header.
    EXPECT_EQ(Exchange(server, Get("/close", "")),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil close");
    // Status adds no Content-Type, and an empty body still gets Content-Length: 0.
    EXPECT_EQ(Exchange(server, Get("/empty")),
              "HTTP/1.1 204 No Content\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(Exchange(server, Get("/missing")),
              "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 8\r\n\r\nno route");
}

TEST(LoopbackServer, KeepsTheConnectionAndRecordsEachRequest) {
    LoopbackServer server;
    server.Route("/a", Response::Ok("A"));
    // Both requests go out in one send on one connection. The second one uses a lowercase header
    // name with a mixed-case value, which tests case-insensitive matching, and it has no route, so
    // it gets the 404.
    std::string answer =
        Exchange(server, Get("/a", "Cookie: x=1\r\n") + Get("/b", "connection: Close\r\n"));
    EXPECT_NE(answer.find("\r\n\r\nA"), std::string::npos);
    EXPECT_NE(answer.find("404 Not Found"), std::string::npos);
    Exchange(server, Get("/a"));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The pipelined pair arrives on the first connection and the later GET on the second.
    EXPECT_EQ(server.ConnectionCount(), 2);
    EXPECT_EQ(requests[0].connection, 1);
    EXPECT_EQ(requests[1].connection, 1);
    EXPECT_EQ(requests[2].connection, 2);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/a");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    EXPECT_EQ(requests[0].head, Get("/a", "Cookie: x=1\r\n"));
    // The lookup name differs in case from the header that was sent.
    EXPECT_EQ(requests[0].Header("cookie"), "x=1");
    EXPECT_EQ(requests[0].HeaderCount("Cookie"), 1);
    EXPECT_EQ(requests[1].Header("Cookie"), std::nullopt);
    EXPECT_EQ(requests[1].HeaderCount("Cookie"), 0);
}

TEST(LoopbackServer, GeneratesLargeBodiesFromThePattern) {
    LoopbackServer server;
    // 3 MiB plus 7 spans more than three pattern blocks and ends partway through a period, so
    // SendBody must wrap the block several times.
    const std::int64_t size = 3 * 1024 * 1024 + 7;
    server.Route("/big", Response::Generated(size));
    server.Route("/bigchunks", Response::Generated(1000, Framing::Chunked));

    std::string answer = Exchange(server, Get("/big"));
    std::size_t bodyStart = answer.find("\r\n\r\n") + 4;
    ASSERT_EQ(static_cast<std::int64_t>(answer.size() - bodyStart), size);
    for (std::int64_t i = 0; i < size; ++i) {
        ASSERT_EQ(answer[bodyStart + static_cast<std::size_t>(i)], PatternByte(i)) << i;
    }
    // 1000 is 3e8 in hex; with chunkSize 0 the whole generated body follows the head as one chunk.
    EXPECT_NE(Exchange(server, Get("/bigchunks")).find("\r\n\r\n3e8\r\n"), std::string::npos);
}

TEST(LoopbackServer, PlaysRawScripts) {
    LoopbackServer server;
    // The script sends an incomplete head with no blank line and a Content-Length that is never
    // met; after Close the server shuts the socket, so Exchange returns exactly what was sent.
    server.Route("/raw", Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\n"), RawStep::Pause(20ms),
                                        RawStep::Send("Content-Length: 9"), RawStep::Close()}));
    server.Route("/reset", Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\n"),
                                          RawStep::Pause(50ms), RawStep::Reset()}));

    EXPECT_EQ(Exchange(server, Get("/raw")), "HTTP/1.1 200 OK\r\nContent-Length: 9");
    // Reset closes with a zero linger, so the client's recv fails and Exchange throws.
    EXPECT_THROW(Exchange(server, Get("/reset")), std::runtime_error);
}

TEST(LoopbackServer, StopsWhileAnAnswerStalls) {
    auto server = std::make_unique<LoopbackServer>();
    server->Route("/stall", Response::Raw({RawStep::Stall()}));
    int fd = Send(*server, Get("/stall"));
    // The worker records the request before it starts the stall, so once it appears the worker is
    // stalled or about to be.
    while (server->Requests().empty()) {
        std::this_thread::sleep_for(1ms);
    }
    server.reset();  // must not hang on the stalled connection
    char byte;
    // The stop ends the stall, and Serve then shuts down and closes the socket, so the client
    // reads end of stream (0) instead of hanging.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
}

}  // namespace
}  // namespace vendrisk::loopback
