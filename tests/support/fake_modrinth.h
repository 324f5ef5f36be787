#pragma once

#include <httplib.h>
#include <boost/json/object.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_http_server.h"

namespace lumvex::testing {

// An answer's body made while it is sent, in chunks without a Content-Length: `head`, then
// `piece` `repeats` times (kEndless: until the client hangs up), then `tail`. It costs the server
// a chunk of memory however long it grows.
struct GeneratedBody {
  static constexpr std::int64_t kEndless = -1;
  std::string head;
  std::string piece;  // not empty
  std::int64_t repeats = kEndless;
  std::string tail;
  std::string contentType = "application/json";
};

// A file that a version lists. AddFile makes one whose URL, digests and size
// match bytes the server then serves; tests may also write one by hand
// (pointing nowhere, or with a wrong digest on purpose).
struct FakeFile {
  std::string filename;
  std::string url;
  std::string sha1;
  std::string sha512;  // lower-case hexadecimal
  std::int64_t size = 0;
  bool primary = true;
  std::string fileType;  // empty: null
};

struct FakeDependency {
  std::string versionId;  // empty: null
  std::string projectId;  // empty: null
  std::string fileName;   // empty: null
  std::string dependencyType = "required";
};

struct FakeVersion {
  std::string id;
  std::string versionNumber;
  std::vector<std::string> gameVersions;
  std::vector<std::string> loaders;
  std::string environment;  // empty: "unknown", as the service says for undeclared sides
  std::vector<FakeFile> files;
  std::vector<FakeDependency> dependencies;
  std::string name;  // empty: the version number
  bool featured = false;
  std::string versionType = "release";
  std::string datePublished = "2024-01-01T00:00:00Z";
};

struct FakeProject {
  std::string id;
  std::string slug;
  std::string title;
  // The real kind; plugins and data packs are answered as "mod", as the v2
  // API does, their kind showing in the project's loaders.
  std::string projectType = "mod";
  std::string clientSide = "required";
  std::string serverSide = "required";
  std::string author = "author";
  std::string description;
};

// A Modrinth API v2 stand-in on 127.0.0.1, fed from small fixtures:
//
//   FakeModrinth modrinth;
//   modrinth.AddProject({"AANobbMI", "sodium", "Sodium"});
//   FakeFile jar = modrinth.AddFile("sodium-0.5.jar", "jar bytes");
//   modrinth.AddVersion("AANobbMI", {"v1", "0.5.0", {"1.20.1"}, {"fabric"}, "", {jar}});
//   client options: .baseURL = modrinth.BaseURL()
//
// It answers, like the live service (GET, and POST where noted):
//   /v2/project/{id|slug}          the project ("versions" lists its version IDs; "game_versions"
//                                  and "loaders" gather those of its versions); slugs match
//                                  without regard to case
//   /v2/project/{id|slug}/version  its versions in the order added (add newest first), filtered by
//                                  the JSON-list parameters game_versions and loaders (a version
//                                  passes when it lists any of the given values) and featured
//   /v2/version/{id}               one version
//   /v2/projects?ids=[...]         the projects named by ID or slug, in the order added; unknown
//                                  ones left out
//   /v2/versions?ids=[...]         the versions with these IDs, likewise
//   /v2/search                     projects whose slug, title or description contains the query
//                                  (ignoring case), filtered by facets "versions:", "project_type:"
//                                  and "categories:" (loaders); offset and limit (default 10)
//   /v2/version_file/{hash}        the version holding a file with that digest; ?algorithm=sha512
//                                  or sha1 (the default)
//   POST /v2/version_files         body {"hashes":[...],"algorithm":"sha512"}: an object from each
//                                  known digest to the version holding that file; unknown
//                                  digests are left out
//   POST /v2/version_files/update  body {"hashes":[...],"algorithm":"sha512","loaders":[...],
//                                  "game_versions":[...],"version_types":[...]} (the lists optional):
//                                  an object from each known digest to the newest version (by
//                                  date_published, the first listed among equals) of that file's
//                                  project listing one of the loaders and one of the game versions,
//                                  of one of the types; digests without one are left out
//   /files/{name}                  the bytes given to AddFile, with Content-Length
// Unknown projects, versions, digests and files give 404 with an empty body; malformed filter
// parameters give 400 with a JSON error body. API answers carry x-ratelimit-limit 300,
// x-ratelimit-remaining counting down and x-ratelimit-reset 60. As the v2 API does, project
// records and search hits type plugins and data packs "mod", and every version carries an
// "environment" ("unknown" when the fixture gives none).
//
// Misbehaviour is set per path (the decoded path, without the query): Override replaces the
// answer, Generate replaces it with a body made while it is sent, Delay holds it back, Truncate
// cuts its body short. Every request is recorded.
class FakeModrinth {
 public:
  FakeModrinth();
  // On a fixed port, for tests of the built binary, whose API address is fixed at build time;
  // `threads` as for FakeHttpServer.
  explicit FakeModrinth(int port, int threads = 0);
  ~FakeModrinth();
  FakeModrinth(const FakeModrinth&) = delete;
  FakeModrinth& operator=(const FakeModrinth&) = delete;

