/*
 * Downloads a URL over a reusable libcurl handle and streams an accepted body to a BodyReceiver.
 * Get() creates the handle on first use, points it at a Transfer on its own stack and runs it;
 * libcurl then calls back into that Transfer for headers, body chunks and progress. The callbacks
 * can only abort, so the Transfer records why, and Get() turns that record and libcurl's code into
 * a response or an error. A client serves one Get() at a time, since the handle and error buffer
 * are shared between calls.
 */
#include "downloader/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <system_error>

#include "base/exception_error.h"
#include "base/quote.h"
#include "downloader/status_text.h"

namespace lumvex::downloader {

namespace {

// These are long because curl_easy_setopt is variadic and reads numeric options as long; an int
// would not be converted.
constexpr long kChunkSize = 32 * 1024;
constexpr long kMaxRedirects = 10;
constexpr const char* kAllowedProtocols = "http,https";

Result<void> initCurlOnce() {
  static std::once_flag once;
  // The result is kept, so if the single initialisation fails, each later call reports that
  // failure too.
  static CURLcode rc = CURLE_OK;
  std::call_once(once, [] { rc = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (rc != CURLE_OK) return Fail(fmt::format("initialise libcurl: {}", curl_easy_strerror(rc)));
  return {};
}

struct EasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// How a transfer that broke off is marked in its error.
constexpr std::errc kBrokenTransfer = std::errc::connection_reset;

// Picks the codes for a connection lost while data was moving. Others, such as a failed name
// lookup or a time-out, are not marked as broken transfers.
bool brokeOff(CURLcode rc) {
  switch (rc) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return true;
    default:
      return false;
  }
}

bool isSuccess(long statusCode) { return statusCode >= 200 && statusCode <= 299; }

Error canceledError(const std::string& url) {
  return Error::System(fmt::format("get {}", quote(url)), std::make_error_code(std::errc::operation_canceled));
}

// The state of one request, shared with libcurl's callbacks.
class Transfer {
 public:
  Transfer(CURL* curl, std::stop_token stop, BodyReceiver& receiver)
      : curl_(curl), stop_(std::move(stop)), receiver_(receiver) {}

  // libcurl's callbacks let no exception out: one is kept as the
  // receiver's error and the transfer aborted.
  static size_t onHeader(char* data, size_t size, size_t count, void* self) noexcept {
    auto& transfer = *static_cast<Transfer*>(self);
    // After an exception the callback returns 0, which differs from the line's length and so makes
    // libcurl abort.
    return CatchIntoError(transfer.receiverError_, size_t{0}, [&] {
      const std::string_view line(data, size * count);
      // Every response of the request (redirects, 1xx) starts with its own
      // status line; the last one seen belongs to the final response.
      if (line.starts_with("HTTP/")) transfer.reasonPhrase_ = detail::ReasonPhrase(line);
      return size * count;
    });
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) noexcept {
    auto& transfer = *static_cast<Transfer*>(self);
    return CatchIntoError(transfer.receiverError_, size_t{CURL_WRITEFUNC_ERROR},
                          [&] { return transfer.body(std::string_view(data, size * count)); });
  }

  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    // A nonzero result aborts the transfer. libcurl also calls this while no data arrives, so a
    // stalled download can still be cancelled.
    return static_cast<Transfer*>(self)->stop_.stop_requested() ? 1 : 0;
  }

  Response FinalResponse() const {
    Response response;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &response.StatusCode);
    curl_off_t length = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.ContentLength = length;
    response.Status = detail::StatusText(response.StatusCode, reasonPhrase_);
    return response;
  }

  // Hands an accepted response to the receiver if no body byte did so yet:
  // an empty or broken-off body still gets its Begin().
  void BeginIfAccepted() {
    // If no response came, the status is 0 and Begin() is not called. A failure in begin() is kept
    // in receiverError_, so its result is not needed here.
    if (!begun_ && !receiverError_ && isSuccess(FinalResponse().StatusCode)) begin();
  }

  const std::optional<Error>& ReceiverError() const { return receiverError_; }
  bool SkippedBody() const { return skippedBody_; }
  bool StopRequested() const { return stop_.stop_requested(); }

 private:
  size_t body(std::string_view chunk) {
    if (stop_.stop_requested()) return CURL_WRITEFUNC_ERROR;
    if (!begun_) {
      // The status is checked at the first chunk. A 404 with a body sets skippedBody_ and aborts,
      // and Get() then returns the 404 head instead of the write error this causes.
      if (!isSuccess(FinalResponse().StatusCode)) {
        skippedBody_ = true;
        return CURL_WRITEFUNC_ERROR;
      }
      if (!begin()) return CURL_WRITEFUNC_ERROR;
    }
    if (auto written = receiver_.Write(chunk); !written) {
      receiverError_ = std::move(written).error();
      return CURL_WRITEFUNC_ERROR;
    }
    return chunk.size();
  }

