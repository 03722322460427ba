#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>

#include "classes/stream.h"
#include "http/id_http.h"
#include "http/response_reader.h"

namespace vendrisk {

struct TransferSettings {
    TObject* sender = nullptr;
    TWorkBeginEvent onWorkBegin;
    TWorkEvent onWork;
    // Called while the request waits (to connect, for the head, for more bytes) and no work
    // event has been raised for `waitInterval`.
    std::function<void()> onWaiting;
    std::chrono::milliseconds waitInterval{25};
    // Work events within a transfer come at most once per this interval, except the last one.
    std::chrono::milliseconds workInterval{25};
    std::span<const std::int16_t> acceptedStatuses;  // answered without failure
    bool followRedirects = false;
    std::chrono::milliseconds readTimeout{0};  // 0: none
    const std::atomic<bool>* abortRequested = nullptr;
    std::string hostPort;          // for messages
    const char* errorBuffer = "";  // libcurl's CURLOPT_ERRORBUFFER of the handle
};

// One request on a prepared libcurl handle, driven through a multi handle so that the wait for
// the server can be interrupted at a steady interval: feeds what arrives to a ResponseReader,
// writes the content into the sink, raises the work events, and turns every way the request can
// go wrong into a failure. Failures inside callbacks (ours or the event handlers') stop libcurl
// and are raised again once it has returned.
class CurlTransfer final : public ResponseReader::Receiver {
public:
    CurlTransfer(CURL* easy, CURLM* multi, TStream& sink, TransferSettings settings);

    // Runs the request; returns only when the whole answer has arrived and was accepted.
    void Perform();

private:
    using Clock = std::chrono::steady_clock;
    enum class Stop { None, Aborted, Stalled };

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnConnected(void* self, char* remoteIp, char* localIp, int remotePort,
                           int localPort);

    bool Head(const ResponseHead& head) override;
    void BeginTransfer(std::int64_t size) override;
    void Content(const char* data, std::size_t size, std::int64_t count) override;

    // Runs libcurl until the answer is complete or the request is stopped; libcurl's result.
    CURLcode Drive();
    // Lets the caller's wait handler run when nothing else has for a while.
    void Waited();
    bool Stalled() const;
    // Raises the work event for the count not yet reported, if any.
    void ReportPendingWork();
    void RaiseWork(std::int64_t count);
    // Shifts the stall clock by the time a handler of ours kept the thread.
    void NoteHandlerTime(Clock::time_point start);
    void NoteActivity() { lastActivity_ = Clock::now(); }
    bool AbortRequested() const;

    CURL* easy_;
    CURLM* multi_;
    TStream& sink_;
    TransferSettings settings_;
    ResponseReader reader_;
    std::exception_ptr failure_;
    Stop stop_ = Stop::None;
    bool connected_ = false;
    Clock::time_point lastActivity_;
    Clock::time_point lastWork_{};  // the last work event
    Clock::time_point lastPump_;    // the last work event or wait handler call
    std::int64_t transferSize_ = 0;
    std::int64_t reportedCount_ = 0;
    std::int64_t pendingCount_ = 0;
};

}  // namespace vendrisk
