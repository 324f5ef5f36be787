/*
 * Sends API requests over a transport, with optional remembering and pacing, and with retries.
 * send passes a GET without a body through the memo, when there is one, and other requests
 * straight to attempts; sendAhead starts the same work early for a later send to find. attempts
 * loops over a turn from the Pacer, one exchange and the RetrySchedule's verdict. The state lives
 * in Impl, which look-aheads use from other threads, hence its mutexes.
 */
#include "modrinth/client.h"

#include <fmt/format.h>

#include <optional>

#include "base/build_info.h"
#include "modrinth/answer_memo.h"
#include "modrinth/json_body.h"
#include "modrinth/pacer.h"
#include "modrinth/retry.h"

namespace lumvex::modrinth {
namespace {

// Decodes an API body as it arrives, whatever the status: error answers
// carry JSON too.
class JsonReceiver final : public http::Receiver {
 public:
  explicit JsonReceiver(std::string where) : where_(std::move(where)) {}

  Result<bool> Begin(const http::Response&) override { return true; }
  Result<void> Write(std::string_view chunk) override {
    if (!reader_.Write(chunk)) return Fail(fmt::format("{}: {}", where_, kBodyTooLarge));
    return {};
  }
  Result<boost::json::value> Finish() { return reader_.Finish(); }

 private:
  std::string where_;
  JsonBodyReader reader_;
};

// The memo is keyed by URL alone, so requests that differ by method or body must stay out of it:
// two POSTs to one URL can carry different digests.
bool isRemembered(const http::Request& request) { return request.method == "GET" && !request.body; }

// Waits up to this long pass without a notice.
constexpr std::chrono::milliseconds kQuietWait{1000};

}  // namespace

struct Client::Impl {
  explicit Impl(ClientOptions clientOptions) : options(std::move(clientOptions)) {
    if (options.memo) memo.emplace();
  }

  Result<HttpResponse> exchange(std::stop_token stop, const http::Request& request);
  Result<HttpResponse> attempts(std::stop_token stop, const http::Request& request);
  Result<HttpResponse> unreachableSaid(Result<HttpResponse> outcome) const;

  ClientOptions options;
  std::mutex limiterMutex;
  RateLimiter limiter;  // guarded by limiterMutex
  Pacer pacer;
  std::mutex noticeMutex;  // look-aheads may announce waits from their threads
  // Last: its look-aheads use the rest, so it ends first.
  std::optional<AnswerMemo> memo;
};

Result<HttpResponse> Client::Impl::exchange(std::stop_token stop, const http::Request& request) {
  JsonReceiver receiver(http::Describe(request));
  LUMVEX_TRY_ASSIGN(http::Response head, options.transport->Perform(std::move(stop), request, receiver));
  HttpResponse response;
  static_cast<http::Response&>(response) = std::move(head);
  // Finish's result is stored as it is: a body that fails to decode does not fail the exchange, so
  // the response head still reaches the caller.
  response.body = receiver.Finish();
  return response;
}

// A service that never answered is named with what to check; the
// transport's words stay at the end for a bug report.
Result<HttpResponse> Client::Impl::unreachableSaid(Result<HttpResponse> outcome) const {
  if (outcome || !http::CouldNotConnect(outcome.error())) return outcome;
  return Fail(
      Error::Wrap(fmt::format("cannot reach the Modrinth API at {}; check your network or proxy", options.baseURL),
                  std::move(outcome).error()));
}

Result<HttpResponse> Client::Impl::attempts(std::stop_token stop, const http::Request& request) {
  RetrySchedule schedule;
  auto canceled = [&] {
    return Error::System(http::Describe(request), std::make_error_code(std::errc::operation_canceled));
  };
  for (;;) {
    // This is inside the loop so that a retry takes a turn from the Pacer too, on top of the wait
    // RetrySchedule asked for.
    if (options.pace) {
      const std::chrono::milliseconds turn = pacer.Reserve(Pacer::Clock::now());
      if (turn.count() > 0 && !options.wait(stop, turn)) return Fail(canceled());
    }
    Result<HttpResponse> outcome = exchange(stop, request);
    const std::optional<RetryWait> wait = schedule.Next(outcome);
    // No wait means this outcome is final, success or not; only here is a connection failure
    // reworded.
    if (!wait) return unreachableSaid(std::move(outcome));
    // A rate-limit wait of exactly 1000 ms stays quiet; one of 2500 ms is announced as 2.5
    // seconds. The lock lets one notice run at a time.
    if (wait->rateLimited && wait->duration > kQuietWait && options.notice) {
      std::lock_guard lock(noticeMutex);
      options.notice(fmt::format("Rate limited by Modrinth, retrying in {:.1f} seconds.",
                                 std::chrono::duration<double>(wait->duration).count()));
    }
    // A stop during this wait gives back the last real outcome, whereas a stop while waiting for a
    // turn above gives a canceled error.
    if (!options.wait(stop, wait->duration)) return outcome;
  }
}

ClientOptions DefaultClientOptions() {
  return ClientOptions{.baseURL = build::kApiBaseURL, .contactEmail = build::kContactEmail, .memo = true, .pace = true};
}

Result<Client> NewClient(ClientOptions options) {
  if (!options.transport) {
    LUMVEX_TRY_ASSIGN(options.transport, http::Transport::Create());
  }
  return Client(std::make_unique<Client::Impl>(std::move(options)));
}

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here rather than in the header because unique_ptr can destroy Impl only where it is a
// complete type.
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

const ClientOptions& Client::Options() const { return impl_->options; }
const std::string& Client::BaseURL() const { return impl_->options.baseURL; }
const std::string& Client::ContactEmail() const { return impl_->options.contactEmail; }
RateLimiter Client::Limiter() const {
  std::lock_guard lock(impl_->limiterMutex);
  return impl_->limiter;
}

void Client::RecordLimiter(const RateLimiter& figures) {
  std::lock_guard lock(impl_->limiterMutex);
  impl_->limiter = figures;
}
long Client::Connections() const { return impl_->options.transport->Connections(); }

Result<HttpResponse> Client::send(std::stop_token stop, const http::Request& request) {
  if (!impl_->memo || !isRemembered(request)) return impl_->attempts(std::move(stop), request);
  return impl_->memo->Get(std::move(stop), request.url,
                          [this, &request](std::stop_token own) { return impl_->attempts(std::move(own), request); });
}

void Client::sendAhead(std::stop_token stop, const http::Request& request) {
  if (!impl_->memo || !isRemembered(request)) return;
  // The request is copied because the look-ahead can outlast this call. The Impl pointer is
  // captured instead of `this` so that moving the Client leaves it valid; Impl destroys its memo
  // first, which waits for running look-aheads.
  impl_->memo->Prefetch(std::move(stop), request.url, [impl = impl_.get(), request](std::stop_token own) {
    return impl->attempts(std::move(own), request);
  });
}

}  // namespace lumvex::modrinth
