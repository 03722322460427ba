/*
 * Implements the component's GET requests on libcurl. Impl keeps a cookie share handle for the
 * component's whole life, and an easy handle with the multi handle it runs in, both made on first
 * use and made again after Disconnect or a change of AllowCookies. Each Get refuses to start while
 * another runs, checks the address and header values, marks the component busy, sets the
 * per-request options on the reused easy handle and hands it, with the multi handle and the
 * caller's stream, to CurlTransfer. A guard clears the busy and abort flags and the header list
 * option on every way out.
 */
#include "http/id_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "classes/text_compare.h"
#include "http/address.h"
#include "http/control_character.h"
#include "http/curl_option.h"
#include "http/curl_transfer.h"

namespace vendrisk {

namespace {

// libcurl's receive buffer: fewer, larger blocks for the sink and the work events.
constexpr long kReceiveBuffer = 512 * 1024;
// How often work events and wait calls may come: a human rate, about 40 a second.
constexpr std::chrono::milliseconds kEventInterval{25};

// Throws when libcurl cannot start. Because the lambda then exits by exception, std::call_once
// leaves the flag unset, so the next component made tries again.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw EIdException("The HTTP library could not be started");
        }
    });
}

// Owns the header list for one request. Add keeps the old list when the append fails, so the
// destructor still frees everything appended so far.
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

}  // namespace