  // "http://127.0.0.1:PORT/v2"
  std::string BaseURL() const;
  int Port() const { return http_.Port(); }
  FakeHttpServer& Http() { return http_; }

  void AddProject(FakeProject project);
  // Appends a version to the project's list. Fails the test if the project is unknown.
  void AddVersion(const std::string& projectId, FakeVersion version);
  // Puts a version at the head of the project's list: published after every other one.
  void ReleaseVersion(const std::string& projectId, FakeVersion version);
  // Stores bytes under /files/<name>; the result carries URL, digests and size.
  FakeFile AddFile(const std::string& name, const std::string& bytes);

  // Answers GET `path` with this status, body and headers instead (Content-Type
  // application/json unless the headers give one). No rate-limit headers are added.
  void Override(const std::string& path, int status, std::string body, httplib::Headers headers = {});
  // Answers every GET of `path` with status 200 and this body instead (before any Override).
  void Generate(const std::string& path, GeneratedBody body);
  // Answers the next `times` GETs of `path` so (before any Override), then as before.
  void OverrideNext(const std::string& path, int times, int status, std::string body, httplib::Headers headers = {});
  // The live rate limiter's answer to the next `times` GETs of `path`: 429, the body
  // "rate limit exceeded; retry after N milliseconds" and the x-ratelimit-* headers.
  void Throttle(const std::string& path, int times, std::chrono::milliseconds retryAfter);
  // Waits this long before answering GET `path` (woken early when the server stops).
  void Delay(const std::string& path, std::chrono::milliseconds delay);
  // Runs `action` once, when the next GET of `path` arrives, before it is answered: what
  // another program does while a command waits for that answer.
  void WhileAnswering(const std::string& path, std::function<void()> action);
  // Sends the full Content-Length but only the first `bytes` of the body, then closes;
  // for the next `times` GETs of `path`, or for every one.
  static constexpr int kEveryTime = -1;
  void Truncate(const std::string& path, std::size_t bytes, int times = kEveryTime);

  // Answers API requests as the live service's limiter does: 300 a minute, a burst of 300, one
  // more allowed every 200 ms; a request over the limit gets 429, the body "rate limit exceeded;
  // retry after N milliseconds" (N until the next one is allowed) and the x-ratelimit-* headers.
  void EnforceRateLimit();
  // Gives the limiter its whole burst back, as a quiet minute would, and forgets its refusals.
  void RefillLimiter();
  // How many requests the limiter refused since it was enforced or last refilled.
  int LimiterRefusals() const;
  // Waits this long before answering every API request, on top of any Delay of its path: the
  // round trip to a distant service.
  void DelayEveryAnswer(std::chrono::milliseconds delay);

  std::vector<RecordedRequest> Requests() const { return http_.Requests(); }
  // The recorded requests for one path.
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  // The bodies of the requests to one path that had one, in the order they came.
  std::vector<std::string> BodiesTo(const std::string& path) const;
  void ClearRequests();

 private:
  struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    httplib::Headers headers;
  };
  struct Misbehaviour {
    std::optional<Answer> answer;
    std::optional<GeneratedBody> generated;
    std::deque<Answer> nextAnswers;
    std::chrono::milliseconds delay{0};
    std::optional<std::size_t> truncateAt;
    int truncations = kEveryTime;  // how many answers are still cut
    std::function<void()> whileAnswering;
  };
  struct StoredProject {
    FakeProject project;
    std::vector<FakeVersion> versions;
  };

  void registerRoutes();
  void handle(const httplib::Request& req, httplib::Response& res);
  Answer route(const httplib::Request& req);
  Answer apiAnswer(int status, std::string body);
  // The 429 answer when the limiter refuses a request now; counts it otherwise.
  std::optional<Answer> overLimit();

  const StoredProject* findProject(const std::string& idOrSlug) const;
  Answer projectAnswer(const StoredProject& stored) const;
  boost::json::object projectJSON(const StoredProject& stored) const;
  // GET /v2/projects?ids= (projects) or /v2/versions?ids=.
  Answer bulkAnswer(const httplib::Request& req, bool projects) const;
  Answer versionsAnswer(const StoredProject& stored, const httplib::Request& req) const;
  Answer versionAnswer(const std::string& id) const;
  Answer gameVersionsAnswer() const;
  Answer searchAnswer(const httplib::Request& req) const;
  Answer fileByHashAnswer(const std::string& hash, const httplib::Request& req) const;
  Answer filesByHashAnswer(const httplib::Request& req) const;
  Answer latestByHashAnswer(const httplib::Request& req) const;

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> bodies_;  // by path
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::vector<StoredProject> projects_;
  std::map<std::string, std::string> files_;
  std::map<std::string, Misbehaviour> misbehaviour_;
  int apiAnswers_ = 0;
  bool limited_ = false;
  int refusals_ = 0;
  std::chrono::milliseconds answerDelay_{0};
  // When the limiter's allowance would be whole again with no further request.
  std::optional<std::chrono::steady_clock::time_point> allowanceFull_;
  // Last, so that it goes first: it stops the server and waits for the
  // handlers, which use everything above.
  FakeHttpServer http_;
};

}  // namespace lumvex::testing
