#include "http/transport.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/build_info.h"
#include "base/exception_error.h"
#include "base/files.h"
#include "base/quote.h"
#include "base/system_proxy.h"
#include "http/redirect.h"
#include "http/status_line.h"

namespace lumvex::http {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kChunkSize = 32 * 1024;
constexpr const char* kAllowedProtocols = "http,https";
// Idle connections kept for reuse: every connection of a few hosts.
constexpr long kKeptConnections = 4 * Transport::kMaxHostConnections;
// How long the loop sleeps when nothing happens; a submission, a stop
// request or the transport's end wakes it early.
constexpr int kIdlePollMs = 1000;

// How a transfer that broke off is marked in its error.
constexpr std::errc kBrokenTransfer = std::errc::connection_reset;
// How a request that never reached the server is marked in its error.
constexpr std::errc kNoConnection = std::errc::connection_refused;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderListPtr = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;

Result<void> globalInit() {
  static std::once_flag once;
  // Kept for the life of the process: a failed initialisation is not tried again, and later calls
  // report the same code.
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return Fail(fmt::format("initialise libcurl: {}", curl_easy_strerror(code)));
  return {};
}

// Picks the failures where an exchange was under way and its connection or stream broke. A timeout
// or a refused connection is not among them, so IsBrokenTransfer() answers false for those.
bool brokeOff(CURLcode code) {
  switch (code) {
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

// Methods are HTTP tokens; anything else could smuggle text into the request line.
bool isValidMethod(std::string_view method) {
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  return !method.empty() && std::ranges::all_of(method, [&](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kTokenPunctuation.find(c) != std::string_view::npos;
  });
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

Error canceled(const Request& request) {
  return Error::System(Describe(request), std::make_error_code(std::errc::operation_canceled));
}

// The proxy the system names for each origin ("scheme://host:port") a run
// talks to, looked up once: a look-up may run an auto-config script. None
// leaves the choice to libcurl, which reads the proxy variables.
class ProxyChoices {
 public:
  const std::optional<std::string>& For(std::string_view url) {
    const std::size_t authority = url.find("://");
    const std::string origin(
        authority == std::string_view::npos ? url : url.substr(0, url.find_first_of("/?#", authority + 3)));
    std::lock_guard lock(mutex_);
    auto found = byOrigin_.find(origin);
    if (found == byOrigin_.end()) found = byOrigin_.emplace(origin, SystemProxyFor(origin + "/")).first;
    return found->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::optional<std::string>> byOrigin_;  // guarded by mutex_
};

// The certificates to trust: in a build that lists where distributions keep
// their bundle (a portable one, whose TLS library knows no folder of the
// machine), the first of those that exists; otherwise libcurl's own choice.
const char* caFile() {
  static const std::string chosen = [] {
    const std::string_view candidates = build::kCAFiles;
    for (std::size_t start = 0; start < candidates.size();) {
      const std::size_t end = std::min(candidates.find(':', start), candidates.size());
      const std::string candidate(candidates.substr(start, end - start));
      if (!candidate.empty() && PathExists(candidate).value_or(false)) return candidate;
      start = end + 1;
    }
    return std::string();
  }();
  return chosen.empty() ? nullptr : chosen.c_str();
}

}  // namespace

std::string Describe(const Request& request) { return fmt::format("{} {}", request.method, quote(request.url)); }

bool CouldNotConnect(const Error& error) { return error.Is(kNoConnection); }

bool IsBrokenTransfer(const Error& error) { return error.Is(kBrokenTransfer); }

// One request while libcurl runs it; shared with libcurl's callbacks.
class Exchange {
 public:
  Exchange(std::stop_token stop, Request request, Receiver& receiver, std::function<void()> answered)
      : stop_(std::move(stop)), request_(std::move(request)), receiver_(receiver), answered_(std::move(answered)) {}

  Result<void> Configure(ProxyChoices& proxies) {
    easy_.reset(curl_easy_init());
    if (!easy_) return Fail(fmt::format("{}: curl_easy_init failed", Describe(request_)));
    for (const auto& [name, value] : request_.headers) {
      // On success the list head stays the same, or is created on the first call.
      curl_slist* head = curl_slist_append(headerList_.get(), fmt::format("{}: {}", name, value).c_str());
      if (head == nullptr) return Fail(fmt::format("{}: cannot build request headers", Describe(request_)));
      if (!headerList_) headerList_.reset(head);
    }
    CURL* easy = easy_.get();
    const std::optional<std::string>& proxy = proxies.For(request_.url);
    const CURLcode codes[] = {
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this),
        curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str()),
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_),
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects),
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols),
        // checkRedirect() refuses the others with a clear message first.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(request_.url)),
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kChunkSize),
        // Over https, wait for a connection that may carry HTTP/2 streams
        // (TLS tells) rather than open another one beside it; plain http
        // speaks HTTP/1.1 and would only wait for the first answer.
        curl_easy_setopt(easy, CURLOPT_PIPEWAIT, request_.url.starts_with("https:") ? 1L : 0L),
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_.get()),
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout.count())),
        // gzip, as HTTP clients ask by default: servers compress small
        // answers with it far more cheaply than with brotli.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, request_.compressed ? "gzip" : nullptr),
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.method == "GET" ? nullptr : request_.method.c_str()),
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader),
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this),
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody),
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this),
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onConnected),
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this),
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress),
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this),
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L),
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy ? proxy->c_str() : nullptr),
        caFile() == nullptr ? CURLE_OK : curl_easy_setopt(easy, CURLOPT_CAINFO, caFile()),
    };
    for (CURLcode code : codes) {
      if (code != CURLE_OK) return Fail(fmt::format("{}: {}", Describe(request_), curl_easy_strerror(code)));
    }
    if (request_.body) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body->size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.body->data());
    }
    return {};
  }

  CURL* Easy() const { return easy_.get(); }
  // A promise gives out its future once, and Start() must take it before the exchange passes to
  // the loop.
  std::future<Result<Response>> Answer() { return answer_.get_future(); }
  bool StopRequested() const { return stop_.stop_requested(); }
  const std::stop_token& Stop() const { return stop_; }

  // Ends the exchange with what libcurl made of it; `code` is CURLE_OK for
  // a complete one. Returns the connections it opened.
  long Finish(CURLcode code) {
    long connections = 0;
    // Counts new connections only: a request that reused an open one adds 0.
    curl_easy_getinfo(easy_.get(), CURLINFO_NUM_CONNECTS, &connections);
    answer(outcome(code));
    return connections;
  }

  void Cancel() { answer(Fail(canceled(request_))); }
  // Ends an exchange that could not be set up.
  void Refuse(Error error) { answer(Fail(std::move(error))); }

 private:
  void answer(Result<Response> outcome) {
    // The value is set before the callback runs, so whoever the callback wakes finds the future
    // ready. A second set_value() would throw, so an exchange may end through just one of
    // Finish(), Cancel() and Refuse().
    answer_.set_value(std::move(outcome));
    if (answered_) answered_();
  }

  Result<Response> outcome(CURLcode code) {
    // An empty or broken-off body of an accepted response still gets its Begin().
    if (!begun_ && !receiverError_ && head().Succeeded()) begin();
    if (receiverError_) return Fail(*std::move(receiverError_));
    if (code == CURLE_OK || skippedBody_) return head();
    if (stop_.stop_requested() || code == CURLE_ABORTED_BY_CALLBACK) return Fail(canceled(request_));
    const std::string_view detail = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(code);
    if (code == CURLE_UNSUPPORTED_PROTOCOL) {
      return Fail(fmt::format("{}: {}: {}", Describe(request_), unsupportedAddress(), detail));
    }
    std::string message = fmt::format("{}: {}", Describe(request_), detail);
    if (neverConnected(code)) return Fail(Error::WithCode(std::move(message), std::make_error_code(kNoConnection)));
    if (brokeOff(code)) return Fail(Error::WithCode(std::move(message), std::make_error_code(kBrokenTransfer)));
    return Fail(std::move(message));
  }

  // Why an address was not fetched: its own scheme, or that of a redirect
  // the rule of RedirectProtocols refused.
  std::string unsupportedAddress() const {
    const char* reached = nullptr;
    curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &reached);
    if (reached == nullptr || request_.url == reached) return "lumvex fetches only http and https addresses";
    const std::string_view allowed =
        RedirectProtocols(request_.url) == std::string_view("https") ? "https" : "http and https";
    return fmt::format("redirected to {}; lumvex follows redirects only to {} addresses", quote(reached), allowed);
  }

  // Whether the request failed before any connection could carry it.
  bool neverConnected(CURLcode code) const {
    switch (code) {
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
        return true;
      case CURLE_OPERATION_TIMEDOUT:
        return !connected_;
      default:
        return false;
    }
  }

  Response head() const {
    Response response = head_;
    // The status is that of the last response received, and stays 0 when none came.
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.contentLength = length;
    return response;
  }

  // Hands the head to the receiver; false when the body is not to be read.
  bool begin() {
    // Set before the receiver is called, so outcome() does not call Begin() again after a failed
    // or declined one.
    begun_ = true;
    const Result<bool> wanted = receiver_.Begin(head());
    if (!wanted) {
      receiverError_ = wanted.error();
      return false;
    }
    skippedBody_ = !*wanted;
    return *wanted;
  }

  void headerLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      // Every response of the request (redirects, 1xx) starts with its own
      // status line; only the final response's fields count.
      head_.headers.Clear();
      head_.reason = ReasonPhrase(line);
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      head_.headers.Add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
  }

  std::size_t body(std::string_view chunk) {
    if (stop_.stop_requested()) return CURL_WRITEFUNC_ERROR;
    // Begin() waits for the first body bytes, because by then redirects have been followed and the
    // head is final.
    if (!begun_ && !begin()) return CURL_WRITEFUNC_ERROR;
    if (auto written = receiver_.Write(chunk); !written) {
      receiverError_ = std::move(written).error();
      return CURL_WRITEFUNC_ERROR;
    }
    return chunk.size();
  }

  // libcurl's callbacks let no exception out: one is kept as the receiver's
  // error and the transfer aborted.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& exchange = *static_cast<Exchange*>(self);
    // The fallback of 0 differs from the length of a header line, which tells libcurl to abort.
    return CatchIntoError(exchange.receiverError_, std::size_t{0}, [&] {
      exchange.headerLine(std::string_view(data, size * count));
      return size * count;
    });
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& exchange = *static_cast<Exchange*>(self);
    return CatchIntoError(exchange.receiverError_, std::size_t{CURL_WRITEFUNC_ERROR},
                          [&] { return exchange.body(std::string_view(data, size * count)); });
  }

  // Whether the request about to be sent may go where a redirect led; the
  // first one goes where it was asked to.
  bool checkRedirect() {
    const char* url = nullptr;
    curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &url);
    if (url == nullptr || request_.url == url) return true;
    auto allowed = CheckRedirect(request_.url, url);
    if (allowed && request_.checkRedirect) allowed = request_.checkRedirect(url);
    if (allowed) return true;
    receiverError_ = Error::Wrap(fmt::format("{}: redirect refused", Describe(request_)), std::move(allowed).error());
    return false;
  }

  // Called once a connection, new or reused, is about to carry the request,
  // for each request a redirect makes too.
  static int onConnected(void* self, char*, char*, int, int) noexcept {
    auto& exchange = *static_cast<Exchange*>(self);
    exchange.connected_ = true;
    return CatchIntoError(exchange.receiverError_, int{CURL_PREREQFUNC_ABORT},
                          [&] { return exchange.checkRedirect() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT; });
  }

  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<Exchange*>(self)->stop_.stop_requested() ? 1 : 0;
  }

  std::stop_token stop_;
  Request request_;
  Receiver& receiver_;
  std::function<void()> answered_;
  EasyPtr easy_;
  HeaderListPtr headerList_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  Response head_;
  bool connected_ = false;
  bool begun_ = false;
  bool skippedBody_ = false;
  std::optional<Error> receiverError_;
  std::promise<Result<Response>> answer_;
};

