#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/sleep.h"
#include "http/transport.h"
#include "modrinth/http_exchange.h"
#include "modrinth/params.h"
#include "modrinth/rate_limiter.h"
#include "modrinth/records.h"

namespace lumvex::modrinth {

struct ClientOptions {
  std::string baseURL;       // ends in "/v2"
  std::string contactEmail;  // named in the User-Agent header
  // Covers the whole exchange: connecting, sending, waiting and reading.
  std::chrono::milliseconds timeout{15000};
  // Waits between attempts of one request (see RetrySchedule); false when
  // a stop ended the wait. Tests put a recorder in its place.
  std::function<bool(std::stop_token, std::chrono::milliseconds)> wait = SleepFor;
  // Shows a console notice; none when empty.
  std::function<void(const std::string&)> notice;
  // The run's HTTP transport, shared with the downloads; the client makes
  // one of its own when none is given.
  std::shared_ptr<http::Transport> transport;
  // Keep every GET answer of the client's life by URL (see AnswerMemo): a
  // client serves one run.
  bool memo = false;
  // Keep under the service's rate limit (see Pacer).
  bool pace = false;
};

// The options of the program's client: the API address and contact address
// fixed at build time, the 15-second time-out, the memo and the pacing.
ClientOptions DefaultClientOptions();

// The Modrinth API v2 client. It keeps its connections alive across calls
// and records the rate-limit figures the service reports. Each
// operation is one GET exchange; `stop` aborts it. On failure no record is
// returned; an error the service reported in a JSON body carries its
// APIError (Error::FindApiError), and any failing status is available
// through Error::HttpStatus.
class Client {
 public:
  ~Client();
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;

  // The project with this ID or slug.
  Result<DetailedProject> Get(std::stop_token stop, const std::string& idOrSlug);
  // The versions of a project, filtered by `filter` when given.
  Result<std::vector<Version>> GetVersions(std::stop_token stop, const std::string& idOrSlug,
                                           const std::optional<GetVersionsReq>& filter = std::nullopt);
  Result<Version> GetVersion(std::stop_token stop, const std::string& versionID);
  // Bulk look-ups: the projects named by these IDs or slugs, and the
  // versions with these IDs, at most kBulkLimit to a request. The service
  // answers in an order of its own and leaves unknown names out.
  static constexpr std::size_t kBulkLimit = 100;
  Result<std::vector<DetailedProject>> GetProjects(std::stop_token stop, const std::vector<std::string>& idsOrSlugs);
  Result<std::vector<Version>> GetVersionsByID(std::stop_token stop, const std::vector<std::string>& versionIDs);
  // Fails with "empty query" or "limit must be <=100" before sending anything.
  Result<SearchRes> Search(std::stop_token stop, SearchPar params);
  // The Minecraft versions the service knows, newest first.
  Result<std::vector<GameVersion>> GetGameVersions(std::stop_token stop);
  // The version holding the file with this SHA-512 digest (lower-case hex).
  Result<GetFileByHashResp> GetFileByHash(std::stop_token stop, const std::string& sha512);
  // The same for many digests, kBulkLimit to a request (POST version_files):
  // the version of each file by its digest; digests the service does not
  // know are left out. `algorithm` is "sha512" or "sha1", the digests' kind.
  Result<std::map<std::string, GetFileByHashResp>> GetFilesByHash(std::stop_token stop,
                                                                  const std::vector<std::string>& digests,
                                                                  std::string_view algorithm = "sha512");
  // For each digest, the newest version of its file's project that lists
  // one of `loaders` (any loader when empty) and one of `gameVersions`, of
  // one of `versionTypes` (any type when empty), kBulkLimit digests to a
  // request (POST version_files/update); digests
  // the service does not know, or whose project has no such version, are
  // left out.
  Result<std::map<std::string, Version>> GetLatestVersionsByHash(std::stop_token stop,
                                                                 const std::vector<std::string>& sha512s,
                                                                 const std::vector<std::string>& loaders,
                                                                 const std::vector<std::string>& gameVersions,
                                                                 const std::vector<std::string>& versionTypes = {});

  // Start the requests of Get, GetVersions and GetVersion beside the caller
  // (see sendAhead), so that the call itself finds its answer on the way.
  void GetAhead(std::stop_token stop, const std::string& idOrSlug);
  void GetVersionsAhead(std::stop_token stop, const std::string& idOrSlug,
                        const std::optional<GetVersionsReq>& filter = std::nullopt);
  void GetVersionAhead(std::stop_token stop, const std::string& versionID);

  const ClientOptions& Options() const;
  const std::string& BaseURL() const;
  const std::string& ContactEmail() const;
  // The rate-limit figures last recorded; calls on several threads may record them.
  RateLimiter Limiter() const;
  void RecordLimiter(const RateLimiter& figures);
  // Connections its transport opened so far.
  long Connections() const;

  // The transport step of Do: a GET asked before is answered from the
  // memo; otherwise the request waits for its turn under the service's
  // limit (Pacer), is sent with its body decoded as JSON while it arrives,
  // and is sent again after a rate limit or a transient fault as
  // RetrySchedule decides; the last outcome counts. A wait of more than a
  // second for the rate limit is announced through the notice.
  Result<HttpResponse> send(std::stop_token stop, const http::Request& request);
  // Starts a GET beside the caller, so that a later send() of it finds the
  // answer on its way. Does nothing without the memo.
  void sendAhead(std::stop_token stop, const http::Request& request);

 private:
  friend Result<Client> NewClient(ClientOptions options);
  struct Impl;
  explicit Client(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

// A client with a fresh RateLimiter (Limit 0, Remain 300, Reset 0).
Result<Client> NewClient(ClientOptions options);

}  // namespace lumvex::modrinth
