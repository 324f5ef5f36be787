// The fake Modrinth service of the tests as a process of its own, for timing
// whole commands of the built binary:
//
//   fake_modrinth_server --port P [--file-size BYTES] [--file-url BASE]
//                        [--projects N [--newer K] [--migrate-to V] [--jars]] [--scan-files M --mods-dir DIR]
//
//   --projects N    a project with the slug "bench-root" whose version requires,
//                   through a tree of required dependencies (each project requires
//                   up to three more), N - 1 other projects; every version has one
//                   file of --file-size bytes, served by the file host
//   --newer K       projects 1 to K of that tree also have a newer version, 2.0.0,
//                   with the same dependencies and a file of its own, so that an
//                   update of a project locked at the first versions moves them
//   --migrate-to V  every project of that tree also has a version 1.1.0 for Minecraft
//                   V, with the same dependencies and a file of its own
//   --scan-files M  M more projects with one file each, written into DIR, so a
//                   scan of DIR knows every file
//   --file-url BASE the versions of --projects list their files as BASE/NAME instead
//                   of on the file host (another server holding the same bytes)
//   --jars          the files of --projects are Fabric mods' jars: fabric.mod.json
//                   (the slug as mod ID, the game, the loader and the project's
//                   required dependencies as its depends) and the --file-size bytes
//                   stored beside it
//
// The API limits requests as the live service does (300 a minute, a burst
// of 300): a request over the limit is answered 429.
//
// The API listens on 127.0.0.1:P, the file host on a free port of its own, as
// the live service keeps its files on another host. Once both listen, one
// line "ready FILE_HOST_URL" goes to standard output. The file host also
// answers:
//   GET /stats                  the counts since the last GET /reset, as "name value" lines
//   GET /reset                  forgets the requests and refills the API's limiter, so that
//                               every timed run starts as after a quiet minute
//   GET /latency?api=MS&files=MS  from now on every API answer, and every file, waits this
//                               long (a distant service); a value left out is 0
// SIGINT or SIGTERM ends the process.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "support/digest.h"
#include "support/fake_http_server.h"
#include "support/fake_modrinth.h"
#include "support/jar_builder.h"

namespace {

using lumvex::testing::DigestKind;
using lumvex::testing::FakeDependency;
using lumvex::testing::FakeFile;
using lumvex::testing::FakeHttpServer;
using lumvex::testing::FakeModrinth;
using lumvex::testing::FakeProject;
using lumvex::testing::FakeVersion;
using lumvex::testing::HexDigestOf;
using lumvex::testing::RecordedRequest;

constexpr char kMinecraft[] = "1.21.1";
constexpr int kChildrenPerProject = 3;
constexpr int kServerThreads = 128;

struct Options {
  int port = 0;
  int projects = 0;
  int newer = 0;
  std::string migrateTo;
  int scanFiles = 0;
  std::string modsDir;
  std::size_t fileSize = 2 * 1024 * 1024;
  std::string fileURL;
  bool jars = false;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "fake_modrinth_server: " << problem << "\n"
            << "usage: fake_modrinth_server --port P [--file-size BYTES] [--file-url BASE]\n"
            << "                            [--projects N [--newer K] [--migrate-to V] [--jars]]\n"
            << "                            [--scan-files M --mods-dir DIR]\n";
  std::exit(2);
}

[[noreturn]] void fail(const std::string& problem) {
  std::cerr << "fake_modrinth_server: " << problem << "\n";
  std::exit(1);
}

long long number(const std::string& flag, const std::string& text) {
  std::size_t end = 0;
  long long value = -1;
  try {
    value = std::stoll(text, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end != text.size() || value < 0) usage(flag + " wants a number, not " + text);
  return value;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    if (std::string_view(argv[i]) == "--jars") {
      options.jars = true;
      --i;
      continue;
    }
    const std::string flag = argv[i];
    if (i + 1 >= argc) usage(flag + " wants a value");
    const std::string value = argv[i + 1];
    if (flag == "--port") {
      options.port = static_cast<int>(number(flag, value));
    } else if (flag == "--projects") {
      options.projects = static_cast<int>(number(flag, value));
    } else if (flag == "--newer") {
      options.newer = static_cast<int>(number(flag, value));
    } else if (flag == "--migrate-to") {
      options.migrateTo = value;
    } else if (flag == "--scan-files") {
      options.scanFiles = static_cast<int>(number(flag, value));
    } else if (flag == "--mods-dir") {
      options.modsDir = value;
    } else if (flag == "--file-size") {
      options.fileSize = static_cast<std::size_t>(number(flag, value));
    } else if (flag == "--file-url") {
      options.fileURL = value;
    } else {
      usage("unknown option " + flag);
    }
  }
  if (options.port <= 0) usage("--port is required");
  if (options.scanFiles > 0 && options.modsDir.empty()) usage("--scan-files needs --mods-dir");
  if (options.newer >= std::max(options.projects, 1)) usage("--newer wants fewer than --projects");
  return options;
}

// Incompressible bytes that differ from file to file (splitmix64 from the seed).
std::string fileBytes(std::uint64_t seed, std::size_t size) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL;
  for (std::size_t at = 0; at < size; at += sizeof state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    std::memcpy(bytes.data() + at, &z, std::min(sizeof z, size - at));
  }
  return bytes;
}