// The multi handle and who drives it. Callers hand exchanges over through
// `submitted`; only the thread holding `drive` touches the multi handle,
// apart from curl_multi_wakeup. The transport's own thread drives while
// anything is outstanding; a Perform() that finds nothing else in flight
// drives its exchange on the caller's thread instead, which spares it the two
// thread switches of a hand-off. Exchanges submitted meanwhile are driven
// along, and the transport's thread takes them over when the caller is done.
struct Transport::Loop {
  // Wakes the driver when an exchange's stop is requested, so it is dropped
  // at once even while no byte moves.
  struct Waker {
    CURLM* multi;
    void operator()() const noexcept { curl_multi_wakeup(multi); }
  };
  // Member order counts: `wake` is built from the exchange's token and destroyed before it. If the
  // stop was already requested, the callback runs during construction and the next poll returns at
  // once.
  struct Entry {
    Entry(std::unique_ptr<Exchange> running, CURLM* multi)
        : exchange(std::move(running)), wake(exchange->Stop(), Waker{multi}) {}
    std::unique_ptr<Exchange> exchange;
    std::stop_callback<Waker> wake;
  };

  MultiPtr multi;
  std::mutex drive;  // held by the thread that drives the multi handle
  std::mutex mutex;
  std::condition_variable work;
  std::vector<std::unique_ptr<Exchange>> submitted;  // guarded by mutex
  int outstanding = 0;                               // submitted, not yet answered; guarded by mutex
  bool ending = false;                               // guarded by mutex
  std::atomic<long> connections{0};
  ProxyChoices proxies;
  std::vector<std::unique_ptr<Entry>> running;  // driver only
  std::jthread thread;

