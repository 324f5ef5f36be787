/*
 * Answers HTTP requests from projects, versions and file bytes held in memory, in the shapes of
 * the Modrinth v2 API, and misbehaves per path on demand. Tests fill the store and set the
 * misbehaviour through the public methods, while handle() runs on the server's threads, so one
 * mutex guards the shared state. A request passes through handle(), which applies one-time
 * actions, delays, generated bodies, set answers and the rate limit in that order, and then
 * route(), which picks the method that builds the JSON. The answer is copied out under the lock
 * and sent after it is released.
 */
#include "support/fake_modrinth.h"

#include <gtest/gtest.h>
#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <utility>

#include "support/digest.h"

namespace lumvex::testing {
namespace {

namespace json = boost::json;

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char of a non-ASCII byte can be.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Percent-encodes each byte outside the unreserved set, a slash included, so that a name stays one
// path segment: "a b+c.jar" becomes "a%20b%2Bc.jar". The server decodes the path again before
// route() looks the name up.
std::string escapePath(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned char so that c >> 4 stays within 0 to 15; a negative char would index
  // outside kHex.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// The v2 API reports plugins and data packs as "mod"; their loaders tell.
std::string v2ProjectType(const std::string& type) { return type == "plugin" || type == "datapack" ? "mod" : type; }

// Fake data marks a missing text by leaving it empty; the API's clients see null for it, not "".
json::value textOrNull(const std::string& text) { return text.empty() ? json::value(nullptr) : json::value(text); }

json::array textList(const std::vector<std::string>& texts) { return json::array(texts.begin(), texts.end()); }

// Keeps the order in which values first appear, so lists built from a project's versions follow
// the order of those versions.
void addUnique(std::vector<std::string>& into, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    if (std::ranges::find(into, value) == into.end()) into.push_back(value);
  }
}

// An empty `wanted` gives false, not true, so callers for whom an empty filter means "no filter"
// must test for that first.
bool sharesAny(const std::vector<std::string>& have, const std::vector<std::string>& wanted) {
  return std::ranges::any_of(wanted, [&](const std::string& w) { return std::ranges::find(have, w) != have.end(); });
}

json::value fileJSON(const FakeFile& file) {
  return json::object{
      {"hashes", json::object{{"sha1", file.sha1}, {"sha512", file.sha512}}},
      {"url", file.url},
      {"filename", file.filename},
      {"primary", file.primary},
      {"size", file.size},
      {"file_type", textOrNull(file.fileType)},
  };
}

// The project's ID is passed in because a FakeVersion is stored beneath its project. A version
// without a name is shown under its version number.
json::value versionJSON(const std::string& projectId, const FakeVersion& version) {
  json::array files, dependencies;
  for (const FakeFile& file : version.files) files.push_back(fileJSON(file));
  for (const FakeDependency& dependency : version.dependencies) {
    dependencies.push_back(json::object{
        {"version_id", textOrNull(dependency.versionId)},
        {"project_id", textOrNull(dependency.projectId)},
        {"file_name", textOrNull(dependency.fileName)},
        {"dependency_type", dependency.dependencyType},
    });
  }
  json::object out{
      {"id", version.id},
      {"project_id", projectId},
      {"author_id", "fakeauthor"},
      {"name", version.name.empty() ? version.versionNumber : version.name},
      {"version_number", version.versionNumber},
      {"game_versions", textList(version.gameVersions)},
      {"loaders", textList(version.loaders)},
      {"featured", version.featured},
      {"changelog", "Changes of " + version.versionNumber},
      {"changelog_url", nullptr},
      {"date_published", version.datePublished},
      {"downloads", 1000},
      {"version_type", version.versionType},
      {"status", "listed"},
      {"requested_status", nullptr},
      {"files", std::move(files)},
      {"dependencies", std::move(dependencies)},
  };
  // The live service sends "unknown" for versions whose sides were never declared.
  out["environment"] = version.environment.empty() ? "unknown" : version.environment;
  return out;
}

// A JSON list of texts, or nullopt when the value is anything else.
std::optional<std::vector<std::string>> textsOf(const json::value& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> texts;
  for (const json::value& item : value.get_array()) {
    // One item that is not a text refuses the whole list; the callers answer 400 instead of using
    // the rest.
    if (!item.is_string()) return std::nullopt;
    texts.emplace_back(item.get_string());
  }
  return texts;
}

// The JSON value of a query parameter: null when it is absent, nullopt when it is not JSON.
std::optional<json::value> jsonParam(const httplib::Request& req, const std::string& name) {
  // A parameter holding the literal null gives the same result as an absent one, so a caller that
  // requires the parameter must also ask has_param().
  if (!req.has_param(name)) return json::value(nullptr);
  boost::system::error_code error;
  json::value parsed = json::parse(req.get_param_value(name), error);
  if (error) return std::nullopt;
  return parsed;
}

// A parameter holding a JSON list of texts; absent gives the empty list.
std::optional<std::vector<std::string>> listParam(const httplib::Request& req, const std::string& name) {
  std::optional<json::value> param = jsonParam(req, name);
  if (!param) return std::nullopt;
  return param->is_null() ? std::vector<std::string>{} : textsOf(*param);
}

// A decimal parameter, `fallback` when absent, nullopt when malformed.
std::optional<std::size_t> numberParam(const httplib::Request& req, const std::string& name, std::size_t fallback) {
  if (!req.has_param(name)) return fallback;
  std::string text = req.get_param_value(name);
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "10x", "-1" and an empty value are malformed, and a number
  // too large for size_t reports an error of its own.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The facets parameter: a JSON list of lists of texts.
std::optional<std::vector<std::vector<std::string>>> facetsParam(const httplib::Request& req) {
  std::optional<json::value> param = jsonParam(req, "facets");
  if (!param || !(param->is_null() || param->is_array())) return std::nullopt;
  std::vector<std::vector<std::string>> groups;
  // Both arms of the conditional end in a temporary array, which the loop keeps alive until it
  // finishes. An absent parameter gives no groups, and so no restriction.
  for (const json::value& group : param->is_array() ? param->get_array() : json::array{}) {
    std::optional<std::vector<std::string>> expressions = textsOf(group);
    if (!expressions) return std::nullopt;
    groups.push_back(std::move(*expressions));
  }
  return groups;
}

// Answers 200 with `body`, made a chunk at a time as the client takes it.
void sendGenerated(GeneratedBody body, httplib::Response& res) {
  // A target, not a cap: a chunk takes whole pieces until it reaches this size, so it can
  // overshoot by part of a piece. With 10-byte pieces and no head, 6554 of them make a chunk of
  // 65540 bytes.
  constexpr std::size_t kChunkBytes = 64 * 1024;
  // The server calls the provider again for each chunk, so what has been sent must outlive a
  // single call. It sits behind a shared pointer because the lambda cannot change its own
  // captures.
  struct Progress {
    GeneratedBody body;
    bool begun = false;
    std::int64_t piecesSent = 0;
  };
  res.status = 200;
  // Copied first, since `body` is moved from in the same call that takes the content type, and the
  // order in which arguments are evaluated is not fixed.
  const std::string contentType = body.contentType;
  res.set_chunked_content_provider(
      contentType,
      [progress = std::make_shared<Progress>(Progress{.body = std::move(body)})](std::size_t, httplib::DataSink& sink) {
        const GeneratedBody& generated = progress->body;
        // The head goes out once, at the start of the first chunk, and counts towards that chunk's
        // size.
        std::string chunk = progress->begun ? "" : generated.head;
        progress->begun = true;
        const auto more = [&] {
          return generated.repeats == GeneratedBody::kEndless || progress->piecesSent < generated.repeats;
        };
        for (; chunk.size() < kChunkBytes && more(); ++progress->piecesSent) chunk += generated.piece;
        // Asked after the loop, so the tail travels in the same chunk as the last piece; with zero
        // repeats, head and tail leave together. For kEndless this stays false, and the answer
        // ends only when the connection does.
        const bool last = !more();
        if (last) chunk += generated.tail;
        // A failed write is the client gone: false ends the answer.
        if (!chunk.empty() && !sink.write(chunk.data(), chunk.size())) return false;
        // Ends the chunked encoding properly; without it the client would go on waiting for
        // another chunk.
        if (last) sink.done();
        return true;
      });
}

}  // namespace

FakeModrinth::FakeModrinth() { registerRoutes(); }

FakeModrinth::FakeModrinth(int port, int threads) : http_(port, threads) { registerRoutes(); }

// Runs before the members are destroyed, and so before http_ stops its server and joins its
// thread. A handler still sleeping out a delay would hold that up for the rest of its time.
FakeModrinth::~FakeModrinth() {
  {
    // The flag is set under the mutex so that a handler cannot test it, find it false and then
    // miss the notification before it starts to wait.
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
}

void FakeModrinth::registerRoutes() {
  // One connection must serve a whole test, as it serves a whole command.
  http_.Server().set_keep_alive_max_count(1'000'000);
  // One pattern takes every GET path, so unknown paths reach handle() too and can be overridden,
  // delayed and recorded like the known ones.
  http_.Server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  http_.Server().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
}

// Only the API lives under /v2. File links from AddFile() start at the server's root, which keeps
// downloads out of the rate limit and out of DelayEveryAnswer().
std::string FakeModrinth::BaseURL() const { return http_.BaseURL() + "/v2"; }

void FakeModrinth::AddProject(FakeProject project) {
  std::lock_guard lock(mutex_);
  // Duplicates are not refused: lookups by ID or slug stop at the first match, so a later project
  // with the same ID can't be reached that way.
  projects_.push_back({std::move(project), {}});
}

void FakeModrinth::AddVersion(const std::string& projectId, FakeVersion version) {
  std::lock_guard lock(mutex_);
  auto stored = std::ranges::find_if(projects_, [&](const StoredProject& p) { return p.project.id == projectId; });
  // ASSERT_NE returns from the function when it fails, so the end iterator is not dereferenced
  // below. It compiles only in functions that return void.
  ASSERT_NE(stored, projects_.end()) << "fake modrinth: no project " << projectId;
  // Appended, so versions added this way are listed in the order of the calls; add the newest
  // first for a list that runs newest first.
  stored->versions.push_back(std::move(version));
}

void FakeModrinth::ReleaseVersion(const std::string& projectId, FakeVersion version) {
  std::lock_guard lock(mutex_);
  auto stored = std::ranges::find_if(projects_, [&](const StoredProject& p) { return p.project.id == projectId; });
  ASSERT_NE(stored, projects_.end()) << "fake modrinth: no project " << projectId;
  // Goes to the front, where versionsAnswer() lists it first and searchAnswer() takes it as
  // latest_version. latestByHashAnswer() goes by datePublished instead, so a release meant as an
  // update needs a later date as well.
  stored->versions.insert(stored->versions.begin(), std::move(version));
}

// The bytes are served at once, but no version refers to them until the caller puts the returned
// FakeFile into one. Adding a name again replaces the bytes served, while a FakeFile returned
// earlier keeps the old digests and size.
FakeFile FakeModrinth::AddFile(const std::string& name, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  files_[name] = bytes;
  return FakeFile{
      .filename = name,
      .url = http_.BaseURL() + "/files/" + escapePath(name),
      .sha1 = HexDigestOf(DigestKind::SHA1, bytes),
      .sha512 = HexDigestOf(DigestKind::SHA512, bytes),
      .size = static_cast<std::int64_t>(bytes.size()),
  };
}

// `path` is compared with the decoded request path without its query, so API paths are given with
// their prefix, as in "/v2/search". The answer stands for later requests until another Override()
// of the same path replaces it.
void FakeModrinth::Override(const std::string& path, int status, std::string body, httplib::Headers headers) {
  Answer answer{.status = status, .body = std::move(body)};
  // handle() hands the content type to the server together with the body, so it is moved out of
  // the plain headers.
  if (auto type = headers.find("Content-Type"); type != headers.end()) {
    answer.contentType = type->second;
    headers.erase(type);
  }
  answer.headers = std::move(headers);
  std::lock_guard lock(mutex_);
  misbehaviour_[path].answer = std::move(answer);
}

void FakeModrinth::Generate(const std::string& path, GeneratedBody body) {
  // An empty piece repeated without end would add nothing to a chunk, and the loop that fills it
  // would not finish.
  EXPECT_FALSE(body.piece.empty()) << "fake modrinth: a generated body needs a piece to repeat";
  std::lock_guard lock(mutex_);
  misbehaviour_[path].generated = std::move(body);
}

void FakeModrinth::OverrideNext(const std::string& path, int times, int status, std::string body,
                                httplib::Headers headers) {
  Answer answer{.status = status, .body = std::move(body), .headers = std::move(headers)};
  std::lock_guard lock(mutex_);
  // Calls add up: two 500s followed by one 503 are given in that order, one per request. Once the
  // queue is empty, the path returns to its standing override or its normal answer.
  for (int i = 0; i < times; ++i) misbehaviour_[path].nextAnswers.push_back(answer);
}

// Queues refusals worded like those of overLimit(). The wait appears only in the description, so
// 1500 ms reads "retry after 1500 milliseconds". These refusals are not counted by
// LimiterRefusals().
void FakeModrinth::Throttle(const std::string& path, int times, std::chrono::milliseconds retryAfter) {
  OverrideNext(path, times, 429,
               R"({"error":"ratelimit_error","description":"rate limit exceeded; retry after )" +
                   std::to_string(retryAfter.count()) + R"( milliseconds"})",
               {{"x-ratelimit-limit", "300"}, {"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "60"}});
}

void FakeModrinth::EnforceRateLimit() {
  std::lock_guard lock(mutex_);
  limited_ = true;
}

// No stored time means a full allowance, so the next request may start a new burst of 300. Whether
// the limit is enforced at all stays as it was.
void FakeModrinth::RefillLimiter() {
  std::lock_guard lock(mutex_);
  allowanceFull_.reset();
  refusals_ = 0;
}

int FakeModrinth::LimiterRefusals() const {
  std::lock_guard lock(mutex_);
  return refusals_;
}

void FakeModrinth::DelayEveryAnswer(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  answerDelay_ = delay;
}

// Instead of counting tokens, allowanceFull_ keeps the moment at which the allowance would be
// whole again, and each admitted request moves it 200 ms later. It reads and changes shared state,
// so the caller must hold mutex_.
std::optional<FakeModrinth::Answer> FakeModrinth::overLimit() {
  constexpr std::chrono::milliseconds kInterval{200};
  constexpr int kBurst = 300;
  if (!limited_) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  // A moment already past counts as now, so a long idle time does not save up more than the 300
  // requests of one burst.
  const auto full = std::max(allowanceFull_.value_or(now), now);
  // With 300 requests admitted at one instant, `full` is 60 s ahead and allowedAt is 60 - 59.8 =
  // 0.2 s ahead, so the 301st is refused with a wait of 200 ms. The 300th had allowedAt equal to
  // now and passed.
  const auto allowedAt = full - (kBurst - 1) * kInterval;
  if (allowedAt > now) {
    // Rounded up, because a client that waited a rounded-down time would come back just before it
    // is allowed.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(allowedAt - now);
    ++refusals_;
    return Answer{
        .status = 429,
        .body = R"({"error":"ratelimit_error","description":"rate limit exceeded; retry after )" +
                std::to_string(wait.count()) + R"( milliseconds"})",
        .headers = {{"x-ratelimit-limit", "300"}, {"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "60"}}};
  }
  // Only admitted requests move the moment; a refused client that keeps asking does not lengthen
  // its own wait.
  allowanceFull_ = full + kInterval;
  return std::nullopt;
}

void FakeModrinth::Delay(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  misbehaviour_[path].delay = delay;
}

// The action serves one request: handle() takes it out before running it. It runs on a server
// thread, so whatever it touches in the test must allow that.
void FakeModrinth::WhileAnswering(const std::string& path, std::function<void()> action) {
  std::lock_guard lock(mutex_);
  misbehaviour_[path].whileAnswering = std::move(action);
}

void FakeModrinth::Truncate(const std::string& path, std::size_t bytes, int times) {
  std::lock_guard lock(mutex_);
  misbehaviour_[path].truncateAt = bytes;
  // With 2, two requests are cut short and the third gets the whole body. With 0 the count does
  // not run down, and the cut stays in force.
  misbehaviour_[path].truncations = times;
}

std::vector<RecordedRequest> FakeModrinth::RequestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  // Requests() returns a copy, which the loop keeps alive, so moving elements out of it leaves the
  // server's own record whole.
  for (RecordedRequest& request : http_.Requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

// Lists bodies in the order they arrived. Requests without a body are left out, so the count can
// be lower than that of RequestsTo().
std::vector<std::string> FakeModrinth::BodiesTo(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> bodies;
  for (const auto& [to, body] : bodies_) {
    if (to == path) bodies.push_back(body);
  }
  return bodies;
}

void FakeModrinth::ClearRequests() {
  // The two records have separate mutexes, taken here one after the other and not nested.
  // Overrides, delays and the limiter's state are kept.
  http_.ClearRequests();
  std::lock_guard lock(mutex_);
  bodies_.clear();
}

// Several requests can be in here at once on different server threads. The lock is held from the
// start and given up only for the action, during the delay and before the answer is sent.
void FakeModrinth::handle(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex_);
  if (!req.body.empty()) bodies_.emplace_back(req.path, req.body);
  if (auto found = misbehaviour_.find(req.path); found != misbehaviour_.end() && found->second.whileAnswering) {
    // Taken out before it runs, so a request the action itself sends to this path does not start
    // it again. The lock is released because the mutex is not recursive and the action may call
    // methods of this object.
    const std::function<void()> action = std::exchange(found->second.whileAnswering, {});
    lock.unlock();
    action();
    lock.lock();
  }
  // The entry is looked up only now, after the action, so an override the action sets already
  // applies to this answer. The copy lets the rest work without the map, which may change during
  // the delay.
  Misbehaviour misbehaviour;
  if (auto found = misbehaviour_.find(req.path); found != misbehaviour_.end()) {
    misbehaviour = found->second;
    std::deque<Answer>& next = found->second.nextAnswers;
    if (!next.empty()) {
      // Replaces the standing override in the copy only, so the stored one is there again when the
      // queue runs out.
      misbehaviour.answer = std::move(next.front());
      next.pop_front();
    }
    // Counted down after the copy was made, so the request that uses up the last count is still
    // cut itself.
    if (found->second.truncations > 0 && --found->second.truncations == 0) found->second.truncateAt.reset();
  }
  const auto delay = misbehaviour.delay + (req.path.starts_with("/v2/") ? answerDelay_ : std::chrono::milliseconds(0));
  if (delay.count() > 0) {
    // Waiting releases the mutex, so other requests are answered meanwhile. The destructor's flag
    // ends the wait early, and the answer then goes out without the rest of the delay.
    stopping_.wait_for(lock, delay, [this] { return stopped_; });
  }
  // A generated body comes before set answers, the rate limit and truncation. The lock goes first,
  // since making the body can last as long as the client keeps reading.
  if (misbehaviour.generated) {
    lock.unlock();
    sendGenerated(*std::move(misbehaviour.generated), res);
    return;
  }
  Answer answer;
  if (misbehaviour.answer) {
    // A set answer is given before the limiter is asked, so it uses none of the allowance and does
    // not carry the countdown headers added below.
    answer = *misbehaviour.answer;
  } else if (auto refused = req.path.starts_with("/v2/") ? overLimit() : std::nullopt) {
    answer = *refused;
  } else {
    answer = route(req);
    if (req.path.starts_with("/v2/")) {
      ++apiAnswers_;
      answer.headers.emplace("x-ratelimit-limit", "300");
      // Counts down from the number of routed API answers and does not consult overLimit(): the
      // 1st announces 299 remaining, the 300th 0, and the 301st 299 again.
      answer.headers.emplace("x-ratelimit-remaining", std::to_string(299 - (apiAnswers_ - 1) % 300));
      answer.headers.emplace("x-ratelimit-reset", "60");
    }
  }
  lock.unlock();

  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.headers.emplace(name, value);
  // A cut at or beyond the end of the body changes nothing, and the answer goes out whole.
  if (misbehaviour.truncateAt && *misbehaviour.truncateAt < answer.body.size()) {
    const std::size_t keep = *misbehaviour.truncateAt;
    // Taken before the body moves into the provider.
    const std::size_t announced = answer.body.size();
    // The full length is announced but only `keep` bytes are sent. For a body of 1000 cut at 400,
    // the first call writes 400 bytes, and the second, at offset 400, returns false, so the client
    // sees the connection close 600 bytes early.
    res.set_content_provider(
        announced, answer.contentType,
        [body = std::move(answer.body), keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset < keep) sink.write(body.data() + offset, keep - offset);
          return offset < keep;  // false drops the connection
        });
  } else if (!answer.body.empty()) {
    res.set_content(answer.body, answer.contentType);
  }
}

// Reads the stored projects and files, so the caller must hold mutex_. Answers come back by value
// and stay good after the lock is released.
FakeModrinth::Answer FakeModrinth::route(const httplib::Request& req) {
  static const Answer kNotFound{.status = 404};
  const std::string& path = req.path;
  if (path.starts_with("/files/")) {
    auto file = files_.find(path.substr(7));
    if (file == files_.end()) return kNotFound;
    return Answer{.body = file->second, .contentType = "application/octet-stream"};
  }
  if (path == "/v2/search") return searchAnswer(req);
  if (path == "/v2/tag/game_version") return gameVersionsAnswer();
  if (path == "/v2/projects") return bulkAnswer(req, true);
  if (path == "/v2/versions") return bulkAnswer(req, false);
  // The closing slash in these prefixes keeps version_file, version_files and version apart. A GET
  // of /v2/version_files matches none of them and ends as 404.
  if (path.starts_with("/v2/version_file/")) return fileByHashAnswer(path.substr(17), req);
  if (path == "/v2/version_files" && req.method == "POST") return filesByHashAnswer(req);
  if (path == "/v2/version_files/update" && req.method == "POST") return latestByHashAnswer(req);
  if (path.starts_with("/v2/version/")) return versionAnswer(path.substr(12));
  if (path.starts_with("/v2/project/")) {
    std::string rest = path.substr(12);
    bool wantsVersions = rest.ends_with("/version");
    // Removes the 8 characters of "/version", leaving the ID or slug: "abc/version" asks for the
    // versions of "abc", and "abc" for the project itself.
    if (wantsVersions) rest.resize(rest.size() - 8);
    const StoredProject* stored = findProject(rest);
    if (stored == nullptr) return kNotFound;
    return wantsVersions ? versionsAnswer(*stored, req) : projectAnswer(*stored);
  }
  return kNotFound;
}

// The service's list: newest first, releases and snapshots together. The
// versions the stored projects name are known too, as they would be.
FakeModrinth::Answer FakeModrinth::gameVersionsAnswer() const {
  struct Known {
    const char* version;
    const char* type;
    const char* date;
  };
  // Nothing sorts these, so a new entry has to go in its place by date. The array is static so
  // that the lambda below can use it without a capture.
  static constexpr Known kKnown[] = {
      {"1.21.11", "release", "2025-12-09T12:00:00Z"}, {"1.21.11-pre1", "snapshot", "2025-11-18T12:00:00Z"},
      {"25w45a", "snapshot", "2025-11-04T12:00:00Z"}, {"1.21.10", "release", "2025-10-07T12:00:00Z"},
      {"1.21.9", "release", "2025-09-30T12:00:00Z"},  {"1.21.8", "release", "2025-07-17T12:00:00Z"},
      {"1.21.7", "release", "2025-06-30T12:00:00Z"},  {"1.21.6", "release", "2025-06-17T12:00:00Z"},
      {"1.21.5", "release", "2025-03-25T12:00:00Z"},  {"1.21.4", "release", "2024-12-03T12:00:00Z"},
      {"1.21.3", "release", "2024-10-23T12:00:00Z"},  {"1.21.2", "release", "2024-10-22T12:00:00Z"},
      {"1.21.1", "release", "2024-08-08T12:00:00Z"},  {"1.21", "release", "2024-06-13T12:00:00Z"},
      {"1.20.6", "release", "2024-04-29T12:00:00Z"},  {"1.20.4", "release", "2023-12-07T12:00:00Z"},
      {"1.20.2", "release", "2023-09-21T12:00:00Z"},  {"1.20.1", "release", "2023-06-12T12:00:00Z"},
      {"1.20", "release", "2023-06-07T12:00:00Z"},    {"1.19.4", "release", "2023-03-14T12:00:00Z"},
      {"1.19.2", "release", "2022-08-05T12:00:00Z"},  {"1.18.2", "release", "2022-02-28T12:00:00Z"},
      {"1.16.5", "release", "2021-01-15T12:00:00Z"},  {"1.12.2", "release", "2017-09-18T12:00:00Z"},
  };
  json::array list;
  std::vector<std::string> listed;
  for (const StoredProject& stored : projects_) {
    for (const FakeVersion& version : stored.versions) addUnique(listed, version.gameVersions);
  }
  // Versions already in the table keep their own type and date; leaving them in `listed` would
  // send them twice.
  std::erase_if(listed, [](const std::string& version) {
    return std::ranges::any_of(kKnown, [&](const Known& known) { return version == known.version; });
  });
  // These come first and carry a date later than the whole table, which keeps the list newest
  // first.
  for (const std::string& version : listed) {
    list.push_back(json::object{
        {"version", version}, {"version_type", "release"}, {"date", "2026-01-01T00:00:00Z"}, {"major", false}});
  }
  for (const Known& known : kKnown) {
    // Goes by length alone: "1.21" has 4 characters and is major, while "1.21.1" and "25w45a" have
    // 6 and are not.
    list.push_back(json::object{{"version", known.version},
                                {"version_type", known.type},
                                {"date", known.date},
                                {"major", std::string_view(known.version).size() <= 4}});
  }
  return Answer{.body = json::serialize(list)};
}

// IDs must match exactly, slugs in any case. The pointer leads into projects_, so it holds only
// while the lock is kept and no project is added.
const FakeModrinth::StoredProject* FakeModrinth::findProject(const std::string& idOrSlug) const {
  for (const StoredProject& stored : projects_) {
    if (stored.project.id == idOrSlug || lower(stored.project.slug) == lower(idOrSlug)) return &stored;
  }
  return nullptr;
}

FakeModrinth::Answer FakeModrinth::projectAnswer(const StoredProject& stored) const {
  return Answer{.body = json::serialize(projectJSON(stored))};
}

json::object FakeModrinth::projectJSON(const StoredProject& stored) const {
  const FakeProject& project = stored.project;
  // The project's lists are gathered from its versions on each call, so a version added between
  // two requests shows up in the second. A project without versions gets empty lists.
  std::vector<std::string> gameVersions, loaders, versionIds;
  for (const FakeVersion& version : stored.versions) {
    addUnique(gameVersions, version.gameVersions);
    addUnique(loaders, version.loaders);
    versionIds.push_back(version.id);
  }
  json::object out{
      {"id", project.id},
      {"slug", project.slug},
      {"title", project.title},
      {"description", project.description},
      {"body", "About " + project.title},
      {"project_type", v2ProjectType(project.projectType)},
      {"client_side", project.clientSide},
      {"server_side", project.serverSide},
      {"team", "fake-team"},
      {"organization", nullptr},
      {"body_url", nullptr},
      {"published", "2023-01-01T00:00:00Z"},
      {"updated", "2024-01-01T00:00:00.123456Z"},
      {"approved", "2023-01-02T00:00:00Z"},
      {"queued", nullptr},
      {"status", "approved"},
      {"requested_status", nullptr},
      {"moderator_message", nullptr},
      {"license", json::object{{"id", "MIT"}, {"name", "MIT License"}, {"url", nullptr}}},
      {"downloads", 12345},
      {"followers", 67},
      {"categories", json::array{"utility"}},
      {"additional_categories", json::array{}},
      {"game_versions", textList(gameVersions)},
      {"loaders", textList(loaders)},
      {"versions", textList(versionIds)},
      {"icon_url", nullptr},
      {"issues_url", nullptr},
      {"source_url", nullptr},
      {"wiki_url", nullptr},
      {"discord_url", nullptr},
      {"donation_urls", json::array{}},
      {"gallery", json::array{}},
      {"color", nullptr},
      {"thread_id", "fakethread"},
      {"monetization_status", "monetized"},
  };
  return out;
}

FakeModrinth::Answer FakeModrinth::bulkAnswer(const httplib::Request& req, bool projects) const {
  const auto ids = listParam(req, "ids");
  // listParam() turns an absent parameter into an empty list, so the missing `ids` has to be
  // caught separately to be refused.
  if (!req.has_param("ids") || !ids) {
    return Answer{.status = 400,
                  .body = R"({"error":"request_error","description":"Error while parsing query parameters"})"};
  }
  // In the service's own order, not the order asked; unknown IDs are left out.
  const auto asked = [&](const std::string& id, const std::string& slug) {
    return std::ranges::any_of(*ids, [&](const std::string& wanted) {
      // The empty slug passed for versions switches off the slug comparison, so versions are found
      // by exact ID only.
      return wanted == id || (!slug.empty() && lower(wanted) == lower(slug));
    });
  };
  json::array out;
  for (const StoredProject& stored : projects_) {
    // The walk goes over what is stored, not over what was asked, so an ID named twice still gives
    // one entry.
    if (projects) {
      if (asked(stored.project.id, stored.project.slug)) out.push_back(projectJSON(stored));
      continue;
    }
    for (const FakeVersion& version : stored.versions) {
      if (asked(version.id, "")) out.push_back(versionJSON(stored.project.id, version));
    }
  }
  return Answer{.body = json::serialize(out)};
}

FakeModrinth::Answer FakeModrinth::versionsAnswer(const StoredProject& stored, const httplib::Request& req) const {
  auto gameVersions = listParam(req, "game_versions");
  auto loaders = listParam(req, "loaders");
  if (!gameVersions || !loaders) {
    return Answer{.status = 400,
                  .body = R"({"error":"request_error","description":"Error while parsing query parameters"})"};
  }
  std::optional<bool> featured;
  // Any value other than "true" asks for the versions that are not featured; without the parameter
  // both kinds are listed.
  if (req.has_param("featured")) featured = req.get_param_value("featured") == "true";
  json::array out;
  for (const FakeVersion& version : stored.versions) {
    // A version needs one match within each filter given, and must pass all of them. With game
    // versions 1.21 and 1.21.1 and the loader fabric, a fabric version for 1.21 alone passes.
    if (!gameVersions->empty() && !sharesAny(version.gameVersions, *gameVersions)) continue;
    if (!loaders->empty() && !sharesAny(version.loaders, *loaders)) continue;
    if (featured && version.featured != *featured) continue;
    out.push_back(versionJSON(stored.project.id, version));
  }
  return Answer{.body = json::serialize(out)};
}

FakeModrinth::Answer FakeModrinth::versionAnswer(const std::string& id) const {
  for (const StoredProject& stored : projects_) {
    for (const FakeVersion& version : stored.versions) {
      if (version.id == id) return Answer{.body = json::serialize(versionJSON(stored.project.id, version))};
    }
  }
  return Answer{.status = 404};
}

FakeModrinth::Answer FakeModrinth::searchAnswer(const httplib::Request& req) const {
  // An absent query reads as empty text, which matches every project.
  std::string query = lower(req.get_param_value("query"));
  std::optional<std::vector<std::vector<std::string>>> facets = facetsParam(req);
  std::optional<std::size_t> offset = numberParam(req, "offset", 0), limit = numberParam(req, "limit", 10);
  if (!facets || !offset || !limit) {
    return Answer{.status = 400, .body = R"({"error":"request_error","description":"Invalid search parameters"})"};
  }

  json::array hits;
  // Counts each match, on the requested page or not, because total_hits tells the client how many
  // there are to page through.
  std::size_t matched = 0;
  for (const StoredProject& stored : projects_) {
    const FakeProject& project = stored.project;
    std::vector<std::string> gameVersions, loaders;
    for (const FakeVersion& version : stored.versions) {
      addUnique(gameVersions, version.gameVersions);
      addUnique(loaders, version.loaders);
    }
    auto facetHolds = [&](const std::string& expression) {
      // Splits at the first colon: "categories:fabric" gives the key "categories" and the value
      // "fabric". Without a colon the whole expression is the key and the value is empty.
      auto colon = expression.find(':');
      std::string key = expression.substr(0, colon),
                  value = colon == std::string::npos ? "" : expression.substr(colon + 1);
      if (key == "versions") return std::ranges::find(gameVersions, value) != gameVersions.end();
      if (key == "categories") return std::ranges::find(loaders, value) != loaders.end();
      // Compares the project's own type, not the one the hit reports: a plugin is found by
      // "project_type:plugin" and not by "project_type:mod", though its hit says "mod".
      if (key == "project_type") return project.projectType == value;
      return false;
    };
    bool textMatches = query.empty() || lower(project.slug).find(query) != std::string::npos ||
                       lower(project.title).find(query) != std::string::npos ||
                       lower(project.description).find(query) != std::string::npos;
    // Each group must hold, and one expression is enough for a group. An empty group therefore
    // matches no project, while an empty list of groups matches them all.
    bool facetsMatch = std::ranges::all_of(
        *facets, [&](const std::vector<std::string>& group) { return std::ranges::any_of(group, facetHolds); });
    if (!textMatches || !facetsMatch) continue;
    // The count goes up before either limit is applied. With offset 2, limit 2 and five matches,
    // the first two are skipped, the next two returned and the fifth only counted.
    if (matched++ < *offset || hits.size() >= *limit) continue;
    hits.push_back(json::object{
        {"project_id", project.id},
        {"project_type", v2ProjectType(project.projectType)},
        {"all_project_types", json::array{json::value(project.projectType)}},
        {"slug", project.slug},
        {"author", project.author},
        {"title", project.title},
        {"description", project.description},
        {"categories", textList(loaders)},
        {"display_categories", textList(loaders)},
        {"versions", textList(gameVersions)},
        {"downloads", 12345},
        {"follows", 67},
        {"icon_url", ""},
        {"date_created", "2023-01-01T00:00:00Z"},
        {"date_modified", "2024-01-01T00:00:00Z"},
        {"latest_version", stored.versions.empty() ? "" : stored.versions.front().id},
        {"license", "MIT"},
        {"client_side", project.clientSide},
        {"server_side", project.serverSide},
        {"gallery", json::array{}},
        {"featured_gallery", nullptr},
        {"color", nullptr},
    });
  }
  json::object out{{"hits", std::move(hits)}, {"offset", *offset}, {"limit", *limit}, {"total_hits", matched}};
  return Answer{.body = json::serialize(out)};
}

namespace {

// The body of the POST routes by digest; nullopt when it is not one.
struct HashesBody {
  std::vector<std::string> hashes;
  // False stands for SHA-1, which is also what a request without an algorithm gets.
  bool bySha512 = false;
  std::vector<std::string> loaders;       // empty: not given
  std::vector<std::string> gameVersions;  // empty: not given
  std::vector<std::string> versionTypes;  // empty: not given
};

std::optional<HashesBody> hashesBody(const std::string& text) {
  json::error_code error;
  const json::value body = json::parse(text, error);
  // Null for valid JSON that is not an object, and also after a parse error, when the value is
  // null.
  const json::object* fields = body.if_object();
  if (error || fields == nullptr || !fields->contains("hashes")) return std::nullopt;
  HashesBody parsed;
  auto hashes = textsOf(fields->at("hashes"));
  if (!hashes) return std::nullopt;
  parsed.hashes = std::move(*hashes);
  const json::value* algorithm = fields->if_contains("algorithm");
  // Only the exact text "sha512" selects SHA-512; any other value falls back to SHA-1 without an
  // error.
  parsed.bySha512 = algorithm != nullptr && algorithm->is_string() && algorithm->get_string() == "sha512";
  // The three optional lists share one rule: absent or null leaves the field empty, and anything
  // but a list of texts refuses the whole body.
  for (auto [name, into] : {std::pair{"loaders", &parsed.loaders}, std::pair{"game_versions", &parsed.gameVersions},
                            std::pair{"version_types", &parsed.versionTypes}}) {
    const json::value* list = fields->if_contains(name);
    if (list == nullptr || list->is_null()) continue;
    auto texts = textsOf(*list);
    if (!texts) return std::nullopt;
    *into = std::move(*texts);
  }
  return parsed;
}

}  // namespace

FakeModrinth::Answer FakeModrinth::filesByHashAnswer(const httplib::Request& req) const {
  static const Answer kBadBody{.status = 400,
                               .body = R"({"error":"request_error","description":"Error while parsing JSON body"})"};
  const std::optional<HashesBody> body = hashesBody(req.body);
  if (!body) return kBadBody;
  // Every file's digest once, so that a request of many digests costs no
  // more than one walk over the files.
  std::map<std::string, json::value> byDigest;
  for (const StoredProject& stored : projects_) {
    for (const FakeVersion& version : stored.versions) {
      for (const FakeFile& file : version.files) {
        // When several versions hold the same file, the first stored one stays, the same one
        // fileByHashAnswer() would return.
        byDigest.try_emplace(lower(body->bySha512 ? file.sha512 : file.sha1), versionJSON(stored.project.id, version));
      }
    }
  }
  json::object out;
  for (const std::string& asked : body->hashes) {
    // Digests are compared in lower case, but the answer's key is spelled as the client sent it,
    // so the client can look up its own text. Unknown digests are left out.
    if (auto found = byDigest.find(lower(asked)); found != byDigest.end()) out[asked] = found->second;
  }
  return Answer{.body = json::serialize(out)};
}

FakeModrinth::Answer FakeModrinth::latestByHashAnswer(const httplib::Request& req) const {
  static const Answer kBadBody{.status = 400,
                               .body = R"({"error":"request_error","description":"Error while parsing JSON body"})"};
  const std::optional<HashesBody> body = hashesBody(req.body);
  if (!body) return kBadBody;
  // Holds pointers into projects_, which stay good because handle() keeps the lock until the
  // answer is built.
  std::map<std::string, const StoredProject*> projectByDigest;
  for (const StoredProject& stored : projects_) {
    for (const FakeVersion& version : stored.versions) {
      for (const FakeFile& file : version.files) {
        projectByDigest.try_emplace(lower(body->bySha512 ? file.sha512 : file.sha1), &stored);
      }
    }
  }
  json::object out;
  for (const std::string& asked : body->hashes) {
    const auto found = projectByDigest.find(lower(asked));
    if (found == projectByDigest.end()) continue;
    const StoredProject& stored = *found->second;
    const FakeVersion* newest = nullptr;
    for (const FakeVersion& version : stored.versions) {
      if (!body->loaders.empty() && !sharesAny(version.loaders, body->loaders)) continue;
      if (!body->gameVersions.empty() && !sharesAny(version.gameVersions, body->gameVersions)) continue;
      // The type is wrapped in a list of one so that it follows the same any-of rule as loaders
      // and game versions.
      if (!body->versionTypes.empty() && !sharesAny({version.versionType}, body->versionTypes)) continue;
      // Dates are compared as text, which gives the order in time only while they share one format
      // and time zone, as "2024-06-13T12:00:00Z" and "2024-08-08T12:00:00Z" do. On equal dates the
      // version stored first wins.
      if (newest == nullptr || version.datePublished > newest->datePublished) newest = &version;
    }
    // The result can be the very version that holds the file, or an older one if the filters drop
    // the rest. When no version passes, the digest is left out, just like an unknown one.
    if (newest != nullptr) out[asked] = versionJSON(stored.project.id, *newest);
  }
  return Answer{.body = json::serialize(out)};
}

FakeModrinth::Answer FakeModrinth::fileByHashAnswer(const std::string& hash, const httplib::Request& req) const {
  // An absent parameter reads as empty text, so the hash is then taken as SHA-1.
  bool bySha512 = req.get_param_value("algorithm") == "sha512";
  for (const StoredProject& stored : projects_) {
    for (const FakeVersion& version : stored.versions) {
      for (const FakeFile& file : version.files) {
        if (lower(bySha512 ? file.sha512 : file.sha1) == lower(hash)) {
          return Answer{.body = json::serialize(versionJSON(stored.project.id, version))};
        }
      }
    }
  }
  return Answer{.status = 404};
}

}  // namespace lumvex::testing
