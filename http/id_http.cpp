#include "http/id_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "classes/text_compare.h"
#include "http/address.h"
#include "http/curl_transfer.h"

namespace vendrisk {

namespace {

// Larger blocks mean fewer work events (each of which lets the window repaint) for big files.
constexpr long kReceiveBlock = 64 * 1024;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw EIdException("The HTTP library could not be started");
        }
    });
}

// Collects the content of a text fetch, sized once from the stated length.
class StringSink final : public TStream {
public:
    void Write(const void* data, std::size_t count) override {
        bytes.append(static_cast<const char*>(data), count);
    }
    void Reserve(std::int64_t count) override {
        if (count > 0 && static_cast<std::uint64_t>(count) <= bytes.max_size() - bytes.size()) {
            bytes.reserve(bytes.size() + static_cast<std::size_t>(count));
        }
    }
    std::string bytes;
};

struct HeaderList {
    curl_slist* list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        list = grown;
    }
};

bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

struct TIdHTTP::Impl {
    Impl() {
        InitCurlOnce();
        share = curl_share_init();
        if (share == nullptr) {
            throw std::bad_alloc();
        }
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Impl() {
        CloseHandle();
        curl_share_cleanup(share);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The handle for the next request, made anew after Disconnect or a change of the cookie
    // setting. Its connection cache keeps the connection of the last request open.
    CURL* Handle(bool cookies) {
        if (easy != nullptr && handleHasCookies != cookies) {
            CloseHandle();
        }
        if (easy == nullptr) {
            easy = curl_easy_init();
            if (easy == nullptr) {
                throw std::bad_alloc();
            }
            handleHasCookies = cookies;
            errorBuffer[0] = '\0';
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_PROXY, "");  // never the environment's proxy
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            // The content arrives byte for byte: the chunk framing is read by ResponseReader
            // (one work transfer per chunk), and nothing is decompressed.
            curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
            curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
            curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBlock);
            if (cookies) {
                curl_easy_setopt(easy, CURLOPT_SHARE, share);
                curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine, memory only
            }
        }
        return easy;
    }

    void CloseHandle() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
    }

    CURLSH* share = nullptr;  // the cookie store, kept for the component's life
    CURL* easy = nullptr;
    bool handleHasCookies = false;
    std::atomic<bool> busy{false};
    std::atomic<bool> abortRequested{false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

TIdHTTP::TIdHTTP(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {}

TIdHTTP::~TIdHTTP() = default;

std::string TIdHTTP::Get(const std::string& AURL) {
    StringSink sink;
    Get(AURL, sink, {});
    return std::move(sink.bytes);
}

void TIdHTTP::Get(const std::string& AURL, TStream& AResponseContent,
                  std::span<const std::int16_t> AIgnoreReplies) {
    // Work event handlers let window messages in, and with them perhaps a second command on
    // this component: it must not touch the handle the running request is using.
    if (impl_->busy) {
        throw EIdException("A transfer is already in progress");
    }
    HttpAddress address = PrepareAddress(AURL);
    if (HasControlCharacter(Request.Accept) || HasControlCharacter(Request.UserAgent)) {
        throw EIdException("The request headers contain a control character");
    }

    impl_->busy = true;
    impl_->abortRequested = false;
    struct BusyGuard {
        Impl& impl;
        ~BusyGuard() {
            if (impl.easy != nullptr) {
                curl_easy_setopt(impl.easy, CURLOPT_HTTPHEADER, nullptr);
            }
            impl.busy = false;
            impl.abortRequested = false;
        }
    } guard{*impl_};

    CURL* easy = impl_->Handle(AllowCookies);
    impl_->errorBuffer[0] = '\0';
    HeaderList headers;
    headers.Add("Accept: " + Request.Accept);  // an empty value removes the header
    curl_easy_setopt(easy, CURLOPT_URL, address.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy, CURLOPT_USERAGENT,
                     Request.UserAgent.empty() ? nullptr : Request.UserAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     ProtocolVersion == TIdHTTPProtocolVersion::pv1_0 ? CURL_HTTP_VERSION_1_0
                                                                      : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(RedirectMaximum));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeout.count()));

    TransferSettings settings;
    settings.sender = this;
    settings.onWorkBegin = OnWorkBegin;
    settings.onWork = OnWork;
    settings.acceptedStatuses = AIgnoreReplies;
    settings.followRedirects = HandleRedirects;
    settings.readTimeout = ReadTimeout;
    settings.abortRequested = &impl_->abortRequested;
    settings.hostPort = address.hostPort;
    settings.errorBuffer = impl_->errorBuffer;
    CurlTransfer(easy, AResponseContent, std::move(settings)).Perform();
}

void TIdHTTP::Disconnect() {
    if (impl_->busy) {
        throw EIdException("A transfer is in progress");
    }
    impl_->CloseHandle();  // the cookie store stays
}

bool TIdHTTP::Busy() const {
    return impl_->busy;
}

void TIdHTTP::Abort() {
    if (impl_->busy) {
        impl_->abortRequested = true;
    }
}

void TIdHTTP::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (SameText(name, "Request.Accept")) {
        Request.Accept = AsString(name, value);
    } else if (SameText(name, "Request.UserAgent")) {
        Request.UserAgent = AsString(name, value);
    } else if (SameText(name, "Request.ContentLength")) {
        Request.ContentLength = AsInteger(name, value);
    } else if (SameText(name, "AllowCookies")) {
        AllowCookies = AsBoolean(name, value);
    } else if (SameText(name, "HandleRedirects")) {
        HandleRedirects = AsBoolean(name, value);
    } else if (SameText(name, "RedirectMaximum")) {
        RedirectMaximum =
            static_cast<int>(std::clamp<std::int64_t>(AsInteger(name, value), 0, 1000));
    } else if (SameText(name, "ProtocolVersion")) {
        const std::string& version = AsIdent(name, value);
        if (SameText(version, "pv1_0")) {
            ProtocolVersion = TIdHTTPProtocolVersion::pv1_0;
        } else if (SameText(version, "pv1_1")) {
            ProtocolVersion = TIdHTTPProtocolVersion::pv1_1;
        } else {
            throw EReadError("Invalid value " + version + " for property ProtocolVersion");
        }
    } else if (SameText(name, "HTTPOptions")) {
        std::set<TIdHTTPOption> options;
        for (const std::string& member : AsSet(name, value)) {
            if (SameText(member, "hoInProcessAuth")) {
                options.insert(TIdHTTPOption::hoInProcessAuth);
            } else if (SameText(member, "hoKeepOrigProtocol")) {
                options.insert(TIdHTTPOption::hoKeepOrigProtocol);
            } else if (SameText(member, "hoForceEncodeParams")) {
                options.insert(TIdHTTPOption::hoForceEncodeParams);
            } else {
                throw EReadError("Invalid value " + member + " for property HTTPOptions");
            }
        }
        HTTPOptions = std::move(options);
    } else {
        TComponent::SetProperty(name, value);
    }
}

void TIdHTTP::SetEvent(std::string_view name, const std::any& handler) {
    if (SameText(name, "OnWorkBegin")) {
        OnWorkBegin = AsEvent<TWorkBeginEvent>(name, handler);
    } else if (SameText(name, "OnWork")) {
        OnWork = AsEvent<TWorkEvent>(name, handler);
    } else {
        TComponent::SetEvent(name, handler);
    }
}

}  // namespace vendrisk