  void Submit(std::unique_ptr<Exchange> exchange) {
    {
      std::lock_guard lock(mutex);
      submitted.push_back(std::move(exchange));
      ++outstanding;
    }
    work.notify_one();
    curl_multi_wakeup(multi.get());
  }

  // Drives `exchange` on the calling thread until `answer` is ready, when
  // nobody drives and nothing is outstanding; otherwise leaves `exchange`
  // alone and returns false.
  bool DriveAlone(std::unique_ptr<Exchange>& exchange, const std::future<Result<Response>>& answer) {
    std::unique_lock driving(drive, std::try_to_lock);
    if (!driving) return false;
    {
      std::lock_guard lock(mutex);
      if (outstanding > 0 || ending) return false;
      submitted.push_back(std::move(exchange));
      ++outstanding;
    }
    driveUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return true;
  }

  void Run() {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        work.wait(lock, [&] { return ending || outstanding > 0; });
      }
      std::lock_guard driving(drive);
      driveUntil([&] {
        std::lock_guard lock(mutex);
        return ending || outstanding == 0;
      });
      if (std::lock_guard lock(mutex); !ending) continue;
      admit();
      for (auto& entry : running) {
        curl_multi_remove_handle(multi.get(), entry->exchange->Easy());
        entry->exchange->Cancel();
      }
      running.clear();
      return;
    }
  }

 private:
  // Moves the transfers on until `done` holds, checked after each round.
  template <class Done>
  void driveUntil(const Done& done) {
    for (;;) {
      admit();
      dropCanceled();
      int active = 0;
      curl_multi_perform(multi.get(), &active);
      collectFinished();
      if (done()) return;
      curl_multi_poll(multi.get(), nullptr, 0, kIdlePollMs, nullptr);
    }
  }

  void settled() {
    std::lock_guard lock(mutex);
    --outstanding;
  }

  void admit() {
    std::vector<std::unique_ptr<Exchange>> taken;
    {
      std::lock_guard lock(mutex);
      taken.swap(submitted);
    }
    for (auto& exchange : taken) {
      if (curl_multi_add_handle(multi.get(), exchange->Easy()) != CURLM_OK) {
        exchange->Finish(CURLE_OUT_OF_MEMORY);
        settled();
        continue;
      }
      running.push_back(std::make_unique<Entry>(std::move(exchange), multi.get()));
    }
  }

  void dropCanceled() {
    std::erase_if(running, [&](const std::unique_ptr<Entry>& entry) {
      if (!entry->exchange->StopRequested()) return false;
      curl_multi_remove_handle(multi.get(), entry->exchange->Easy());
      entry->exchange->Cancel();
      settled();
      return true;
    });
  }

  void collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode code = message->data.result;
      const auto found = std::ranges::find(running, easy, [](const auto& entry) { return entry->exchange->Easy(); });
      curl_multi_remove_handle(multi.get(), easy);
      if (found == running.end()) continue;
      connections += (*found)->exchange->Finish(code);
      running.erase(found);
      settled();
    }
  }
};