// Only cookie data is shared between handles. The share is cleaned up here before throwing because
// a constructor that throws runs no destructor.
struct TIdHTTP::Impl {
    Impl() {
        InitCurlOnce();
        share = curl_share_init();
        if (share == nullptr) {
            throw std::bad_alloc();
        }
        if (const CURLSHcode code =
                curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
            code != CURLSHE_OK) {
            curl_share_cleanup(share);
            throw EIdException(std::string("The HTTP library refused the cookie store (") +
                               curl_share_strerror(code) + ")");
        }
    }
    // The handles go first, since the easy handle may still be attached to the share.
    ~Impl() {
        CloseHandle();
        curl_share_cleanup(share);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The handle for the next request, made anew after Disconnect or a change of the cookie
    // setting. The multi handle it runs in keeps the connection of the last request open.
    CURL* Handle(bool cookies) {
        // A handle made for the other cookie setting is dropped whole, share and cookie engine
        // included. Dropping it also closes the connection its multi handle kept.
        if (easy != nullptr && handleHasCookies != cookies) {
            CloseHandle();
        }
        // Both handles are made together. If either fails, CloseHandle frees whichever one exists.
        if (easy == nullptr) {
            multi = curl_multi_init();
            easy = curl_easy_init();
            if (multi == nullptr || easy == nullptr) {
                CloseHandle();
                throw std::bad_alloc();
            }
            try {
                Configure(cookies);
            } catch (...) {
                CloseHandle();
                throw;
            }
            // Recorded only after Configure succeeded, because a failed Configure has already
            // closed the handle.
            handleHasCookies = cookies;
        }
        return easy;
    }

    // Sets the options that hold for every request on this handle; per-request options are set in
    // Get. The error buffer is a member of Impl, so it lives as long as the handle that writes to
    // it.
    void Configure(bool cookies) {
        errorBuffer[0] = '\0';
        SetOption(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        SetOption(easy, CURLOPT_NOSIGNAL, 1L);
        SetOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        SetOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        SetOption(easy, CURLOPT_PROXY, "");  // never the environment's proxy
        SetOption(easy, CURLOPT_HTTPGET, 1L);
        // The content arrives byte for byte: the chunk framing is read by ResponseReader (one
        // work transfer per chunk), and nothing is decompressed.
        SetOption(easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
        SetOption(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        SetOption(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        if (cookies) {
            SetOption(easy, CURLOPT_SHARE, share);
            SetOption(easy, CURLOPT_COOKIEFILE, "");  // cookie engine, memory only
        }
    }

    // Each pointer is nulled after cleanup, so a second call does nothing, and the next Handle
    // call makes fresh handles.
    void CloseHandle() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);  // closes the connection it kept
            multi = nullptr;
        }
    }

    CURLSH* share = nullptr;  // the cookie store, kept for the component's life
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool handleHasCookies = false;
    std::atomic<bool> busy{false};
    // Read by CurlTransfer through a pointer; it is set by Abort and cleared at the start and end
    // of each Get.
    std::atomic<bool> abortRequested{false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Empty() then reuses this buffer's memory for the next text fetch.
    TMemoryStream page;  // the body of a text fetch, its memory kept for the next one
};

TIdHTTP::TIdHTTP(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {}

TIdHTTP::~TIdHTTP() = default;

// The returned reference points into the component's own buffer, so it changes with the next text
// fetch.
const std::string& TIdHTTP::Get(const std::string& AURL) {
    // A fetch that runs (a work event let this one in) may be filling the page buffer.
    RefuseWhileBusy();
    impl_->page.Empty();
    Get(AURL, impl_->page, {});
    return impl_->page.Bytes();
}

void TIdHTTP::RefuseWhileBusy() const {
    // Work event handlers let window messages in, and with them perhaps a second command on
    // this component: it must not touch the handle the running request is using.
    if (impl_->busy) {
        throw EIdException("A transfer is already in progress");
    }
}

void TIdHTTP::Get(const std::string& AURL, TStream& AResponseContent,
                  std::span<const std::int16_t> AIgnoreReplies) {
    // The address and header checks run before busy is set, so a refused request leaves the
    // component as it was.
    RefuseWhileBusy();
    HttpAddress address = PrepareAddress(AURL);
    if (HasControlCharacter(Request.Accept) || HasControlCharacter(Request.UserAgent)) {
        throw EIdException("The request headers contain a control character");
    }

    // The guard below resets these flags on every exit, including a throw from Handle or Perform.
    impl_->busy = true;
    impl_->abortRequested = false;
    struct BusyGuard {
        Impl& impl;
        ~BusyGuard() {
            if (impl.easy != nullptr) {
                // Options stay set on a reused handle, so this keeps the handle from pointing at a
                // header list the next request never made.
                curl_easy_setopt(impl.easy, CURLOPT_HTTPHEADER, nullptr);  // cannot fail
            }
            impl.busy = false;
            impl.abortRequested = false;
        }
    } guard{*impl_};

    CURL* easy = impl_->Handle(AllowCookies);
    // Cleared so that a message left by the last request is not reported for this one.
    impl_->errorBuffer[0] = '\0';
    HeaderList headers;
    headers.Add("Accept: " + Request.Accept);  // an empty value removes the header
    SetOption(easy, CURLOPT_URL, address.url.c_str());
    SetOption(easy, CURLOPT_HTTPHEADER, headers.list);
    // A null user agent makes libcurl send no User-Agent header.
    SetOption(easy, CURLOPT_USERAGENT,
              Request.UserAgent.empty() ? nullptr : Request.UserAgent.c_str());
    SetOption(easy, CURLOPT_HTTP_VERSION,
              ProtocolVersion == TIdHTTPProtocolVersion::pv1_0 ? CURL_HTTP_VERSION_1_0
                                                               : CURL_HTTP_VERSION_1_1);
    SetOption(easy, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L);
    // Set on every call because the reused handle keeps the previous request's values.
    SetOption(easy, CURLOPT_MAXREDIRS, static_cast<long>(RedirectMaximum));
    SetOption(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeout.count()));

    TransferSettings settings;
    settings.sender = this;
    settings.onWorkBegin = OnWorkBegin;
    settings.onWork = OnWork;
    settings.onWaiting = OnWaiting;
    // Both intervals are 25 ms, at most 40 events a second.
    settings.waitInterval = kEventInterval;
    settings.workInterval = kEventInterval;
    settings.acceptedStatuses = AIgnoreReplies;
    settings.followRedirects = HandleRedirects;
    settings.readTimeout = ReadTimeout;
    settings.abortRequested = &impl_->abortRequested;
    settings.hostPort = address.hostPort;
    settings.errorBuffer = impl_->errorBuffer;
    // Perform throws on any failure, and the guard then restores the component.
    CurlTransfer(easy, impl_->multi, AResponseContent, std::move(settings)).Perform();
}

void TIdHTTP::Disconnect() {
    if (impl_->busy) {
        throw EIdException("A transfer is in progress");
    }
    // Only the connection goes; the share, and with it the cookies, stays.
    impl_->CloseHandle();  // the cookie store stays
}

bool TIdHTTP::Busy() const {
    return impl_->busy;
}

void TIdHTTP::Abort() {
    // The flag is set only while a request runs, so a stray Abort cannot end the next request.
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
        // Clamped, so 5000 gives 1000 and -3 gives 0.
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
        // Built apart and assigned only after every member is recognised, so a bad member leaves
        // the old set unchanged.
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

// Only OnWorkBegin and OnWork are mapped here; other names go to TComponent.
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