FakeFile describeFile(const std::string& name, const std::string& bytes, const std::string& url) {
  return FakeFile{
      .filename = name,
      .url = url,
      .sha1 = HexDigestOf(DigestKind::SHA1, bytes),
      .sha512 = HexDigestOf(DigestKind::SHA512, bytes),
      .size = static_cast<std::int64_t>(bytes.size()),
  };
}

// The artifact host: serves stored bytes under /files/NAME without copying
// them per request, and the counts of both servers.
class FileHost {
 public:
  explicit FileHost(FakeModrinth& api) : api_(api) {
    server_.Server().set_keep_alive_max_count(1'000'000);
    server_.Server().Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(fileLatencyMs_.load()));
      auto file = files_.find(req.matches[1]);
      if (file == files_.end()) {
        res.status = 404;
        return;
      }
      const std::string& bytes = file->second;
      res.set_content_provider(bytes.size(), "application/octet-stream",
                               [&bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(bytes.data() + offset, length);
                               });
    });
    server_.Server().Get(
        "/stats", [this](const httplib::Request&, httplib::Response& res) { res.set_content(stats(), "text/plain"); });
    server_.Server().Get("/reset", [this](const httplib::Request&, httplib::Response&) {
      api_.ClearRequests();
      api_.RefillLimiter();
      server_.ClearRequests();
    });
    server_.Server().Get("/latency", [this](const httplib::Request& req, httplib::Response& res) {
      const int apiMs = millisecondsParam(req, "api"), filesMs = millisecondsParam(req, "files");
      if (apiMs < 0 || filesMs < 0) {
        res.status = 400;
        return;
      }
      api_.DelayEveryAnswer(std::chrono::milliseconds(apiMs));
      fileLatencyMs_ = filesMs;
    });
  }

  std::string URL(const std::string& name) const { return server_.BaseURL() + "/files/" + name; }
  std::string BaseURL() const { return server_.BaseURL(); }
  // Call before the first request.
  void Store(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }

 private:
  // A count of milliseconds, 0 when the parameter is not given, -1 when it is not a count.
  static int millisecondsParam(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) return 0;
    const std::string text = req.get_param_value(name);
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
  }

  static std::string apiKind(const std::string& path) {
    if (path == "/v2/search") return "search";
    if (path == "/v2/projects") return "projects";
    if (path == "/v2/versions") return "versions";
    if (path == "/v2/version_files") return "version_files";
    if (path.starts_with("/v2/version_file/")) return "version_file";
    if (path.starts_with("/v2/version/")) return "version";
    if (path.starts_with("/v2/project/")) return path.ends_with("/version") ? "project_versions" : "project";
    return "other";
  }

  // A connection is one client address and port.
  static std::string connectionOf(const RecordedRequest& request) {
    auto header = [&](const char* name) {
      auto found = request.headers.find(name);
      return found == request.headers.end() ? std::string() : found->second;
    };
    return header("REMOTE_ADDR") + ":" + header("REMOTE_PORT");
  }

  std::string stats() const {
    std::map<std::string, int> kinds{{"project", 0},      {"project_versions", 0}, {"version", 0},
                                     {"version_file", 0}, {"search", 0},           {"projects", 0},
                                     {"versions", 0},     {"version_files", 0},    {"other", 0}};
    std::set<std::string> apiConnections, fileConnections;
    const std::vector<RecordedRequest> apiRequests = api_.Requests();
    for (const RecordedRequest& request : apiRequests) {
      ++kinds[apiKind(request.path)];
      apiConnections.insert(connectionOf(request));
    }
    int fileRequests = 0;
    for (const RecordedRequest& request : server_.Requests()) {
      if (!request.path.starts_with("/files/")) continue;
      ++fileRequests;
      fileConnections.insert(connectionOf(request));
    }
    std::string out = fmt::format("api_requests {}\napi_connections {}\napi_refused {}\n", apiRequests.size(),
                                  apiConnections.size(), api_.LimiterRefusals());
    for (const auto& [kind, count] : kinds) out += fmt::format("api_{} {}\n", kind, count);
    out += fmt::format("file_requests {}\nfile_connections {}\n", fileRequests, fileConnections.size());
    return out;
  }

  FakeModrinth& api_;
  // Every kept-alive connection holds a thread: as many as the API has, for
  // clients that together keep more connections than cpp-httplib's pool.
  FakeHttpServer server_{0, kServerThreads};
  std::map<std::string, std::string> files_;
  std::atomic<int> fileLatencyMs_ = 0;
};

