/*
 * Runs StageAll() against a local HTTP server and follows each download from request to temporary
 * file, digest check, and commit or discard. Serve() or a handler of the test's own sets the
 * answer. StageFrom() builds a Download and passes it through stageOne() to StageAll(), while
 * tests of size limits or of several files enter lower down. Content waits in a prefixed temporary
 * file beside its destination until commit(), so tempFilesIn() tells whether a failure or a stop
 * left something behind. Progress text gathers in out_, which the fixture shares among all calls
 * of a test.
 */
#include "downloader/stage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "downloader/sha512.h"
#include "support/digest.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"

namespace lumvex::downloader {
namespace {

using testing::HexSHA512;

using namespace std::chrono_literals;
using testing::ListTree;
using testing::ReadFile;
using testing::WriteFile;

// Must equal the prefix the stager gives its temporary files. If the two drifted apart, checks
// that no temporary file remains would pass without looking at anything; the checks that count one
// or more would then fail.
constexpr std::string_view kTempPrefix = ".lumvex-download-";

// The cast to unsigned char is needed because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold.
std::string toUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// With the error_code overload a missing directory gives an end iterator, hence an empty list
// instead of an exception. Tests rely on this when a download fails before its directory exists,
// and handlers call it while the client is still at work.
std::vector<std::string> tempFilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kTempPrefix)) found.push_back(name);
  }
  return found;
}

// One progress line drawn and ended, as a download shorter than the redraw
// interval shows it.
std::regex singleFinalLine(std::string_view fileName, std::string_view bar, std::string_view sizes) {
  // The arguments are spliced in as regex text; only the brackets around the bar are escaped here.
  // Callers use regex_match on the whole output, so a second redraw of the line would fail the
  // match. The speed is left open because it depends on timing.
  return std::regex("\r" + std::string(fileName) + " \\[" + std::string(bar) + "\\] " + std::string(sizes) +
                    "  [0-9]+\\.[0-9]{2} MiB/s\n");
}

// Thirty full cells, the width of the bar at 100%. Each cell takes three bytes in UTF-8, so the
// bar is 90 bytes long and has to be built from strings, not by repeating one char.
const std::string kFullBar = [] {
  std::string cells;
  for (int i = 0; i < 30; ++i) cells += "\u2588";
  return cells;
}();

// GoogleTest makes a new fixture for each test, so recorded requests, output and connections start
// afresh. Members are destroyed in reverse order: the transport goes before the server it talks
// to, and the directory goes last.
class StageTest : public ::testing::Test {
 protected:
  void Serve(const std::string& path, std::string body) {
    // The handler runs later on a server thread, so it keeps its own copy of the body; a reference
    // to the parameter would dangle once Serve() returns.
    server_.Server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/java-archive");
    });
  }

  std::string URL(const std::string& path) const { return server_.BaseURL() + path; }

  // StageAll() of one file.
  Result<StagedFile> stageOne(Download download, std::stop_token stop = {}) {
    // A failure of StageAll() becomes this function's own error, so tests read the same message
    // and status as a direct caller would.
    LUMVEX_TRY_ASSIGN(std::vector<StagedFile> files,
                      StageAll(std::move(stop), *transport_, {std::move(download)}, out_));
    // One Download went in, so one file comes out. It has to be moved: the vector dies here, and
    // an element that still owned its temporary file would discard it.
    return std::move(files.front());
  }
  Result<StagedFile> StageFrom(const std::string& path, const std::string& destination, std::string_view expected,
                               std::stop_token stop = {}) {
    // The size limit stays unset here, so tests about limits call stageOne() with a Download of
    // their own.
    return stageOne({.url = URL(path), .destination = destination, .expectedSHA512 = std::string(expected)}, stop);
  }
  // Gives the staged file its destination, as the install transaction does.
  static Result<void> commit(StagedFile& staged) { return staged.TakeFile().CommitOver(staged.Path); }

  testing::ProjectDir dir_;
  testing::FakeHttpServer server_;
  // One transport serves the whole test, which lets a second download reuse the connection of the
  // first.
  std::shared_ptr<http::Transport> transport_ = http::Transport::Create().value();
  // Collects the progress text of every call in a test. A test that checks the output of several
  // downloads one by one must clear it in between.
  std::ostringstream out_;
};

