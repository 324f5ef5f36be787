#pragma once

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/http_exchange.h"

namespace lumvex::modrinth {

// The answers of one run's GET requests by URL, so that nothing is asked
// twice, also while the first request is still on its way. Failures are
// kept too: asking again gives the same error.
class AnswerMemo {
 public:
  using Fetch = std::function<Result<HttpResponse>(std::stop_token)>;

  // Stops the look-aheads still running and waits for them.
  ~AnswerMemo();

  // The answer for `url`: the one given before or on its way, otherwise
  // what `fetch` gets, which is then kept.
  Result<HttpResponse> Get(std::stop_token stop, const std::string& url, const Fetch& fetch);
  // Starts `fetch` for `url` beside the caller unless the URL is known; a
  // later Get() waits for its answer.
  void Prefetch(std::stop_token stop, const std::string& url, Fetch fetch);

 private:
  using Answer = std::shared_future<Result<HttpResponse>>;

  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::stop_source ending_;
  std::vector<std::future<void>> lookAheads_;
};

}  // namespace lumvex::modrinth
