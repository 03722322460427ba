#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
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
    std::span<const std::int16_t> acceptedStatuses;  // answered without failure
    bool followRedirects = false;
    std::chrono::milliseconds readTimeout{0};  // 0: none
    const std::atomic<bool>* abortRequested = nullptr;
    std::string hostPort;          // for messages
    const char* errorBuffer = "";  // libcurl's CURLOPT_ERRORBUFFER of the handle
};

// One request on a prepared libcurl handle: feeds what arrives to a ResponseReader, writes the
// content into the sink, raises the work events, and turns every way the request can go wrong
// into a failure. Failures inside callbacks (ours or the event handlers') stop libcurl and are
// raised again once it has returned.
class CurlTransfer final : public ResponseReader::Receiver {
public:
    CurlTransfer(CURL* easy, TStream& sink, TransferSettings settings);

    // Runs the request; returns only when the whole answer has arrived and was accepted.
    void Perform();

private:
    enum class Stop { None, Aborted, Stalled };

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                          curl_off_t upNow);
    static int OnConnected(void* self, char* remoteIp, char* localIp, int remotePort,
                           int localPort);

    bool Head(const ResponseHead& head) override;
    void BeginTransfer(std::int64_t size) override;
    void Content(const char* data, std::size_t size, std::int64_t count) override;

    void NoteActivity() { lastActivity_ = std::chrono::steady_clock::now(); }
    bool AbortRequested() const;

    CURL* easy_;
    TStream& sink_;
    TransferSettings settings_;
    ResponseReader reader_;
    std::exception_ptr failure_;
    Stop stop_ = Stop::None;
    bool connected_ = false;
    std::chrono::steady_clock::time_point lastActivity_;
    curl_off_t lastDown_ = 0;
};

}  // namespace vendrisk
