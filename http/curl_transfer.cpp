#include "http/curl_transfer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "http/control_character.h"
#include "http/curl_failure.h"
#include "http/curl_option.h"

namespace vendrisk {

namespace {

// How libcurl refuses a head line above its limit: as too large since 8.6, before that as if
// memory had run out (a head of a few lines cannot really exhaust it).
bool RefusedHeadLine(CURLcode code) {
#if LIBCURL_VERSION_NUM >= 0x080600
    if (code == CURLE_TOO_LARGE) {
        return true;
    }
#endif
    return code == CURLE_OUT_OF_MEMORY;
}

// libcurl's own limit on one line of an answer's head.
constexpr int kMaxHeaderLine = CURL_MAX_HTTP_HEADER;

[[noreturn]] void RaiseMultiFailure(CURLMcode code) {
    if (code == CURLM_OUT_OF_MEMORY) {
        throw std::bad_alloc();
    }
    throw EIdException(std::string("The transfer failed: ") + curl_multi_strerror(code));
}

// Keeps the easy handle in the multi handle for one request.
class MultiMembership {
public:
    MultiMembership(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        if (const CURLMcode code = curl_multi_add_handle(multi_, easy_); code != CURLM_OK) {
            RaiseMultiFailure(code);
        }
    }
    // Removing a handle whose transfer is unfinished ends it and closes its connection.
    ~MultiMembership() { curl_multi_remove_handle(multi_, easy_); }
    MultiMembership(const MultiMembership&) = delete;
    MultiMembership& operator=(const MultiMembership&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

}  // namespace

CurlTransfer::CurlTransfer(CURL* easy, CURLM* multi, TStream& sink, TransferSettings settings)
    : easy_(easy), multi_(multi), sink_(sink), settings_(std::move(settings)), reader_(*this) {}

bool CurlTransfer::AbortRequested() const {
    return settings_.abortRequested != nullptr && settings_.abortRequested->load();
}

void CurlTransfer::Perform() {
    SetOption(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    SetOption(easy_, CURLOPT_HEADERDATA, this);
    SetOption(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    SetOption(easy_, CURLOPT_WRITEDATA, this);
    SetOption(easy_, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected);
    SetOption(easy_, CURLOPT_PREREQDATA, this);

    NoteActivity();
    const CURLcode code = Drive();

    if (failure_) {
        std::rethrow_exception(failure_);
    }
    if (stop_ == Stop::Aborted) {
        throw EIdException("The transfer was aborted");
    }
    // However the transfer ended, the handler learns its last count.
    ReportPendingWork();
    if (stop_ == Stop::Stalled) {
        const auto ms = settings_.readTimeout.count();
        throw EIdException(
            "Read timed out: " + settings_.hostPort + " sent nothing for " +
            (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
    }
    if (code == CURLE_PARTIAL_FILE) {
        reader_.Finish();  // says how much of the content was missing
    }
    if (RefusedHeadLine(code) && !reader_.HeadDone()) {
        throw EIdException("The server sent a header line longer than " +
                           std::to_string(kMaxHeaderLine) + " bytes");
    }
    if (code != CURLE_OK) {
        long osError = 0;
        curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError);
        RaiseCurlFailure(code, {settings_.hostPort, connected_, osError, settings_.errorBuffer});
    }
    reader_.Finish();
}

CURLcode CurlTransfer::Drive() {
    const MultiMembership membership(multi_, easy_);
    lastPump_ = Clock::now();
    for (;;) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(multi_, &running); code != CURLM_OK) {
            RaiseMultiFailure(code);
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                    return message->data.result;
                }
            }
            return CURLE_OK;
        }
        if (failure_ || stop_ != Stop::None) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        // Sleep until the server sends something, libcurl has a timer due, or the next wait
        // handler call is due.
        const auto sincePump = Clock::now() - lastPump_;
        const auto untilPump =
            std::max(Clock::duration::zero(), settings_.waitInterval - sincePump);
        const int waitMs =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(untilPump).count());
        if (const CURLMcode code = curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
            code != CURLM_OK) {
            RaiseMultiFailure(code);
        }
        Waited();
        if (failure_) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (AbortRequested()) {
            stop_ = Stop::Aborted;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (Stalled()) {
            stop_ = Stop::Stalled;
            return CURLE_ABORTED_BY_CALLBACK;
        }
    }
}

void CurlTransfer::Waited() {
    const auto start = Clock::now();
    if (start - lastPump_ < settings_.waitInterval) {
        return;
    }
    lastPump_ = start;  // also with nobody to call: the next poll then sleeps a whole interval
    try {
        if (pendingCount_ > reportedCount_) {
            RaiseWork(pendingCount_);  // bytes that came since the last event, then silence
        } else if (settings_.onWaiting) {
            settings_.onWaiting();
        } else {
            return;
        }
    } catch (...) {
        failure_ = std::current_exception();
    }
    NoteHandlerTime(start);
    lastPump_ = Clock::now();
}

bool CurlTransfer::Stalled() const {
    // Before the connection stands, libcurl's connect timeout is in charge.
    const auto limit = settings_.readTimeout;
    return connected_ && limit.count() > 0 && Clock::now() - lastActivity_ > limit;
}

void CurlTransfer::NoteHandlerTime(Clock::time_point start) {
    lastActivity_ += Clock::now() - start;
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
                target.begin(), target.end(),
                [](char c) { return IsControlByte(static_cast<unsigned char>(c)); }, '?');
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
    ReportPendingWork();
    transferSize_ = size;
    reportedCount_ = 0;
    pendingCount_ = 0;
    if (settings_.onWorkBegin) {
        settings_.onWorkBegin(settings_.sender, TWorkMode::wmRead, size);
    }
}

void CurlTransfer::Content(const char* data, std::size_t size, std::int64_t count) {
    sink_.Write(data, size);
    pendingCount_ = count;
    // Each event repaints the window: a human rate is enough, but the end of every transfer is
    // always told.
    const bool ends = count == transferSize_;
    if (ends || Clock::now() - lastWork_ >= settings_.workInterval) {
        RaiseWork(count);
    }
}

void CurlTransfer::ReportPendingWork() {
    if (pendingCount_ > reportedCount_) {
        RaiseWork(pendingCount_);
    }
}

void CurlTransfer::RaiseWork(std::int64_t count) {
    reportedCount_ = count;
    lastWork_ = lastPump_ = Clock::now();
    if (settings_.onWork) {
        settings_.onWork(settings_.sender, TWorkMode::wmRead, count);
    }
}

}  // namespace vendrisk
