// Installs from a service or file host that sends what no honest one would:
// every run ends with a clear error or a correct install, writes nothing
// outside the project and leaves no temporary file.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>

#include "base/quote.h"
#include "modrinth/client.h"
#include "support/install_fixture.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using testing::FakeFile;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Runs installs against a fake service whose answers are falsified one part at a time: the file
// name, the address, the digest, the length or the JSON itself. The fixture writes a lock and
// records the tree before the test body starts; a test then registers its project and routes,
// runs, and compares the tree with that record, since a refused run must change nothing. Byte
// counters are atomic because the handlers count on server threads while the test reads. The
// HostileApi tests skip the installer and call the API client directly.
constexpr std::string_view kJar = "jar bytes";

class HostileServerTest : public InstallTest {
 protected:
  HostileServerTest() {
    // The lock has to exist before the snapshot is taken, so that a failed run which still rewrote
    // or removed it shows up as a difference.
    testing::WriteFile("lumvex.lock", std::string(kStaleLock));
    before = snapshot();
  }

  // Alpha, whose one version lists `file`.
  void alphaWith(const FakeFile& file) {
    // The id must stay "A": it is what the tests pass to run().
    addProject({.id = "A", .slug = "slug-A", .title = "Alpha"},
               {{.id = "A1", .versionNumber = "1.0", .files = {file}}});
  }

  // The run failed, and left the project as it was.
  void expectRefused(const InstallRun& result, const ::testing::Matcher<std::string>& message) {
    // The error may be read only once the run is known to have failed. A failed ASSERT_ leaves
    // just this helper, and the calling test goes on.
    ASSERT_FALSE(result.result.has_value());
    EXPECT_THAT(result.result.error().Message(), message);
    EXPECT_EQ(snapshot(), before);
    EXPECT_THAT(leftovers(), IsEmpty());
  }

  // Sends file bytes and redirects from handlers the tests write, so a body can disagree with what
  // the listing in `fake` says about it.
  testing::FakeHttpServer files;
  TreeSnapshot before;
};

struct NameCase {
  std::string name;
  std::string published;
  std::string installedAt;  // empty: the name is refused
};

class PublishedNameTest : public HostileServerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PublishedNameTest, StaysInsideTheInstallDirectoryOrIsRefused) {
  const NameCase& c = GetParam();
  FakeFile file = fake.AddFile("x.jar", std::string(kJar));
  // Only the listed name changes; the rest of the record stays as AddFile made it, so a refusal
  // can come from the name alone.
  file.filename = c.published;
  alphaWith(file);

  const InstallRun result = run({"A"});
  if (c.installedAt.empty()) {
    expectRefused(result, fmt::format("unsafe file name {} for a project file", quote(c.published)));
    // No request for the file may go out: the name is judged before any download starts.
    EXPECT_THAT(fileRequests(), IsEmpty());
  } else {
    ASSERT_TRUE(result.result.has_value()) << result.result.error().Message();
    EXPECT_EQ(testing::ReadFile(c.installedAt), kJar);
    EXPECT_THAT(leftovers(), IsEmpty());
  }
  // Nothing landed beside the project directory or at the absolute name.
  EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "x.jar"));
  EXPECT_FALSE(fs::exists("/etc/lumvex-escape.jar"));
}