TEST_F(StageTest, StagesBesideDestinationAndCommitReplacesIt) {
  const std::string content = "new jar content";
  Serve("/a.jar", content);
  WriteFile("mods/a.jar", "old jar");

  // The digest is given in upper case, so success also shows that the case of the hex digits does
  // not matter.
  auto staged = StageFrom("/a.jar", "mods/a.jar", toUpper(HexSHA512(content)));
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  EXPECT_EQ(staged->Path, "mods/a.jar");
  // The content is 15 bytes, which rounds to 0.00 MiB on both sides of the slash although the
  // percentage is a full 100.
  EXPECT_TRUE(std::regex_match(out_.str(), singleFinalLine("a.jar", kFullBar, "100.00%  0.00 / 0.00 MiB")))
      << out_.str();

  // Staging leaves the destination alone; the content waits beside it.
  EXPECT_EQ(ReadFile("mods/a.jar"), "old jar");
  const auto temps = tempFilesIn("mods");
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(ReadFile("mods/" + temps[0]), content);

  ASSERT_TRUE(commit(*staged).has_value());
  EXPECT_EQ(ReadFile("mods/a.jar"), content);
  // The listing holds the destination alone, so the commit used up the temporary name instead of
  // leaving a copy under it.
  EXPECT_EQ(ListTree("mods"), std::vector<std::string>{"a.jar"});

  // Once its file is taken, discarding does nothing.
  staged->Discard();
  EXPECT_EQ(ReadFile("mods/a.jar"), content);
}

TEST_F(StageTest, SendsNoHeadersOfItsOwnAndReusesTheConnection) {
  Serve("/a.jar", "a");
  Serve("/b.jar", "b");
  ASSERT_TRUE(StageFrom("/a.jar", "a.jar", "").has_value());
  ASSERT_TRUE(StageFrom("/b.jar", "b.jar", "").has_value());

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_FALSE(request.headers.contains("User-Agent"));
    EXPECT_FALSE(request.headers.contains("Accept-Encoding"));
  }
  // httplib adds REMOTE_PORT to the headers it records, holding the client's port. Equal ports
  // mean both requests came over one TCP connection; the first download had ended before the
  // second began, so its connection was free.
  EXPECT_EQ(requests[0].headers.find("REMOTE_PORT")->second, requests[1].headers.find("REMOTE_PORT")->second);
}

TEST_F(StageTest, EmptyBodyWithoutDirectoryPartIsStagedInCurrentDirectory) {
  Serve("/empty.jar", "");
  auto staged = StageFrom("/empty.jar", "empty.jar", "");
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  EXPECT_EQ(out_.str(), "\rDownloading... 0.00 MiB  0.00 MiB/s\n");
  // A bare file name has no directory part, so "beside the destination" has to mean the current
  // directory.
  ASSERT_EQ(tempFilesIn(".").size(), 1u);
  ASSERT_TRUE(commit(*staged).has_value());
  EXPECT_EQ(ListTree("."), std::vector<std::string>{"empty.jar"});
  EXPECT_EQ(ReadFile("empty.jar"), "");
}

TEST_F(StageTest, CreatesMissingDirectoriesWithTheirParents) {
  Serve("/a.jar", "content");
  // New directories get their mode filtered by the process-wide umask, so it is pinned: 0777
  // without 022 is 0755. It is put back before the first assertion, since a failing one returns
  // from the test and would leave the mask changed.
  const mode_t previousMask = ::umask(022);
  auto staged = StageFrom("/a.jar", "world/datapacks/deep/a.jar", HexSHA512("content"));
  ::umask(previousMask);
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  for (const char* dir : {"world", "world/datapacks", "world/datapacks/deep"}) {
    struct stat st {};
    ASSERT_EQ(::stat(dir, &st), 0) << dir;
    // The mask 07777 drops the file type bits but keeps setuid, setgid and sticky, so a stray
    // special bit would fail the comparison too.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << dir;
  }
}

