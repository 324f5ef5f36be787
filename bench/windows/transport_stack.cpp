/*
 * Runs requests through the transport and hands back only the bodies of 200 answers. Fetch() waits
 * for a single request. FetchAll() keeps a window of them open: a callback queues the position of
 * each finished answer, and the calling thread takes positions off the queue, settles them and
 * starts the next requests. The queue is what the mutex guards; the counters, the bodies and the
 * first failure are touched by the calling thread alone.
 */
#include "transport_stack.h"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>

namespace lumvex::bench {
namespace {

class BodyReceiver final : public http::Receiver {
 public:
  Result<bool> Begin(const http::Response&) override { return true; }
  Result<void> Write(std::string_view chunk) override {
    body.append(chunk);
    return {};
  }
  std::string body;
};

Result<std::string> bodyOf(const http::Request& request, Result<http::Response> answer, BodyReceiver& receiver) {
  if (!answer) return Fail(std::move(answer).error());
  if (answer->status != 200) return Fail(fmt::format("{}: {}", http::Describe(request), answer->StatusLine()));
  return std::move(receiver.body);
}

class Stack final : public HttpStack {
 public:
  explicit Stack(std::shared_ptr<http::Transport> transport) : transport_(std::move(transport)) {}

  std::string_view Name() const override { return "libcurl"; }

  Result<std::string> Fetch(const http::Request& request) override {
    BodyReceiver receiver;
    // The receiver goes in by reference, so bodyOf sees it filled whichever argument is evaluated
    // first.
    return bodyOf(request, transport_->Perform({}, request, receiver), receiver);
  }

  Result<std::vector<std::string>> FetchAll(const std::vector<http::Request>& requests, std::size_t inFlight) override {
    std::vector<BodyReceiver> receivers(requests.size());
    std::vector<std::future<Result<http::Response>>> answers(requests.size());
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::size_t> answered;
    std::vector<std::string> bodies(requests.size());
    std::optional<Error> failure;
    std::size_t next = 0, running = 0;
    // After a failure nothing more starts, but what runs is waited for:
    // the transport writes into the receivers until each answer is ready.
    while (running > 0 || (!failure && next < requests.size())) {
      for (; !failure && running < inFlight && next < requests.size(); ++next, ++running) {
        answers[next] = transport_->Start({}, requests[next], receivers[next], [&, position = next] {
          std::lock_guard lock(mutex);
          answered.push_back(position);
          // Notified under the lock: the caller cannot see this position, and so cannot return and
          // destroy `wake`, before the lock is released.
          wake.notify_one();
        });
      }
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return !answered.empty(); });
      // Answers come in any order: with three requests and two in flight, 1 may end before 0; it
      // fills bodies[1] and lets 2 start.
      const std::size_t position = answered.front();
      answered.pop_front();
      lock.unlock();
      --running;
      Result<std::string> body = bodyOf(requests[position], answers[position].get(), receivers[position]);
      if (!body && !failure) failure = std::move(body).error();
      if (body) bodies[position] = std::move(*body);
    }
    if (failure) return Fail(std::move(*failure));
    return bodies;
  }

 private:
  std::shared_ptr<http::Transport> transport_;
};

}  // namespace

std::unique_ptr<HttpStack> TransportStack(std::shared_ptr<http::Transport> transport) {
  return std::make_unique<Stack>(std::move(transport));
}

}  // namespace lumvex::bench