// Directories are cut off at either kind of slash and the last part is installed:
// "../../../../x.jar" becomes mods/x.jar. A name is refused when nothing usable is left, as with
// "mods/", "." or "..", or when it holds a control byte. NulByte needs its explicit length of 10,
// because a plain literal would end at the NUL and become the harmless x.jar.
const NameCase kNames[] = {
    {"ParentDirectory", "../x.jar", "mods/x.jar"},
    {"DeepParents", "../../../../x.jar", "mods/x.jar"},
    {"AbsolutePath", "/etc/lumvex-escape.jar", "mods/lumvex-escape.jar"},
    {"BackslashParent", "..\\x.jar", "mods/x.jar"},
    {"Empty", "", ""},
    {"Dot", ".", ""},
    {"DotDot", "..", ""},
    {"TrailingSlash", "mods/", ""},
    {"NulByte", std::string("x.jar\0.txt", 10), ""},
    {"EscapeSequence", "\x1b[31mx.jar", ""},
    {"LineFeed", "x\n.jar", ""},
    {"Delete", "x\x7f.jar", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, PublishedNameTest, ::testing::ValuesIn(kNames), CaseName());

struct UrlCase {
  std::string name;
  // A function rather than a string, because the table is built before any fixture exists and the
  // server's address is known only once the test has started it.
  std::function<std::string(const testing::FakeHttpServer&)> url;
  ::testing::Matcher<std::string> error;
};

class DownloadUrlTest : public HostileServerTest, public ::testing::WithParamInterface<UrlCase> {
 protected:
  DownloadUrlTest() {
    auto& server = files.Server();
    // These addresses start as plain HTTP and change protocol only in the answer, so looking at
    // the listed address alone would not catch them; the rule has to hold for the redirect target
    // too.
    server.Get("/to-file",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    server.Get("/to-ftp",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x.jar"); });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  }
};

TEST_P(DownloadUrlTest, IsRefused) {
  const UrlCase& c = GetParam();
  FakeFile file = ServedFile(files, "x.jar", std::string(kJar));
  // The size and digest still describe the jar, which leaves the address as the only reason to
  // refuse.
  file.url = c.url(files);
  alphaWith(file);
  expectRefused(run({"A"}), c.error);
}

// The direct cases pin the start of the message, which quotes the address. The redirect cases
// search for the reason anywhere in it, since the address before it changes with the server.
const UrlCase kUrls[] = {
    {"File", [](auto&) { return "file:///etc/hostname"; }, StartsWith(R"(GET "file:///etc/hostname": )")},
    {"Ftp", [](auto&) { return "ftp://127.0.0.1/x.jar"; }, StartsWith(R"(GET "ftp://127.0.0.1/x.jar": )")},
    {"RedirectToFile", [](auto& s) { return s.BaseURL() + "/to-file"; }, HasSubstr("Protocol \"file\" not supported")},
    {"RedirectToFtp", [](auto& s) { return s.BaseURL() + "/to-ftp"; }, HasSubstr("Protocol \"ftp\" not supported")},
    {"RedirectLoop", [](auto& s) { return s.BaseURL() + "/loop"; }, HasSubstr("Maximum (10) redirects followed")},
};
INSTANTIATE_TEST_SUITE_P(Cases, DownloadUrlTest, ::testing::ValuesIn(kUrls), CaseName());

TEST_F(HostileServerTest, DigestMismatchIsRefused) {
  FakeFile file = fake.AddFile("x.jar", std::string(kJar));
  // SHA-512 has 64 bytes, so 128 hex digits are well formed and the run has to fail on the
  // comparison, not on the format.
  file.sha512 = std::string(128, 'a');
  alphaWith(file);
  expectRefused(run({"A"}),
                "SHA-512 mismatch for x.jar: expected " + file.sha512 + ", got " + HexSHA512(std::string(kJar)));
}

// Bytes beyond the announced length never reach the disk.
TEST_F(HostileServerTest, BodyLongerThanAnnouncedIsCutAtTheAnnouncedLength) {
  const std::string announced = "the announced bytes";
  files.Server().Get("/long.jar", [&](const httplib::Request&, httplib::Response& res) {
    // The size given here is sent as the Content-Length: 19 bytes, followed by 1 MiB that was not
    // announced.
    res.set_content_provider(announced.size(), "application/java-archive",
                             [&](std::size_t, std::size_t, httplib::DataSink& sink) {
                               std::string more = announced + std::string(1 << 20, 'x');
                               sink.write(more.data(), more.size());
                               return true;
                             });
  });
  // The listing describes the 19 announced bytes only, so the install can succeed only if the
  // surplus was dropped before the digest was taken.
  alphaWith(ServedFile(files, "long.jar", announced));
  const InstallRun result = run({"A"});
  ASSERT_TRUE(result.result.has_value()) << result.result.error().Message();
  EXPECT_EQ(testing::ReadFile("mods/long.jar"), announced);
  EXPECT_THAT(leftovers(), IsEmpty());
}

// A body without an end stops at the size the service published for the
// file, and leaves nothing behind.
TEST_F(HostileServerTest, EndlessBodyStopsAtThePublishedSize) {
  std::atomic<std::size_t> sent{0};
  files.Server().Get("/endless.jar", [&](const httplib::Request&, httplib::Response& res) {
    // A chunked answer carries no Content-Length, so the client cannot refuse it from the headers
    // and has to count what arrives.
    res.set_chunked_content_provider("application/java-archive", [&](std::size_t, httplib::DataSink& sink) {
      const std::string chunk(64 * 1024, 'e');
      // A failed write means the client has closed the connection, which ends the body.
      if (!sink.write(chunk.data(), chunk.size())) return false;
      return (sent += chunk.size()) < (64u << 20);  // bounded, should the client never stop
    });
  });
  // The listing describes this text of 13 characters, so the first chunk of 64 KiB is already too
  // long.
  const FakeFile file = ServedFile(files, "endless.jar", "never matches");
  alphaWith(file);
  const InstallRun result = run({"A"});
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error().Message(),
            "download of endless.jar is larger than its published size of " + std::to_string(file.size) + " bytes");
  // Left to itself the handler stops after 1024 chunks, at exactly 64 MiB; a smaller count shows
  // that the client broke off first.
  EXPECT_LT(sent.load(), std::size_t{64} << 20);
  EXPECT_EQ(snapshot(), before);
  EXPECT_THAT(leftovers(), IsEmpty());
}

TEST_F(HostileServerTest, ApiAnswersThatCannotBeUsedFailTheRun) {
  struct Case {
    std::string name;
    int status;
    std::string body;
    ::testing::Matcher<std::string> error;
    // Empty when the answer came with status 200 and only its body was unusable; a refusal by the
    // service keeps its status.
    std::optional<long long> httpStatus;
  };
  const Case cases[] = {
      {"NestedTooDeep", 200, std::string(100'000, '['), "invalid JSON response: nested deeper than 512 levels",
       std::nullopt},
      {"InvalidUtf8", 200, "{\"id\":\"A\",\"title\":\"Alpha\xff\"}", "invalid JSON response: syntax error",
       std::nullopt},
      // Four answers of the live limiter: three waits, then the last answer.
      {"RateLimited", 429,
       R"({"error":"ratelimit_error","description":"rate limit exceeded; retry after 5 milliseconds"})",
       "modrinth API: ratelimit_error: rate limit exceeded; retry after 5 milliseconds", 429},
  };
  // The cases share one project directory, and `before` stays valid for the next case only because
  // each failed run leaves the tree alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Override("/v2/project/A", c.status, c.body);
    alphaWith(fake.AddFile("x.jar", std::string(kJar)));
    const InstallRun result = run({"A"});
    ASSERT_FALSE(result.result.has_value());
    EXPECT_THAT(result.result.error().Message(), c.error);
    EXPECT_EQ(result.result.error().HttpStatus(), c.httpStatus);
    EXPECT_EQ(snapshot(), before);
  }
}

// Titles and version numbers from the service are shown escaped (invalid
// UTF-8 never gets that far: the JSON decoder refuses it): no byte of
// a terminal control sequence reaches the console, and the columns are
// sized on the escaped text.
TEST_F(HostileServerTest, PlanTableEscapesServiceText) {
  // Besides the ESC sequences in the title, the version holds U+009B, a control character that
  // terminals may take for ESC [, and U+202E, which reverses the direction of text.
  addProject({.id = "A", .slug = "slug-A", .title = "\x1b]0;owned\a\x1b[2JAlpha"},
             {{.id = "A1", .versionNumber = "1.0\xc2\x9b\u202e", .files = {fake.AddFile("a.jar", "a")}}});
  addProject({.id = "B", .slug = "slug-B", .title = "Beta"},
             {{.id = "B1", .versionNumber = "2.0", .files = {fake.AddFile("b.jar", "b")}}});
  // Answering "n" ends the run right after the table, and a declined plan counts as success, not
  // as an error.
  const InstallRun result = run({"A", "B"}, "n\n");
  ASSERT_TRUE(result.result.has_value()) << result.result.error().Message();
  // Escaped, Alpha's title takes 26 characters instead of 19 bytes. With five spaces after it the
  // column is 31 wide, so Beta is followed by 27 spaces; sizing on the raw text would shift the
  // versions.
  EXPECT_EQ(result.out,
            "Packages (2)\n"
            "  \\x1b]0;owned\\a\\x1b[2JAlpha     1.0\\u009b\\u202e     0.00 MiB  download\n"
            "  Beta                           2.0                 0.00 MiB  download\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] Canceled by user\n");
  EXPECT_THAT(result.out, Not(HasSubstr("\x1b")));
}

// A body far beyond any real answer is abandoned, not held in memory.
TEST(HostileApi, HugeJsonBodyIsRefused) {
  testing::FakeHttpServer server;
  constexpr std::size_t kBodyBytes = std::size_t{200} << 20;
  std::atomic<std::size_t> sent{0};
  server.Server().Get("/v2/project/A", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kBodyBytes, "application/json",
                             [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first piece opens a string that is not closed again, so the
                               // body stays a valid beginning of JSON and cannot be refused for
                               // its syntax early on.
                               std::string chunk = offset == 0 ? R"({"id":"A","description":")" : "";
                               // Pads the piece to 1 MiB, opening text included, or to whatever is
                               // left of the 200 MiB.
                               chunk.resize(std::min<std::size_t>(1 << 20, kBodyBytes - offset), 'd');
                               sent += chunk.size();
                               return sink.write(chunk.data(), chunk.size());
                             });
  });
  auto client = modrinth::NewClient({.baseURL = server.BaseURL() + "/v2", .contactEmail = "dev@example.com"}).value();
  // No stop is requested, so the failure cannot be a cancellation.
  std::stop_source stop;
  const auto project = client.Get(stop.get_token(), "A");
  ASSERT_FALSE(project.has_value());
  EXPECT_THAT(project.error().Message(), StartsWith(R"(GET "http://127.0.0.1:)"));
  EXPECT_LT(sent.load(), kBodyBytes);
}

// Five bytes of body per element, a 16-byte JSON value and a whole record
// each once mapped: a long answer of nulls is refused while it is parsed,
// a shorter one before it is mapped, and no allocation failure escapes.
TEST(HostileApi, ListsOfNullsAreRefused) {
  struct Case {
    std::size_t elements;
    std::string error;
  };
  const Case cases[] = {
      {std::size_t{12} << 20, "invalid JSON response: takes more than 256 MiB to hold"},  // 60 MiB of body
      {200'000, "cannot decode response: list of 200000 elements is longer than 100000"},
  };
  for (const Case& c : cases) {
    // A new server for each case gives the route a single handler, bound to this case's element
    // count.
    testing::FakeHttpServer server;
    server.Server().Get("/v2/project/A/version", [&](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [&](std::size_t offset, httplib::DataSink& sink) {
        constexpr std::size_t kPerChunk = 1 << 14;
        std::string chunk = offset == 0 ? "[null" : "";
        // "[null" and ",null" are both five bytes, so offset / 5 is the number of elements already
        // sent; the first chunk starts at 1 because it holds element 0. This needs chunks that are
        // whole multiples of five. For 200,000 elements, twelve chunks carry 16,384 each and the
        // last carries 3,392.
        for (std::size_t i = offset / 5 + (offset == 0 ? 1 : 0); i < c.elements && chunk.size() < 5 * kPerChunk; ++i) {
          chunk += ",null";
        }
        // The bracket goes out with the last element, here when offset and chunk reach 1,000,000
        // bytes, and it is also the sign to finish the body.
        if (offset + chunk.size() == 5 * c.elements) chunk += "]";
        sink.write(chunk.data(), chunk.size());
        if (chunk.ends_with(']')) sink.done();
        return true;
      });
    });
    auto client = modrinth::NewClient({.baseURL = server.BaseURL() + "/v2", .contactEmail = "dev@example.com"}).value();
    const auto versions = client.GetVersions({}, "A");
    ASSERT_FALSE(versions.has_value());
    EXPECT_EQ(versions.error().Message(), c.error);
  }
}

}  // namespace
}  // namespace lumvex::install
