// lumvex's HTTP transport (libcurl with Schannel) against a minimal WinHTTP
// client and bare libcurl, doing the same work against the same server, for
// the choice of lumvex.exe's HTTP stack (scripts/bench windows-http runs it
// under Wine against the fake service, in plain HTTP and through TLS fronts):
//
//   http_stack_bench --api URL --files URL --reset URL
//                    [--projects N] [--requests K] [--rounds R]
//
//   --api URL     the API (ending in /v2) of a fake service started with
//                 --projects N: the small GET is its project "bench-root",
//                 and the versions TV000000... name the N files
//   --files URL   where the files are fetched, as URL/FILENAME
//   --reset URL   a GET that refills the service's rate limiter, sent before
//                 every pass of small GETs
//
// Each round, after one round to warm up, runs the stacks in turn (the order
// rotating from round to round): K small API GETs one after another, then
// the N files with as many in flight as lumvex has. Bare libcurl (no
// transport around it) tells what of the transport's time is libcurl's.
// Every body is checked: the API answer against the first one, each file
// against its size and SHA-512 from the version records. One line per stack
// and round:
//
//   api STACK MICROSECONDS_PER_REQUEST
//   files STACK SECONDS
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bare_curl_stack.h"
#include "downloader/sha512.h"
#include "downloader/stage.h"
#include "http/transport.h"
#include "modrinth/client.h"
#include "modrinth/pipeline.h"
#include "transport_stack.h"
#include "winhttp_stack.h"

namespace lumvex::bench {
namespace {

struct Options {
  std::string api;
  std::string files;
  std::string reset;
  int projects = 100;
  int requests = 200;
  int rounds = 7;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "http_stack_bench: " << problem << "\n"
            << "usage: http_stack_bench --api URL --files URL --reset URL [--projects N] [--requests K] "
               "[--rounds R]\n";
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  auto count = [](const std::string& flag, const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value <= 0) usage(flag + " wants a positive number, not " + text);
    return static_cast<int>(value);
  };
  for (int i = 1; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) usage(flag + " wants a value");
    const std::string value = argv[i + 1];
    if (flag == "--api") {
      options.api = value;
    } else if (flag == "--files") {
      options.files = value;
    } else if (flag == "--reset") {
      options.reset = value;
    } else if (flag == "--projects") {
      options.projects = count(flag, value);
    } else if (flag == "--requests") {
      options.requests = count(flag, value);
    } else if (flag == "--rounds") {
      options.rounds = count(flag, value);
    } else {
      usage("unknown option " + flag);
    }
  }
  if (options.api.empty() || options.files.empty() || options.reset.empty())
    usage("--api, --files and --reset are required");
  return options;
}

struct ExpectedFile {
  http::Request request;
  std::int64_t size = 0;
  std::string sha512;
};

// The tree's files as its version records list them, to be fetched from --files.
Result<std::vector<ExpectedFile>> expectedFiles(modrinth::Client& client, const Options& options) {
  std::vector<std::string> ids;
  for (int i = 0; i < options.projects; ++i) ids.push_back(fmt::format("TV{:06}", i));
  std::vector<ExpectedFile> files;
  for (std::size_t from = 0; from < ids.size(); from += modrinth::Client::kBulkLimit) {
    const std::vector<std::string> some(
        ids.begin() + static_cast<std::ptrdiff_t>(from),
        ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), from + modrinth::Client::kBulkLimit)));
    LUMVEX_TRY_ASSIGN(const std::vector<modrinth::Version> versions, client.GetVersionsByID({}, some));
    for (const modrinth::Version& version : versions) {
      for (const modrinth::VersionFiles& file : version.Files) {
        // A download, as the downloader sends it: no headers, no time-out.
        files.push_back(
            {.request = {.url = options.files + "/" + file.Filename}, .size = file.Size, .sha512 = file.Hashes.Sha512});
      }
    }
  }
  if (files.size() != static_cast<std::size_t>(options.projects)) {
    return Fail(fmt::format("the service lists {} files, not {}", files.size(), options.projects));
  }
  return files;
}