// Each case fails at a different stage, and all must end alike: an error, no temporary file and no
// destination.
TEST_F(StageTest, FailuresLeaveNothingBehind) {
  server_.Server().Get("/missing.jar", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    // The error page is large on purpose: 200 KiB of it must neither reach a file nor draw a
    // progress line.
    res.set_content(std::string(200 * 1024, 'e'), "text/plain");
  });
  server_.Server().Get("/broken.jar", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  Serve("/wrong.jar", "not what was expected");
  server_.Server().Get("/truncated.jar", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100000, "application/java-archive", [](size_t, size_t, httplib::DataSink& sink) {
      // Sends 1000 of the 100000 announced bytes, so the client has begun copying when the
      // connection closes and its progress line has to be ended.
      sink.write(std::string(1000, 't').data(), 1000);
      return false;  // hang up with most of the announced length unsent
    });
  });
  const std::filesystem::path secret = std::filesystem::absolute("secret.txt");
  WriteFile(secret, "local content");
  server_.Server().Get("/to-file.jar", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file://" + secret.string());
  });
  // Every case carries this digest, but only /wrong.jar delivers a whole body to compare with it.
  // The others must report their earlier failure instead of a mismatch.
  const std::string wrongDigest(128, '0');

  struct Case {
    std::string url;
    std::string messagePattern;
    // True where body bytes arrived before the failure: a line that was drawn must also be ended.
    // Otherwise the output must stay untouched.
    bool progressLine;
    // Stays nullopt for failures that are not an HTTP error status, and is compared with the
    // error's HttpStatus() as it is.
    std::optional<long long> httpStatus = std::nullopt;
  };
  const std::vector<Case> cases = {
      {URL("/missing.jar"), "download failed: 404 Not Found", false, 404},
      {URL("/broken.jar"), "download failed: 500 Internal Server Error", false, 500},
      {URL("/wrong.jar"),
       "SHA-512 mismatch for x\\.jar: expected " + wrongDigest + ", got " + HexSHA512("not what was expected"), true},
      {URL("/truncated.jar"), "GET \".*/truncated\\.jar\": .+", true},
      {"file://" + secret.string(), "GET \"file://.*\": .+", false},
      {URL("/to-file.jar"), "GET \".*/to-file\\.jar\": .+", false},
      {"http://[not a url", "GET .+", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Drops the text of the case before; the checks below look at the start and end of the whole
    // stream.
    out_.str("");
    auto staged = stageOne({.url = c.url, .destination = "mods/x.jar", .expectedSHA512 = wrongDigest});
    ASSERT_FALSE(staged.has_value());
    // The pattern has to match the whole message. Where it ends in ".+", the wording after the URL
    // is left open.
    EXPECT_TRUE(std::regex_match(staged.error().Message(), std::regex(c.messagePattern))) << staged.error().Message();
    EXPECT_EQ(staged.error().HttpStatus(), c.httpStatus);
    if (c.progressLine) {
      EXPECT_TRUE(out_.str().starts_with("\rx.jar [")) << out_.str();
      EXPECT_TRUE(out_.str().ends_with(" MiB/s\n")) << out_.str();
    } else {
      EXPECT_EQ(out_.str(), "");
    }
    EXPECT_TRUE(tempFilesIn("mods").empty());
    EXPECT_FALSE(std::filesystem::exists("mods/x.jar"));
  }
}

TEST_F(StageTest, ABodyLargerThanTheLimitEndsTheDownload) {
  server_.Server().Get("/endless.jar", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/java-archive", [](size_t, httplib::DataSink& sink) {
      // Chunked encoding announces no length, so the limit can only be applied to the bytes as
      // they arrive. Two chunks make 8192 bytes and still fit in 10000; the third makes 12288 and
      // goes over. The handler itself ends only when a write fails because the client has gone.
      return sink.write(std::string(4096, 'e').data(), 4096);
    });
  });
  Serve("/exact.jar", "12345");

  auto endless = stageOne({.url = URL("/endless.jar"), .destination = "mods/endless.jar", .sizeLimit = 10000});
  ASSERT_FALSE(endless.has_value());
  EXPECT_EQ(endless.error().Message(), "download of endless.jar is larger than its published size of 10000 bytes");
  EXPECT_TRUE(tempFilesIn("mods").empty());

  // The limit is inclusive: five bytes against a limit of 5 pass.
  auto exact = stageOne({.url = URL("/exact.jar"),
                         .destination = "mods/exact.jar",
                         .expectedSHA512 = HexSHA512("12345"),
                         .sizeLimit = 5});
  ASSERT_TRUE(exact.has_value()) << exact.error().Message();
}