  bool begin() {
    // Set before the call, so that a Begin() that fails is not called again by BeginIfAccepted().
    begun_ = true;
    if (auto begun = receiver_.Begin(FinalResponse()); !begun) {
      receiverError_ = std::move(begun).error();
      return false;
    }
    return true;
  }

  CURL* curl_;
  std::stop_token stop_;
  BodyReceiver& receiver_;
  std::string reasonPhrase_;
  bool begun_ = false;
  bool skippedBody_ = false;
  std::optional<Error> receiverError_;
};

Result<EasyHandle> newEasyHandle() {
  LUMVEX_TRY(initCurlOnce());
  EasyHandle curl(curl_easy_init());
  if (!curl) return Fail("create download handle: out of memory");
  // These options stay on the handle across requests; Get() sets the rest. NOSIGNAL keeps libcurl
  // from using signals, which matters with several threads, and NOPROGRESS must be 0 or onProgress
  // is not called.
  const CURLcode rc[] = {
      curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L),
      curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L),
      curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, kMaxRedirects),
      curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, kAllowedProtocols),
      curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols),
      curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, kChunkSize),
      curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L),
      curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &Transfer::onHeader),
      curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Transfer::onBody),
      curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress),
  };
  for (const CURLcode code : rc) {
    if (code != CURLE_OK) return Fail(fmt::format("configure download handle: {}", curl_easy_strerror(code)));
  }
  return curl;
}

}  // namespace

struct HTTPClient::Impl {
  EasyHandle curl;
  // libcurl keeps a pointer to this buffer. Inside the heap-allocated Impl its address stays the
  // same when the client is moved.
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

HTTPClient::HTTPClient() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, as unique_ptr needs that to delete it. A moved-from
// client has no Impl, so Get() must not be called on it.
HTTPClient::~HTTPClient() = default;
HTTPClient::HTTPClient(HTTPClient&&) noexcept = default;
HTTPClient& HTTPClient::operator=(HTTPClient&&) noexcept = default;

Result<Response> HTTPClient::Get(std::stop_token stop, const std::string& url, BodyReceiver& receiver) {
  if (stop.stop_requested()) return Fail(canceledError(url));
  // The handle is made on first use, so that constructing a client cannot fail.
  if (!impl_->curl) {
    LUMVEX_TRY_ASSIGN(impl_->curl, newEasyHandle());
  }
  CURL* curl = impl_->curl.get();
  Transfer transfer(curl, std::move(stop), receiver);
  // Cleared so that text from an earlier request cannot end up in this one's error.
  impl_->errorBuffer[0] = '\0';
  // Set again on each call, because the Transfer they point to lasts only until Get() returns.
  const CURLcode setup[] = {
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str()),
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L),
      curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, impl_->errorBuffer),
      curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer),
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer),
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer),
  };
  for (const CURLcode code : setup) {
    if (code != CURLE_OK) return Fail(fmt::format("get {}: {}", quote(url), curl_easy_strerror(code)));
  }

  const CURLcode rc = curl_easy_perform(curl);
  // Must precede the error check, since Begin() may fail here.
  transfer.BeginIfAccepted();
  // Checked before rc: libcurl reports a receiver's failure as a mere write error, which would
  // hide the real cause.
  if (transfer.ReceiverError()) return Fail(*transfer.ReceiverError());
  // A transfer that completed counts as a success even if a stop was requested at the last moment.
  if (rc == CURLE_OK || transfer.SkippedBody()) return transfer.FinalResponse();
  if (transfer.StopRequested()) return Fail(canceledError(url));
  const std::string detail = impl_->errorBuffer[0] != '\0' ? impl_->errorBuffer : curl_easy_strerror(rc);
  std::string message = fmt::format("get {}: {}", quote(url), detail);
  // The error code lets IsBrokenTransfer() recognise the failure without reading the message.
  if (brokeOff(rc)) return Fail(Error::WithCode(std::move(message), std::make_error_code(kBrokenTransfer)));
  return Fail(std::move(message));
}

bool IsBrokenTransfer(const Error& error) { return error.Is(kBrokenTransfer); }

}  // namespace lumvex::downloader