Result<void> checkFiles(const HttpStack& stack, const std::vector<ExpectedFile>& expected,
                        const std::vector<std::string>& bodies) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    downloader::SHA512Hasher hasher;
    hasher.Update(bodies[i]);
    if (static_cast<std::int64_t>(bodies[i].size()) != expected[i].size || hasher.HexDigest() != expected[i].sha512) {
      return Fail(fmt::format("{}: {} is not the file listed ({} bytes)", stack.Name(), expected[i].request.url,
                              bodies[i].size()));
    }
  }
  return {};
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Work {
  http::Request reset;
  http::Request apiRequest;
  std::string apiBody;
  std::vector<ExpectedFile> files;
  std::vector<http::Request> downloads;
  int requests = 0;
};

// One pass of each kind; prints its figures unless it warms up.
Result<void> measure(HttpStack& stack, HttpStack& resetter, const Work& work, bool warmUp) {
  LUMVEX_TRY(resetter.Fetch(work.reset));
  const Clock::time_point apiStart = Clock::now();
  for (int i = 0; i < work.requests; ++i) {
    LUMVEX_TRY_ASSIGN(const std::string body, stack.Fetch(work.apiRequest));
    if (body != work.apiBody)
      return Fail(fmt::format("{}: a different answer to {}", stack.Name(), work.apiRequest.url));
  }
  const double perRequest = secondsSince(apiStart) / work.requests;

  const Clock::time_point filesStart = Clock::now();
  LUMVEX_TRY_ASSIGN(const std::vector<std::string> bodies,
                    stack.FetchAll(work.downloads, downloader::kMaxParallelDownloads));
  const double filesSeconds = secondsSince(filesStart);
  LUMVEX_TRY(checkFiles(stack, work.files, bodies));

  if (!warmUp) {
    std::cout << fmt::format("api {} {:.1f}\nfiles {} {:.4f}\n", stack.Name(), perRequest * 1e6, stack.Name(),
                             filesSeconds)
              << std::flush;
  }
  return {};
}

Result<void> run(const Options& options) {
  LUMVEX_TRY_ASSIGN(std::shared_ptr<http::Transport> transport, http::Transport::Create());
  LUMVEX_TRY_ASSIGN(
      modrinth::Client client,
      modrinth::NewClient({.baseURL = options.api, .contactEmail = "bench@example.com", .transport = transport}));
  std::unique_ptr<HttpStack> curl = TransportStack(transport);
  LUMVEX_TRY_ASSIGN(std::unique_ptr<HttpStack> winhttp, WinHttpStack(http::Transport::kMaxHostConnections));
  LUMVEX_TRY_ASSIGN(std::unique_ptr<HttpStack> bareCurl, BareCurlStack());

  Work work{.reset = {.url = options.reset}, .requests = options.requests};
  // The small GET as the API client sends it: its headers and time-out, gzip asked for.
  work.apiRequest = {
      .url = options.api + "/project/bench-root", .timeout = client.Options().timeout, .compressed = true};
  modrinth::fillRequestHeaders(client, work.apiRequest);
  LUMVEX_TRY(curl->Fetch(work.reset));
  LUMVEX_TRY_ASSIGN(work.files, expectedFiles(client, options));
  LUMVEX_TRY_ASSIGN(work.apiBody, curl->Fetch(work.apiRequest));
  for (const ExpectedFile& file : work.files) work.downloads.push_back(file.request);

  HttpStack* stacks[] = {curl.get(), winhttp.get(), bareCurl.get()};
  for (int round = 0; round <= options.rounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      LUMVEX_TRY(measure(*stacks[(round + turn) % 3], *curl, work, round == 0));
    }
  }
  return {};
}

}  // namespace
}  // namespace lumvex::bench

int main(int argc, char** argv) {
  const lumvex::bench::Options options = lumvex::bench::parseOptions(argc, argv);
  if (lumvex::Result<void> done = lumvex::bench::run(options); !done) {
    std::cerr << "http_stack_bench: " << done.error().Message() << "\n";
    return 1;
  }
  return 0;
}