struct Fixture {
  FakeProject project;
  FakeVersion version;
  std::vector<FakeVersion> later;  // published after `version`, in order
};

Fixture makeFixture(const std::string& id, const std::string& slug, const std::string& versionId, FakeFile file) {
  FakeProject project{.id = id, .slug = slug, .title = "Bench " + slug};
  FakeVersion version{.id = versionId,
                      .versionNumber = "1.0.0",
                      .gameVersions = {kMinecraft},
                      .loaders = {"fabric"},
                      .environment = "client_and_server",
                      .files = {std::move(file)}};
  return {std::move(project), std::move(version)};
}

std::string treeSlug(int i) { return i == 0 ? "bench-root" : fmt::format("bench-dep-{:03}", i); }

// A file of the tree, kept by the file host and listed where --file-url says;
// with --jars, the jar of the mod `slug`, which requires `required`.
FakeFile treeFile(const Options& options, FileHost& files, const std::string& name, std::uint64_t seed,
                  const std::string& slug, const std::vector<std::string>& required) {
  std::string bytes = fileBytes(seed, options.fileSize);
  if (options.jars) {
    std::string depends = fmt::format(R"("minecraft": "{}", "fabricloader": ">=0.15")", kMinecraft);
    for (const std::string& mod : required) depends += fmt::format(R"(, "{}": "*")", mod);
    const std::string json =
        fmt::format(R"({{"schemaVersion": 1, "id": "{}", "version": "1.0.0", "depends": {{{}}}}})", slug, depends);
    bytes = lumvex::testing::ZipBytes({{"fabric.mod.json", json}, {"payload.bin", std::move(bytes)}});
  }
  FakeFile file = describeFile(name, bytes, options.fileURL.empty() ? files.URL(name) : options.fileURL + "/" + name);
  files.Store(name, std::move(bytes));
  return file;
}

