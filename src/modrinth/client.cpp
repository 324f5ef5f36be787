#include "modrinth/client.h"

#include <fmt/format.h>

#include "base/build_info.h"
#include "modrinth/json_body.h"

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

}  // namespace

struct Client::Impl {
  ClientOptions options;
  RateLimiter limiter;
};

ClientOptions DefaultClientOptions() {
  return ClientOptions{.baseURL = build::kApiBaseURL, .contactEmail = build::kContactEmail};
}

Result<Client> NewClient(ClientOptions options) {
  if (!options.transport) {
    LUMVEX_TRY_ASSIGN(options.transport, http::Transport::Create());
  }
  return Client(std::make_unique<Client::Impl>(Client::Impl{std::move(options), RateLimiter{}}));
}

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

const ClientOptions& Client::Options() const { return impl_->options; }
const std::string& Client::BaseURL() const { return impl_->options.baseURL; }
const std::string& Client::ContactEmail() const { return impl_->options.contactEmail; }
RateLimiter& Client::Limiter() { return impl_->limiter; }
long Client::Connections() const { return impl_->options.transport->Connections(); }

Result<HttpResponse> Client::exchange(std::stop_token stop, const http::Request& request) {
  JsonReceiver receiver(http::Describe(request));
  LUMVEX_TRY_ASSIGN(http::Response head, impl_->options.transport->Perform(std::move(stop), request, receiver));
  HttpResponse response;
  static_cast<http::Response&>(response) = std::move(head);
  response.body = receiver.Finish();
  return response;
}

}  // namespace lumvex::modrinth
