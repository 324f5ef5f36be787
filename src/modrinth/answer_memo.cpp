/*
 * Fetches each URL's answer once by storing a shared future in the map before the fetch starts.
 * Get() fetches on the caller's thread and Prefetch() on one of its own; whoever asks later waits
 * on the stored future. The mutex covers the map, not the wait for an answer.
 */
#include "modrinth/answer_memo.h"

#include "base/exception_error.h"

namespace lumvex::modrinth {

AnswerMemo::~AnswerMemo() {
  ending_.request_stop();
  for (auto& lookAhead : lookAheads_) lookAhead.wait();
}

Result<HttpResponse> AnswerMemo::Get(std::stop_token stop, const std::string& url, const Fetch& fetch) {
  std::promise<Result<HttpResponse>> promise;
  {
    std::unique_lock lock(mutex_);
    if (auto known = answers_.find(url); known != answers_.end()) {
      const Answer answer = known->second;
      // Waiting under the lock would hold up requests for other URLs.
      lock.unlock();
      return answer.get();
    }
    answers_.emplace(url, promise.get_future().share());
  }
  Result<HttpResponse> answer = fetch(std::move(stop));
  promise.set_value(answer);
  return answer;
}

void AnswerMemo::Prefetch(std::stop_token stop, const std::string& url, Fetch fetch) {
  std::lock_guard lock(mutex_);
  if (answers_.contains(url)) return;
  auto promise = std::make_shared<std::promise<Result<HttpResponse>>>();
  answers_.emplace(url, promise->get_future().share());
  lookAheads_.push_back(std::async(
      std::launch::async, [promise, fetch = std::move(fetch), stop = std::move(stop), ending = ending_.get_token()] {
        // Ends when the run stops or the memo goes.
        std::stop_source own;
        std::stop_callback forwardRun(stop, [&own] { own.request_stop(); });
        std::stop_callback forwardEnd(ending, [&own] { own.request_stop(); });
        try {
          promise->set_value(fetch(own.get_token()));
        } catch (...) {
          // Without a value here, a Get() waiting for this URL would never receive an answer.
          promise->set_value(Fail(ErrorFromCurrentException()));
        }
      }));
}

}  // namespace lumvex::modrinth