Transport::Transport(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}

Transport::~Transport() {
  {
    std::lock_guard lock(loop_->mutex);
    loop_->ending = true;
  }
  loop_->work.notify_one();
  curl_multi_wakeup(loop_->multi.get());
  loop_->thread = {};  // joins
}

Result<std::shared_ptr<Transport>> Transport::Create() {
  LUMVEX_TRY(globalInit());
  auto loop = std::make_unique<Loop>();
  loop->multi.reset(curl_multi_init());
  if (!loop->multi) return Fail("create HTTP client: curl_multi_init failed");
  const CURLMcode codes[] = {
      curl_multi_setopt(loop->multi.get(), CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX),
      curl_multi_setopt(loop->multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections),
      // libcurl otherwise keeps four idle connections for each transfer in
      // flight, so a lull closes connections that the next burst opens again.
      curl_multi_setopt(loop->multi.get(), CURLMOPT_MAXCONNECTS, kKeptConnections),
  };
  for (CURLMcode code : codes) {
    if (code != CURLM_OK) return Fail(fmt::format("create HTTP client: {}", curl_multi_strerror(code)));
  }
  Loop* running = loop.get();
  loop->thread = std::jthread([running] { running->Run(); });
  return std::shared_ptr<Transport>(new Transport(std::move(loop)));
}

