#include "http/curl_transfer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "http/curl_failure.h"

namespace vendrisk {

CurlTransfer::CurlTransfer(CURL* easy, TStream& sink, TransferSettings settings)
    : easy_(easy), sink_(sink), settings_(std::move(settings)), reader_(*this) {}

bool CurlTransfer::AbortRequested() const {
    return settings_.abortRequested != nullptr && settings_.abortRequested->load();
}

void CurlTransfer::Perform() {
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);

    NoteActivity();
    const CURLcode code = curl_easy_perform(easy_);

    if (failure_) {
        std::rethrow_exception(failure_);
    }
    if (stop_ == Stop::Aborted) {
        throw EIdException("The transfer was aborted");
    }
    if (stop_ == Stop::Stalled) {
        const auto ms = settings_.readTimeout.count();
        throw EIdException(
            "Read timed out: " + settings_.hostPort + " sent nothing for " +
            (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
    }
    if (code == CURLE_PARTIAL_FILE) {
        reader_.Finish();  // says how much of the content was missing
    }
    if (code != CURLE_OK) {
        long osError = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError);
        RaiseCurlFailure(code, {settings_.hostPort, connected_, osError, settings_.errorBuffer});
    }
    reader_.Finish();
}

std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t length = size * count;
    try {
        transfer->reader_.HeaderLine(std::string_view(data, length));
        transfer->NoteActivity();  // after the event handlers: their time is not the server's
    } catch (...) {
        transfer->failure_ = std::current_exception();
        return 0;
    }
    return length;
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t length = size * count;
    try {
        transfer->reader_.Body(std::string_view(data, length));
        transfer->NoteActivity();  // after the event handlers: their time is not the server's
    } catch (...) {
        transfer->failure_ = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    // A work event handler may have asked to stop.
    if (transfer->AbortRequested()) {
        transfer->stop_ = Stop::Aborted;
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

int CurlTransfer::OnProgress(void* self, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (transfer->AbortRequested()) {
        transfer->stop_ = Stop::Aborted;
        return 1;
    }
    if (downNow != transfer->lastDown_) {
        transfer->lastDown_ = downNow;
        transfer->NoteActivity();
    }
    // Before the connection stands, libcurl's connect timeout is in charge.
    const auto limit = transfer->settings_.readTimeout;
    if (transfer->connected_ && limit.count() > 0 &&
        std::chrono::steady_clock::now() - transfer->lastActivity_ > limit) {
        transfer->stop_ = Stop::Stalled;
        return 1;
    }
    return 0;
}

int CurlTransfer::OnConnected(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->connected_ = true;
    transfer->NoteActivity();
    return CURL_PREREQFUNC_OK;
}

bool CurlTransfer::Head(const ResponseHead& head) {
    const bool redirect = head.status >= 300 && head.status < 400 && head.status != 304;
    if (settings_.followRedirects && redirect && head.location) {
        return false;  // libcurl follows it; the next answer is the one we read
    }
    const auto& accepted = settings_.acceptedStatuses;
    if (std::find(accepted.begin(), accepted.end(), head.status) == accepted.end()) {
        if (head.status < 200 || head.status > 299) {
            throw EIdHTTPProtocolException(head.status, head.statusLine);
        }
        if (head.location && !settings_.followRedirects) {
            std::string target = head.location->substr(0, 200);
            std::replace_if(
                target.begin(), target.end(), [](char c) { return c < 0x20 || c == 0x7F; }, '?');
            throw EIdHTTPProtocolException(
                head.status, head.statusLine + " with a redirect to " + target + " (not followed)");
        }
    }
    if (head.contentLength && *head.contentLength > 0) {
        try {
            sink_.Reserve(*head.contentLength);
        } catch (const std::bad_alloc&) {
            // Only a hint: the content may still fit as it grows, or fail then.
        } catch (const std::length_error&) {
        }
    }
    return true;
}

void CurlTransfer::BeginTransfer(std::int64_t size) {
    if (settings_.onWorkBegin) {
        settings_.onWorkBegin(settings_.sender, TWorkMode::wmRead, size);
    }
}

void CurlTransfer::Content(const char* data, std::size_t size, std::int64_t count) {
    sink_.Write(data, size);
    if (settings_.onWork) {
        settings_.onWork(settings_.sender, TWorkMode::wmRead, count);
    }
}

}  // namespace vendrisk
