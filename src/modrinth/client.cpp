#include "modrinth/client.h"

#include "base/build_info.h"
#include "modrinth/curl_transport.h"

namespace lumvex::modrinth {

struct Client::Impl {
  ClientOptions options;
  RateLimiter limiter;
  std::unique_ptr<CurlTransport> transport;
};

ClientOptions DefaultClientOptions() {
  return ClientOptions{.baseURL = build::kApiBaseURL, .contactEmail = build::kContactEmail};
}

Result<Client> NewClient(ClientOptions options) {
  LUMVEX_TRY_ASSIGN(std::unique_ptr<CurlTransport> transport, CurlTransport::Create(options.timeout));
  return Client(std::make_unique<Client::Impl>(Client::Impl{std::move(options), RateLimiter{}, std::move(transport)}));
}

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

const ClientOptions& Client::Options() const { return impl_->options; }
const std::string& Client::BaseURL() const { return impl_->options.baseURL; }
const std::string& Client::ContactEmail() const { return impl_->options.contactEmail; }
RateLimiter& Client::Limiter() { return impl_->limiter; }
long Client::Connections() const { return impl_->transport->Connections(); }

Result<HttpResponse> Client::exchange(std::stop_token stop, const HttpRequest& request) {
  return impl_->transport->Perform(std::move(stop), request);
}

}  // namespace lumvex::modrinth