std::unique_ptr<Exchange> Transport::prepare(std::stop_token stop, Request request, Receiver& receiver,
                                             std::function<void()> answered, std::future<Result<Response>>& answer) {
  if (offline_ || !isValidMethod(request.method)) {
    std::promise<Result<Response>> refused;
    refused.set_value(Fail(offline_ ? fmt::format("offline: {} was not sent", Describe(request))
                                    : fmt::format("invalid method {}", quote(request.method))));
    answer = refused.get_future();
    if (answered) answered();
    return nullptr;
  }
  auto exchange = std::make_unique<Exchange>(std::move(stop), std::move(request), receiver, std::move(answered));
  answer = exchange->Answer();
  if (exchange->StopRequested()) {
    exchange->Cancel();
    return nullptr;
  }
  if (auto configured = exchange->Configure(loop_->proxies); !configured) {
    exchange->Refuse(std::move(configured).error());
    return nullptr;
  }
  return exchange;
}

std::future<Result<Response>> Transport::Start(std::stop_token stop, Request request, Receiver& receiver,
                                               std::function<void()> answered) {
  std::future<Result<Response>> answer;
  if (auto exchange = prepare(std::move(stop), std::move(request), receiver, std::move(answered), answer)) {
    loop_->Submit(std::move(exchange));
  }
  return answer;
}

Result<Response> Transport::Perform(std::stop_token stop, Request request, Receiver& receiver) {
  std::future<Result<Response>> answer;
  if (auto exchange = prepare(std::move(stop), std::move(request), receiver, {}, answer)) {
    if (!loop_->DriveAlone(exchange, answer)) loop_->Submit(std::move(exchange));
  }
  return answer.get();
}

long Transport::Connections() const { return loop_->connections.load(); }

}  // namespace lumvex::http
