#include "downloader/cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "downloader/sha512.h"
#include "support/digest.h"
#include "support/fake_http_server.h"
#include "support/temp_dir.h"

namespace lumvex::downloader {
namespace {

using testing::HexSHA512;

using testing::ReadFile;
using testing::WriteFile;

class CacheTest : public ::testing::Test {
 protected:
  void Serve(const std::string& path, std::string body) {
    server_.Server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/java-archive");
    });
  }

  Download download(const std::string& name, const std::string& content) {
    return {.url = server_.BaseURL() + "/" + name, .destination = "mods/" + name, .expectedSHA512 = HexSHA512(content)};
  }

  // A cache entry written as a finished download would leave it: from a
  // verified file of its own.
  void store(const std::string& content) {
    const std::string verified = "verified-" + HexSHA512(content).substr(0, 8);
    WriteFile(verified, content);
    ASSERT_TRUE(cache_.Store(HexSHA512(content), verified).has_value());
  }

  std::vector<std::string> requested() const {
    std::vector<std::string> paths;
    for (const auto& request : server_.Requests()) paths.push_back(request.path);
    return paths;
  }

  testing::ProjectDir dir_;
  testing::TempDir cacheDir_;
  Cache cache_{cacheDir_.Path() / "lumvex"};
  testing::FakeHttpServer server_;
  std::shared_ptr<http::Transport> transport_ = http::Transport::Create().value();
  std::ostringstream out_;
};

TEST_F(CacheTest, ACachedFileIsNotRequestedAndADownloadedOneIsKept) {
  store("cached jar");
  Serve("/fresh.jar", "fresh jar");
  // Compared element by element: the separators are the platform's.
  const std::filesystem::path entry =
      cacheDir_.Path() / "lumvex" / "sha512" / HexSHA512("cached jar").substr(0, 2) / HexSHA512("cached jar").substr(2);
  EXPECT_EQ(cache_.EntryPath(HexSHA512("cached jar")), entry);
  EXPECT_EQ(ReadFile(entry), "cached jar");

  auto staged = StageAll({}, *transport_, {download("cached.jar", "cached jar"), download("fresh.jar", "fresh jar")},
                         out_, &cache_);
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  for (StagedFile& file : *staged) ASSERT_TRUE(file.TakeFile().CommitOver(file.Path).has_value());
  EXPECT_EQ(ReadFile("mods/cached.jar"), "cached jar");
  EXPECT_EQ(ReadFile("mods/fresh.jar"), "fresh jar");
  EXPECT_EQ(requested(), std::vector<std::string>{"/fresh.jar"});

  // What was downloaded and verified is there for the next project, found
  // by its digest in either letter case.
  std::string upper = HexSHA512("fresh jar");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(cache_.Holds(upper));
  EXPECT_EQ(ReadFile(cache_.EntryPath(upper)), "fresh jar");
  EXPECT_FALSE(cache_.Holds("not a digest"));
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(cacheDir_.Path() / "lumvex").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
#endif
}

TEST_F(CacheTest, AnAlteredEntryIsRemovedSaidSoAndDownloadedInstead) {
  store("the jar");
  WriteFile(cache_.EntryPath(HexSHA512("the jar")), "altered");
  Serve("/a.jar", "the jar");

  auto staged = StageAll({}, *transport_, {download("a.jar", "the jar")}, out_, &cache_);
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  ASSERT_TRUE(staged->front().TakeFile().CommitOver(staged->front().Path).has_value());
  EXPECT_EQ(ReadFile("mods/a.jar"), "the jar");
  EXPECT_EQ(requested(), std::vector<std::string>{"/a.jar"});
  EXPECT_THAT(out_.str(),
              ::testing::StartsWith("The cached copy of a.jar was damaged and is removed; downloading it again.\n"));
  EXPECT_EQ(ReadFile(cache_.EntryPath(HexSHA512("the jar"))), "the jar");

  // Without an address to download it from, the run stops and says why.
  WriteFile(cache_.EntryPath(HexSHA512("the jar")), "altered");
  Download unknown = download("b.jar", "the jar");
  unknown.url.clear();
  auto failed = StageAll({}, *transport_, {unknown}, out_, &cache_);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().Message(),
            "the cached copy of b.jar is gone or damaged; run the command again to download it");
  EXPECT_FALSE(cache_.Holds(HexSHA512("the jar")));
  EXPECT_FALSE(std::filesystem::exists("mods/b.jar"));
}

TEST_F(CacheTest, ListAndVerifySeeEntriesAndLeftoversOfKilledRunsGo) {
  store("one");
  store("two");
  const std::filesystem::path leftover = cache_.EntryPath(HexSHA512("one")).parent_path() / ".lumvex-cache-x1";
  WriteFile(leftover, "half");
  WriteFile(cache_.EntryPath(HexSHA512("two")), "broken");

  auto entries = cache_.List();
  ASSERT_TRUE(entries.has_value()) << entries.error().Message();
  ASSERT_EQ(entries->size(), 2u);
  std::map<std::string, bool> intact;
  for (const CacheEntry& entry : *entries) {
    EXPECT_EQ(entry.path, cache_.EntryPath(entry.sha512));
    intact[entry.sha512] = cache_.Verify(entry).value();
  }
  EXPECT_EQ(intact, (std::map<std::string, bool>{{HexSHA512("one"), true}, {HexSHA512("two"), false}}));

  // A leftover newer than the limit may still be another run's.
  EXPECT_EQ(cache_.RemoveLeftovers(0).value(), 0u);
  EXPECT_TRUE(std::filesystem::exists(leftover));
  EXPECT_EQ(cache_.RemoveLeftovers(std::numeric_limits<std::int64_t>::max()).value(), 1u);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_EQ(cache_.List()->size(), 2u);
}

}  // namespace
}  // namespace lumvex::downloader