// The dependency tree of --projects: project i requires projects
// 3i + 1 to 3i + 3.
std::vector<Fixture> treeFixtures(const Options& options, FileHost& files) {
  std::vector<Fixture> fixtures;
  for (int i = 0; i < options.projects; ++i) {
    const std::string slug = treeSlug(i);
    const auto seed = static_cast<std::uint64_t>(i);
    std::vector<int> children;
    std::vector<std::string> required;
    for (int child = kChildrenPerProject * i + 1; child <= kChildrenPerProject * i + kChildrenPerProject; ++child) {
      if (child >= options.projects) break;
      children.push_back(child);
      required.push_back(treeSlug(child));
    }
    fixtures.push_back(makeFixture(fmt::format("TREE{:04}", i), slug, fmt::format("TV{:06}", i),
                                   treeFile(options, files, slug + ".jar", seed + 1, slug, required)));
    FakeVersion& version = fixtures.back().version;
    for (int child : children) {
      version.dependencies.push_back(FakeDependency{.projectId = fmt::format("TREE{:04}", child)});
    }
    if (i >= 1 && i <= options.newer) {
      FakeVersion newer = version;
      newer.id = fmt::format("TN{:06}", i);
      newer.versionNumber = "2.0.0";
      newer.datePublished = "2024-06-01T00:00:00Z";
      newer.files = {treeFile(options, files, slug + "-2.0.0.jar", 2'000'000 + seed, slug, required)};
      fixtures.back().later.push_back(std::move(newer));
    }
    if (!options.migrateTo.empty()) {
      FakeVersion moved = version;
      moved.id = fmt::format("TM{:06}", i);
      moved.versionNumber = "1.1.0";
      moved.gameVersions = {options.migrateTo};
      moved.datePublished = "2024-09-01T00:00:00Z";
      moved.files = {treeFile(options, files, slug + "-1.1.0.jar", 3'000'000 + seed, slug, required)};
      fixtures.back().later.push_back(std::move(moved));
    }
  }
  return fixtures;
}

// The --scan-files projects; their files go to the mods directory only.
std::vector<Fixture> scanFixtures(const Options& options) {
  std::vector<Fixture> fixtures;
  if (options.scanFiles == 0) return fixtures;
  std::error_code error;
  std::filesystem::create_directories(options.modsDir, error);
  if (error) fail("cannot create " + options.modsDir + ": " + error.message());
  for (int i = 0; i < options.scanFiles; ++i) {
    const std::string name = fmt::format("scan-{:05}.jar", i);
    const std::string bytes = fileBytes(1'000'000 + static_cast<std::uint64_t>(i), options.fileSize);
    const std::string path = (std::filesystem::path(options.modsDir) / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) fail("cannot write " + path);
    fixtures.push_back(makeFixture(fmt::format("SCAN{:05}", i), fmt::format("scan-{:05}", i), fmt::format("SV{:06}", i),
                                   describeFile(name, bytes, "")));
  }
  return fixtures;
}

// Serves until SIGINT or SIGTERM.
void serve(const Options& options) {
  // The server threads inherit the mask, so the signals reach sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // A distant service answers every request in flight at once: threads for
  // far more connections than lumvex, or an HTTP/2 front before the
  // service, opens.
  FakeModrinth api(options.port, kServerThreads);
  api.EnforceRateLimit();
  FileHost files(api);
  std::vector<Fixture> fixtures = treeFixtures(options, files);
  std::vector<Fixture> scanned = scanFixtures(options);
  fixtures.insert(fixtures.end(), std::make_move_iterator(scanned.begin()), std::make_move_iterator(scanned.end()));
  for (Fixture& fixture : fixtures) {
    const std::string id = fixture.project.id;
    api.AddProject(std::move(fixture.project));
    api.AddVersion(id, std::move(fixture.version));
    for (FakeVersion& later : fixture.later) api.ReleaseVersion(id, std::move(later));
  }

  std::cout << "ready " << files.BaseURL() << std::endl;
  int received = 0;
  sigwait(&signals, &received);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  try {
    serve(options);
  } catch (const std::exception& error) {
    fail(error.what());
  }
  return 0;
}
