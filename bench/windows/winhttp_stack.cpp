/*
 * Fetches bodies over synchronous WinHTTP calls. A request's URL is split into host, port and
 * path, a connection handle for that host is looked up or opened, and a request handle made from
 * it is configured, sent and read to the end. FetchAll() runs the same Fetch() on several threads,
 * which share the session and the connection map; the map has its own mutex, while request handles
 * stay local to a call. Gzip is decoded by WinHTTP where it can, otherwise by Gunzip().
 */
#include "winhttp_stack.h"

#include <windows.h>
#include <winhttp.h>

#include <fmt/format.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "base/windows/system_error.h"
#include "gzip_body.h"

namespace lumvex::bench {
namespace {

Error lastError(const http::Request& request, std::string_view call) {
  // Read before anything else, since describing and formatting the request could make calls that
  // overwrite the thread's last error.
  const DWORD code = ::GetLastError();
  return Error(fmt::format("{}: {} failed with Windows error {}", http::Describe(request), call, code));
}

// Owns one WinHTTP handle and closes it once, hence no copying; a null handle is left alone.
struct Handle {
  explicit Handle(HINTERNET handle = nullptr) : raw(handle) {}
  ~Handle() {
    if (raw) ::WinHttpCloseHandle(raw);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET raw;
};

struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring pathAndQuery;
};

Result<Target> targetOf(const http::Request& request) {
  const std::wstring url = windows::Widen(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return Fail(lastError(request, "WinHttpCrackUrl"));
  }
  return Target{.host = std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                .port = parts.nPort,
                .secure = parts.nScheme == INTERNET_SCHEME_HTTPS,
                .pathAndQuery = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                                std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
}

class Stack final : public HttpStack {
 public:
  explicit Stack(HINTERNET session) : session_(session) {}

  std::string_view Name() const override { return "WinHTTP"; }

  Result<std::string> Fetch(const http::Request& request) override {
    LUMVEX_TRY_ASSIGN(const Target target, targetOf(request));
    LUMVEX_TRY_ASSIGN(HINTERNET connection, connectionTo(request, target));
    Handle exchange(::WinHttpOpenRequest(connection, windows::Widen(request.method).c_str(),
                                         target.pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!exchange.raw) return Fail(lastError(request, "WinHttpOpenRequest"));
    LUMVEX_TRY_ASSIGN(const bool decodesItself, configure(request, exchange.raw));
    if (!::WinHttpSendRequest(exchange.raw, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
      return Fail(lastError(request, "WinHttpSendRequest"));
    }
    if (!::WinHttpReceiveResponse(exchange.raw, nullptr)) return Fail(lastError(request, "WinHttpReceiveResponse"));
    DWORD status = 0, size = sizeof status;
    if (!::WinHttpQueryHeaders(exchange.raw, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return Fail(lastError(request, "WinHttpQueryHeaders"));
    }
    std::string body;
    char chunk[32 * 1024];
    for (;;) {
      DWORD read = 0;
      if (!::WinHttpReadData(exchange.raw, chunk, sizeof chunk, &read))
        return Fail(lastError(request, "WinHttpReadData"));
      // A successful read of zero bytes marks the end of the body.
      if (read == 0) break;
      body.append(chunk, read);
    }
    // Checked only after the body has been read to its end, so that the connection can be used
    // again even after a 404.
    if (status != 200) return Fail(fmt::format("{}: status {}", http::Describe(request), status));
    // Needed only when gzip was asked for, WinHTTP refused to decode it and the server did
    // compress; in the other cases the bytes are already plain.
    if (request.compressed && !decodesItself && isGzip(exchange.raw)) return Gunzip(body);
    return body;
  }

  Result<std::vector<std::string>> FetchAll(const std::vector<http::Request>& requests, std::size_t inFlight) override {
    std::vector<std::string> bodies(requests.size());
    std::atomic<std::size_t> next = 0;
    std::mutex failureMutex;
    std::optional<Error> failure;
    std::vector<std::jthread> workers;
    // With 16 in flight, 100 requests get 16 threads and 3 requests get 3; an empty batch starts
    // none.
    for (std::size_t i = 0; i < std::min(inFlight, requests.size()); ++i) {
      workers.emplace_back([&] {
        // The atomic increment gives each position to one thread, so the writes to `bodies` need
        // no lock.
        for (std::size_t position; (position = next++) < requests.size();) {
          Result<std::string> body = Fetch(requests[position]);
          if (body) {
            bodies[position] = std::move(*body);
            continue;
          }
          std::lock_guard lock(failureMutex);
          if (!failure) failure = std::move(body).error();
          // Moves the counter to the end so that no worker takes another position; fetches already
          // under way still finish. The first failure recorded is the one returned.
          next = requests.size();
        }
      });
    }
    // Destroying a jthread joins it, so after this line `failure` and `bodies` can be read without
    // a lock.
    workers.clear();
    if (failure) return Fail(std::move(*failure));
    return bodies;
  }

 private:
  // One connection handle per host and port, kept for the run: WinHTTP
  // pools the connections of a session's handles and keeps them alive.
  Result<HINTERNET> connectionTo(const http::Request& request, const Target& target) {
    // Held across WinHttpConnect as well, so two threads that want the same new host cannot both
    // open it. The handle returned is borrowed: the map keeps ownership.
    std::lock_guard lock(connectionsMutex_);
    auto [found, added] = connections_.try_emplace({target.host, target.port});
    if (added) {
      found->second.raw = ::WinHttpConnect(session_.raw, target.host.c_str(), target.port, 0);
      if (!found->second.raw) {
        // A null entry left behind would pass for an open connection at the next lookup.
        connections_.erase(found);
        return Fail(lastError(request, "WinHttpConnect"));
      }
    }
    return found->second.raw;
  }

  // The request's headers, time-out and encoding, as the transport applies
  // them; whether WinHTTP decodes a compressed body itself.
  static Result<bool> configure(const http::Request& request, HINTERNET exchange) {
    std::vector<std::pair<std::string, std::string>> fields = request.headers;
    bool decodesItself = false;
    if (request.compressed) {
      DWORD gzip = WINHTTP_DECOMPRESSION_FLAG_GZIP;
      decodesItself = ::WinHttpSetOption(exchange, WINHTTP_OPTION_DECOMPRESSION, &gzip, sizeof gzip);
      // Only an option unknown to this WinHTTP leads to decoding by hand; any other error fails
      // the request.
      if (!decodesItself && ::GetLastError() != ERROR_WINHTTP_INVALID_OPTION) {
        return Fail(lastError(request, "WinHttpSetOption(WINHTTP_OPTION_DECOMPRESSION)"));
      }
      if (!decodesItself) fields.emplace_back("Accept-Encoding", "gzip");
    }
    std::wstring headers;
    for (const auto& [name, value] : fields) headers += windows::Widen(name + ": " + value + "\r\n");
    // ADD together with REPLACE sets a header whether or not the request already has one of that
    // name.
    if (!headers.empty() && !::WinHttpAddRequestHeaders(exchange, headers.c_str(), static_cast<DWORD>(headers.size()),
                                                        WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      return Fail(lastError(request, "WinHttpAddRequestHeaders"));
    }
    // The limit applies separately to resolving, connecting, sending and receiving, so a count of
    // 30000 gives each of them 30 seconds and the whole request may take longer. Zero keeps
    // WinHTTP's defaults.
    if (request.timeout.count() > 0) {
      const int ms = static_cast<int>(request.timeout.count());
      if (!::WinHttpSetTimeouts(exchange, ms, ms, ms, ms)) return Fail(lastError(request, "WinHttpSetTimeouts"));
    }
    return decodesItself;
  }

  static bool isGzip(HINTERNET exchange) {
    wchar_t encoding[32];
    DWORD size = sizeof encoding;
    // The size is in bytes without the terminator: "gzip" gives 8, or 4 characters. A missing
    // header, or one too long for the buffer, makes the query fail and counts as not gzip.
    return ::WinHttpQueryHeaders(exchange, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX, encoding,
                                 &size, WINHTTP_NO_HEADER_INDEX) &&
           std::wstring_view(encoding, size / sizeof(wchar_t)) == L"gzip";
  }

  // Declared before the connections, so it is destroyed after them: the connection handles close
  // before their session.
  Handle session_;
  std::mutex connectionsMutex_;
  std::map<std::pair<std::wstring, INTERNET_PORT>, Handle> connections_;
};

}  // namespace

Result<std::unique_ptr<HttpStack>> WinHttpStack(std::size_t maxConnectionsPerHost) {
  // No proxy: the transport takes none from the environment of the benchmark either.
  HINTERNET session =
      ::WinHttpOpen(L"lumvex-bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return Fail(fmt::format("WinHttpOpen failed with Windows error {}", ::GetLastError()));
  // From here the stack owns the session, so the early return below closes it.
  auto stack = std::make_unique<Stack>(session);
  DWORD connections = static_cast<DWORD>(maxConnectionsPerHost);
  // Wine's default stops at TLS 1.1, which servers of today refuse.
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  // Both options are set on the session before any connection handle exists, so every request made
  // from it starts out with them.
  for (const auto& [option, value, name] :
       {std::tuple{WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &connections, "WINHTTP_OPTION_MAX_CONNS_PER_SERVER"},
        std::tuple{WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, "WINHTTP_OPTION_SECURE_PROTOCOLS"}}) {
    if (!::WinHttpSetOption(session, option, value, sizeof *value)) {
      return Fail(fmt::format("WinHttpSetOption({}) failed with Windows error {}", name, ::GetLastError()));
    }
  }
  return stack;
}

}  // namespace lumvex::bench