// A size of 0 published for a file is a limit like any other.
TEST_F(StageTest, APublishedSizeOfZeroIsALimit) {
  Serve("/empty.jar", "");
  Serve("/more.jar", "x");
  EXPECT_TRUE(stageOne({.url = URL("/empty.jar"), .destination = "mods/empty.jar", .sizeLimit = 0}).has_value());
  const auto more = stageOne({.url = URL("/more.jar"), .destination = "mods/more.jar", .sizeLimit = 0});
  ASSERT_FALSE(more.has_value());
  EXPECT_EQ(more.error().Message(), "download of more.jar is larger than its published size of 0 bytes");
}

// A transfer that breaks off (the connection closes before the announced
// length) is tried again from the start in a fresh file, three times in all.
TEST_F(StageTest, ABrokenTransferIsTriedAgainUpToThreeTimes) {
  const std::string body(64 * 1024, 'j');
  // With 2 cuts the third attempt succeeds; with 3 cuts the last allowed attempt fails as well.
  // Both therefore cost three requests, and only the outcome differs.
  struct Case {
    int cuts;
    bool staged;
  };
  for (const Case c : {Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(std::to_string(c.cuts) + " cuts");
    // Each case has its own path, hence its own handler and counter, because handlers stay
    // registered on the server for the whole test.
    const std::string path = "/cut-" + std::to_string(c.cuts) + ".jar";
    // Shared with the handler, which outlives this pass of the loop.
    auto requests = std::make_shared<std::atomic<int>>(0);
    server_.Server().Get(path, [&body, requests, c](const httplib::Request&, httplib::Response& res) {
      const bool cut = requests->fetch_add(1) < c.cuts;
      res.set_content_provider(body.size(), "application/java-archive",
                               [&body, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The first 8192 bytes go out before the cut, so every broken
                                 // attempt leaves a partly written file that the next one must not
                                 // build on.
                                 if (cut && offset > 0) return false;  // closes the connection mid-body
                                 // httplib calls the provider again with a growing offset until
                                 // the announced size is sent; min() keeps the last piece within
                                 // the body.
                                 return sink.write(body.data() + offset,
                                                   std::min<std::size_t>(8192, body.size() - offset));
                               });
    });

    auto staged = StageFrom(path, "mods/cut.jar", HexSHA512(body));
    EXPECT_EQ(requests->load(), 3);
    EXPECT_EQ(staged.has_value(), c.staged);
    if (staged) {
      ASSERT_TRUE(commit(*staged).has_value());
      EXPECT_EQ(ReadFile("mods/cut.jar"), body);
    } else {
      // When the attempts run out, the error is that of the transfer, not a digest mismatch over a
      // partial file.
      EXPECT_TRUE(staged.error().Message().starts_with("GET \"" + URL(path) + "\": ")) << staged.error().Message();
    }
    EXPECT_TRUE(tempFilesIn("mods").empty());
  }
}

// Files of many pieces are hashed while they arrive and verified to their
// last byte: a digest that differs only there fails, and an attempt cut
// halfway counts for nothing in the digest of the next one.
TEST_F(StageTest, LargeFilesAreVerifiedToTheirLastByte) {
  // The length, 716803 bytes, is no multiple of the piece size, so the last piece is a short one.
  // Since i * 31 repeats every 256 bytes, the i / 4096 term is what makes neighbouring blocks
  // differ; without it, swapped blocks would give the same digest.
  const auto bodyOf = [](int seed) {
    std::string body(700 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(seed + i * 31 + i / 4096);
    return body;
  };
  const std::string whole = bodyOf(1), cut = bodyOf(2), tail = bodyOf(3);
  std::string tailChanged = tail;
  // Flips the lowest bit of the last byte, so the digest taken from this copy differs from the
  // served file's only if the final byte is hashed.
  tailChanged.back() = static_cast<char>(tailChanged.back() ^ 1);
  Serve("/whole.jar", whole);
  Serve("/tail.jar", tail);
  auto requests = std::make_shared<std::atomic<int>>(0);
  server_.Server().Get("/cut.jar", [&cut, requests](const httplib::Request&, httplib::Response& res) {
    const bool first = requests->fetch_add(1) == 0;
    res.set_content_provider(cut.size(), "application/java-archive",
                             [&cut, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // Pieces start at multiples of 8192, and the first start beyond
                               // 307200 is 311296. That many bytes of the first attempt arrive and
                               // must not count in the digest of the second.
                               if (first && offset > 300 * 1024) return false;
                               return sink.write(cut.data() + offset, std::min<std::size_t>(8192, cut.size() - offset));
                             });
  });
  std::vector<Download> downloads{{URL("/whole.jar"), "mods/whole.jar", HexSHA512(whole)},
                                  {URL("/cut.jar"), "mods/cut.jar", HexSHA512(cut)},
                                  {URL("/tail.jar"), "mods/tail.jar", HexSHA512(tailChanged)}};

  // The error is the first failing file's: the files before it passed.
  const auto failed = StageAll({}, *transport_, downloads, out_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().Message(),
            "SHA-512 mismatch for tail.jar: expected " + HexSHA512(tailChanged) + ", got " + HexSHA512(tail));
  // The first two files had passed, yet they are gone too: when one file fails, StageAll() hands
  // over none and removes those already staged.
  EXPECT_TRUE(tempFilesIn("mods").empty());

  // With the right digest in place the same list succeeds, which shows that nothing of the failed
  // run gets in the way.
  downloads[2].expectedSHA512 = HexSHA512(tail);
  auto staged = StageAll({}, *transport_, downloads, out_);
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  // Two requests in the first run, one cut and one whole, and a single one in the second.
  EXPECT_EQ(requests->load(), 3);
  for (StagedFile& file : *staged) ASSERT_TRUE(commit(file).has_value());
  EXPECT_EQ(ReadFile("mods/whole.jar"), whole);
  EXPECT_EQ(ReadFile("mods/cut.jar"), cut);
  EXPECT_EQ(ReadFile("mods/tail.jar"), tail);
}

TEST_F(StageTest, CancelDuringCopyEndsLineAndRemovesTemporaryFile) {
  std::stop_source stop;
  const std::filesystem::path mods = std::filesystem::absolute("mods");
  server_.Server().Get("/slow.jar", [&](const httplib::Request&, httplib::Response& res) {
    // The counter is made anew for each response. It caps the body at 1000 chunks, roughly ten
    // seconds, so a stop that went unnoticed would fail the test instead of hanging it.
    res.set_chunked_content_provider("application/java-archive",
                                     [&, sent = 0](size_t, httplib::DataSink& sink) mutable {
                                       if (!sink.write(std::string(1024, 's').data(), 1024)) return false;
                                       // Cancel once the client has accepted the response and is copying.
                                       if (!tempFilesIn(mods).empty()) stop.request_stop();
                                       std::this_thread::sleep_for(10ms);
                                       return ++sent < 1000;
                                     });
  });

  auto staged = StageFrom("/slow.jar", "mods/slow.jar", "", stop.get_token());
  ASSERT_FALSE(staged.has_value());
  // The stop must surface as a cancellation, not as the broken transfer it causes on the
  // connection.
  EXPECT_TRUE(staged.error().Is(std::errc::operation_canceled)) << staged.error().Message();
  // A chunked answer has no known total, so the line shows only the amount and the speed, without
  // name, bar or percentage.
  EXPECT_TRUE(out_.str().starts_with("\rDownloading... ")) << out_.str();
  EXPECT_TRUE(out_.str().ends_with(" MiB/s\n")) << out_.str();
  EXPECT_TRUE(tempFilesIn(mods).empty());
}

// Eight files that each take a while: six run at once, the files come back
// in the order given and so do their lines, whatever order they end in.
TEST_F(StageTest, StagesSixAtOnceInTheOrderGiven) {
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};
  server_.Server().Get(R"(/(\d)\.jar)", [&](const httplib::Request& req, httplib::Response& res) {
    // File 0 takes 200 ms and file 7 takes 60 ms, so downloads end in another order than they
    // began.
    const int now = ++inFlight;
    // Raises the maximum without a lock. A failed exchange reloads `most`, and the loop ends once
    // this thread has stored its value or another has stored one at least as high.
    for (int most = mostInFlight.load(); now > most && !mostInFlight.compare_exchange_weak(most, now);) {
    }
    // Later files end sooner.
    std::this_thread::sleep_for(std::chrono::milliseconds(200 - 20 * std::stoi(req.matches[1])));
    // Counted down before the answer is sent. Otherwise the client could start its next download
    // while this one still counted, and the maximum could read 7.
    --inFlight;
    res.set_content("file " + std::string(req.matches[1]), "application/java-archive");
  });
  std::vector<Download> downloads;
  std::string wantLines;
  for (int i = 0; i < 8; ++i) {
    const std::string name = std::to_string(i) + ".jar";
    downloads.push_back({.url = URL("/" + name),
                         .destination = "mods/" + name,
                         .expectedSHA512 = HexSHA512("file " + std::to_string(i))});
    // The expected lines are joined in the order given and matched against the whole output, so a
    // swapped, repeated or interleaved line fails.
    wantLines += "\r" + name + " \\[" + kFullBar + "\\] 100\\.00%  0\\.00 / 0\\.00 MiB  [0-9]+\\.[0-9]{2} MiB/s\n";
  }

  auto staged = StageAll({}, *transport_, downloads, out_);
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  EXPECT_EQ(mostInFlight.load(), 6);
  ASSERT_EQ(staged->size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ((*staged)[i].Path, downloads[i].destination);
  EXPECT_TRUE(std::regex_match(out_.str(), std::regex(wantLines))) << out_.str();
  // Nothing has been committed, so all eight files still wait under their temporary names.
  EXPECT_EQ(tempFilesIn("mods").size(), 8u);
}

// A stop while several downloads copy ends all of them and leaves none of
// their files.
TEST_F(StageTest, CancelEndsEveryDownloadInFlight) {
  std::stop_source stop;
  const std::filesystem::path mods = std::filesystem::absolute("mods");
  server_.Server().Get(R"(/slow\d\.jar)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/java-archive",
                                     [&, sent = 0](size_t, httplib::DataSink& sink) mutable {
                                       if (!sink.write(std::string(1024, 's').data(), 1024)) return false;
                                       // Three temporary files mean that all three downloads are
                                       // past their response headers and copying, so the stop hits
                                       // each of them in mid-transfer.
                                       if (tempFilesIn(mods).size() == 3) stop.request_stop();
                                       std::this_thread::sleep_for(10ms);
                                       return ++sent < 1000;
                                     });
  });
  std::vector<Download> downloads;
  for (int i = 0; i < 3; ++i) {
    downloads.push_back(
        {.url = URL("/slow" + std::to_string(i) + ".jar"), .destination = "mods/slow" + std::to_string(i) + ".jar"});
  }

  auto staged = StageAll(stop.get_token(), *transport_, downloads, out_);
  ASSERT_FALSE(staged.has_value());
  EXPECT_TRUE(staged.error().Is(std::errc::operation_canceled)) << staged.error().Message();
  EXPECT_TRUE(tempFilesIn(mods).empty());
}

