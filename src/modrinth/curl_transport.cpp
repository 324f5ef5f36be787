#include "modrinth/curl_transport.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "base/exception_error.h"
#include "base/quote.h"
#include "modrinth/json_body.h"

namespace lumvex::modrinth {
namespace {

constexpr long kMaxRedirects = 10;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderListPtr = std::unique_ptr<curl_slist, HeaderListDeleter>;

Result<void> globalInit() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return Fail(fmt::format("initialise libcurl: {}", curl_easy_strerror(code)));
  return {};
}

// What one exchange collects while libcurl runs it.
struct Exchange {
  std::stop_token stop;
  JsonBodyReader body;
  ResponseHeaders headers;
  std::string reason;
  // An exception one of the callbacks caught; the transfer was aborted.
  std::optional<Error> callbackError;
};

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

void readHeaderLine(Exchange& exchange, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim or redirect response came before; only
    // the final response's fields count. "HTTP/1.1 404 Not Found".
    exchange.headers.Clear();
    exchange.reason.clear();
    std::size_t codeStart = line.find(' ');
    if (codeStart != std::string_view::npos) {
      std::size_t reasonStart = line.find(' ', codeStart + 1);
      if (reasonStart != std::string_view::npos) exchange.reason = trim(line.substr(reasonStart + 1));
    }
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    exchange.headers.Add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
}

// libcurl's callbacks let no exception out. For the header and body
// callbacks any count other than the one given aborts the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* userdata) noexcept {
  auto& exchange = *static_cast<Exchange*>(userdata);
  return CatchIntoError(exchange.callbackError, std::size_t{0}, [&] {
    readHeaderLine(exchange, std::string_view(data, size * count));
    return size * count;
  });
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* userdata) noexcept {
  auto& exchange = *static_cast<Exchange*>(userdata);
  return CatchIntoError(exchange.callbackError, std::size_t{0},
                        [&] { return exchange.body.Write(std::string_view(data, size * count)) ? size * count : 0; });
}

int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  return static_cast<Exchange*>(userdata)->stop.stop_requested() ? 1 : 0;
}

// Methods are HTTP tokens; anything else could smuggle text into the request line.
bool isValidMethod(std::string_view method) {
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  return !method.empty() && std::ranges::all_of(method, [&](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kTokenPunctuation.find(c) != std::string_view::npos;
  });
}

}  // namespace

struct CurlTransport::Handle {
  EasyPtr easy;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

CurlTransport::CurlTransport(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
CurlTransport::~CurlTransport() = default;

Result<std::unique_ptr<CurlTransport>> CurlTransport::Create(std::chrono::milliseconds timeout) {
  LUMVEX_TRY(globalInit());
  auto handle = std::make_unique<Handle>();
  handle->easy.reset(curl_easy_init());
  if (!handle->easy) return Fail("create HTTP client: curl_easy_init failed");
  CURL* easy = handle->easy.get();
  // These hold for every exchange; Perform sets what changes per request.
  const CURLcode codes[] = {
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, handle->errorBuffer),
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())),
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L),
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects),
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"),
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
      // gzip, as HTTP clients ask by default: it shrinks the large version
      // lists as well as any, and servers compress small answers with it far
      // more cheaply than with brotli. The size limit applies to the decoded body.
      curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip"),
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader),
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody),
      curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress),
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L),
  };
  for (CURLcode code : codes) {
    if (code != CURLE_OK) return Fail(fmt::format("create HTTP client: {}", curl_easy_strerror(code)));
  }
  return std::unique_ptr<CurlTransport>(new CurlTransport(std::move(handle)));
}

Result<HttpResponse> CurlTransport::Perform(std::stop_token stop, const HttpRequest& request) {
  const std::string where = fmt::format("{} {}", request.method, quote(request.url));
  auto canceled = [&] { return Error::System(where, std::make_error_code(std::errc::operation_canceled)); };
  if (!isValidMethod(request.method)) return Fail(fmt::format("invalid method {}", quote(request.method)));
  if (stop.stop_requested()) return Fail(canceled());

  HeaderListPtr headerList;
  for (const auto& [name, value] : request.headers) {
    // On success the list head stays the same, or is created on the first call.
    curl_slist* head = curl_slist_append(headerList.get(), fmt::format("{}: {}", name, value).c_str());
    if (head == nullptr) return Fail(fmt::format("{}: cannot build request headers", where));
    if (!headerList) headerList.reset(head);
  }

  Exchange exchange{.stop = std::move(stop)};
  CURL* easy = handle_->easy.get();
  handle_->errorBuffer[0] = '\0';
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.get());
  if (request.body) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method == "GET" ? nullptr : request.method.c_str());
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);

  CURLcode code = curl_easy_perform(easy);

  long newConnections = 0;
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
  connections_ += newConnections;
  // The reused handle must not keep pointers into this exchange.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
  if (request.body) curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);

  if (exchange.callbackError) return Fail(Error::Wrap(where, *std::move(exchange.callbackError)));
  if (code == CURLE_ABORTED_BY_CALLBACK) return Fail(canceled());
  if (code == CURLE_WRITE_ERROR && exchange.body.Overflowed()) {
    return Fail(fmt::format("{}: {}", where, kBodyTooLarge));
  }
  if (code != CURLE_OK) {
    std::string_view detail = handle_->errorBuffer[0] != '\0' ? handle_->errorBuffer : curl_easy_strerror(code);
    std::string message = fmt::format("{}: {}", where, detail);
    // A connection that could not be made is worth trying again.
    if (code == CURLE_COULDNT_CONNECT) {
      return Fail(Error::WithCode(std::move(message), std::make_error_code(std::errc::connection_refused)));
    }
    return Fail(std::move(message));
  }

  HttpResponse response;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
  response.reason = std::move(exchange.reason);
  response.headers = std::move(exchange.headers);
  response.body = exchange.body.Finish();
  return response;
}

}  // namespace lumvex::modrinth
