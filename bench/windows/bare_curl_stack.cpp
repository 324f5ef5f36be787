/*
 * Fetches URLs with plain libcurl calls behind the HttpStack interface. Single requests run on one
 * easy handle, batches on a set of easy handles driven by one multi handle; all of them live as
 * long as the stack, so later calls can reuse open connections. Both paths share the option setup
 * and the status check, which fails an answer other than 200.
 */
#include "bare_curl_stack.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <optional>
#include <vector>

namespace lumvex::bench {
namespace {

// A return value other than the offered byte count would make libcurl abort the transfer with a
// write error.
std::size_t append(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// The options of one request, as the transport sets the same ones.
void configure(CURL* easy, const http::Request& request, curl_slist* headers, std::string& body) {
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  // With gzip, libcurl also decodes the answer, so body gets plain bytes. nullptr must be set
  // explicitly, because a reused handle keeps the option of its previous request.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, request.compressed ? "gzip" : nullptr);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 32L * 1024);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
}

// The caller frees the list, and only after the transfer, since libcurl keeps the pointer without
// copying. No headers gives nullptr, which curl_slist_free_all accepts.
curl_slist* headerList(const http::Request& request) {
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  return headers;
}

Result<void> checkStatus(CURL* easy, const http::Request& request) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return Fail(fmt::format("{}: status {}", http::Describe(request), status));
  return {};
}

class Stack final : public HttpStack {
 public:
  Stack(CURL* easy, CURLM* multi) : easy_(easy), multi_(multi) {}
  ~Stack() override {
    for (CURL* easy : batch_) curl_easy_cleanup(easy);
    curl_multi_cleanup(multi_);
    curl_easy_cleanup(easy_);
  }

  std::string_view Name() const override { return "bare-libcurl"; }

  Result<std::string> Fetch(const http::Request& request) override {
    std::string body;
    curl_slist* headers = headerList(request);
    configure(easy_, request, headers, body);
    const CURLcode code = curl_easy_perform(easy_);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) return Fail(fmt::format("{}: {}", http::Describe(request), curl_easy_strerror(code)));
    LUMVEX_TRY(checkStatus(easy_, request));
    return body;
  }

  Result<std::vector<std::string>> FetchAll(const std::vector<http::Request>& requests, std::size_t inFlight) override {
    // Handles kept from batch to batch, so their connections stay in the multi's pool as the transport's do.
    while (batch_.size() < inFlight) batch_.push_back(curl_easy_init());
    // Not resized once transfers run, because libcurl holds the addresses of these strings.
    std::vector<std::string> bodies(requests.size());
    std::vector<curl_slist*> headers(requests.size());
    std::vector<std::size_t> idle(batch_.size());
    for (std::size_t i = 0; i < idle.size(); ++i) idle[i] = i;
    std::vector<std::size_t> positionOf(batch_.size());
    std::optional<Error> failure;
    std::size_t next = 0, running = 0;
    // After a failure nothing new starts, but running transfers are drained so that their handles
    // are detached and header lists freed. With 5 requests and 2 handles, requests 0 and 1 start
    // first, and request 2 takes the first slot that comes free.
    while (running > 0 || (!failure && next < requests.size())) {
      for (; !failure && !idle.empty() && next < requests.size(); ++next, ++running) {
        const std::size_t slot = idle.back();
        idle.pop_back();
        positionOf[slot] = next;
        headers[next] = headerList(requests[next]);
        configure(batch_[slot], requests[next], headers[next], bodies[next]);
        // The slot number travels as the private pointer, so a finished message leads back to its
        // slot and, through positionOf, to its request.
        curl_easy_setopt(batch_[slot], CURLOPT_PRIVATE, reinterpret_cast<char*>(slot));
        curl_multi_add_handle(multi_, batch_[slot]);
      }
      int active = 0;
      curl_multi_perform(multi_, &active);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* slotData = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slotData);
        const auto slot = reinterpret_cast<std::size_t>(slotData);
        const std::size_t position = positionOf[slot];
        Result<void> done = message->data.result == CURLE_OK
                                ? checkStatus(batch_[slot], requests[position])
                                : Fail(fmt::format("{}: {}", http::Describe(requests[position]),
                                                   curl_easy_strerror(message->data.result)));
        if (!done && !failure) failure = std::move(done).error();
        // Removing the handle invalidates message, so its result is read before this. The headers
        // are freed once the handle no longer uses them.
        curl_multi_remove_handle(multi_, batch_[slot]);
        curl_slist_free_all(headers[position]);
        idle.push_back(slot);
        --running;
      }
      // Waits at most a second for socket activity. With nothing running the wait is skipped, and
      // the next pass starts more requests or ends the loop.
      if (running > 0) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    if (failure) return Fail(std::move(*failure));
    return bodies;
  }

 private:
  CURL* easy_;
  CURLM* multi_;
  std::vector<CURL*> batch_;
};

}  // namespace

Result<std::unique_ptr<HttpStack>> BareCurlStack() {
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) return Fail("cannot make libcurl handles");
  // Transfers that need a connection beyond this limit wait inside libcurl.
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, http::Transport::kMaxHostConnections);
  return std::make_unique<Stack>(easy, multi);
}

}  // namespace lumvex::bench