// The stop is checked before any work: no request reaches the server and no progress line is
// begun.
TEST_F(StageTest, CanceledBeforehandSendsNothing) {
  Serve("/a.jar", "a");
  std::stop_source stop;
  stop.request_stop();
  auto staged = StageFrom("/a.jar", "a.jar", "", stop.get_token());
  ASSERT_FALSE(staged.has_value());
  EXPECT_TRUE(staged.error().Is(std::errc::operation_canceled));
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(out_.str(), "");
}

TEST_F(StageTest, StagedFileEnds) {
  Serve("/a.jar", "content");

  // Discard removes the temporary file.
  auto discarded = StageFrom("/a.jar", "other/a.jar", "");
  ASSERT_TRUE(discarded.has_value());
  EXPECT_EQ(tempFilesIn("other").size(), 1u);
  discarded->Discard();
  EXPECT_TRUE(tempFilesIn("other").empty());

  // A move leaves the source empty; dropping a pending file discards it.
  {
    auto staged = StageFrom("/a.jar", "mods/a.jar", "");
    ASSERT_TRUE(staged.has_value());
    StagedFile moved = std::move(*staged);
    EXPECT_TRUE(staged->ContentPath().empty());
    // The source no longer owns the file, so discarding it must not delete what `moved` now holds;
    // the count below confirms that.
    staged->Discard();
    EXPECT_FALSE(std::filesystem::exists("mods/a.jar"));
    EXPECT_EQ(tempFilesIn("mods").size(), 1u);
  }
  EXPECT_TRUE(tempFilesIn("mods").empty());

  // A default-constructed StagedFile behaves like a moved-from one: it has no content path, and
  // discarding it does nothing.
  StagedFile absent;
  EXPECT_TRUE(absent.ContentPath().empty());
  absent.Discard();
}

}  // namespace
}  // namespace lumvex::downloader
