/*
 * Writes small packs to disk and reads them back through ReadPack, which yields the index and the
 * override files that apply to one side. The fixture opens the pack and returns either the
 * contents or the error text, so the refusal tests are tables of archive entries and messages.
 * Unpacking is a second step that takes the override list from the first. The tests cover side
 * folders, broken archives, unsafe paths, repeated files, size limits and entries larger than
 * stated.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "modpack/pack_reader.h"
#include "support/mrpack.h"
#include "support/temp_dir.h"

namespace lumvex::modpack {
namespace {

using testing::ProjectDir;
using testing::WriteFile;
using testing::WriteZip;

// Made-up digests of the right length, 40 and 128 hexadecimal digits, so the index passes the
// decoder's checks.
const std::string kSha1(40, 'a');
const std::string kSha512(128, 'b');

// Builds an index with one file. Path and address go into the JSON as they are, without escaping,
// so a caller must not pass quotes or backslashes.
std::string indexWithFile(const std::string& path, const std::string& url = "https://cdn.modrinth.com/x.jar") {
  return R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"P","files":[{"path":")" + path +
         R"(","hashes":{"sha1":")" + kSha1 + R"(","sha512":")" + kSha512 + R"("},"downloads":[")" + url +
         R"("],"fileSize":3}],"dependencies":{"minecraft":"1.21.1"}})";
}

// Has to stand below the two digests, since indexWithFile reads them while this constant is being
// initialized.
const std::string kIndex = indexWithFile("mods/x.jar");

// Shared steps for reading the pack that a test has just written as pack.mrpack. A test can write
// that name again and read once more, since nothing is kept between two reads.
class PackReaderTest : public ::testing::Test {
 protected:
  // Opens the pack anew on each call. A failure to open comes back through the same Result as a
  // failure to read, so callers have one error to look at.
  Result<PackContents> read(std::string_view side = "client", const PackLimits& limits = {}) {
    auto file = OpenRegularFile("pack.mrpack");
    if (!file) return Fail(file.error());
    return ReadPack(*file, "pack.mrpack", side, limits);
  }

  // Gives "no error" when the read succeeds, so a pack that is wrongly accepted shows up as a
  // plain mismatch of two texts.
  std::string errorOf(std::string_view side = "client", const PackLimits& limits = {}) {
    auto contents = read(side, limits);
    return contents ? "no error" : contents.error().Message();
  }

  ProjectDir dir_;
};

TEST_F(PackReaderTest, TheSideFolderGoesOverTheCommonOverrides) {
  // a.txt exists in the common and the client folder, c.txt only in the common one and b.txt only
  // for the server. That gives one replaced file, one inherited file and one belonging to the
  // other side. The bare "overrides/" entry is a folder and must not be listed as a file.
  WriteZip("pack.mrpack", {{"modrinth.index.json", kIndex},
                           {"overrides/", ""},
                           {"overrides/config/a.txt", "common a"},
                           {"overrides/config/c.txt", "common c"},
                           {"client-overrides/config/a.txt", "client a"},
                           {"server-overrides/config/b.txt", "server b"},
                           {"unrelated/readme.txt", "ignored"}});
  const auto client = read("client");
  ASSERT_TRUE(client) << client.error().Message();
  EXPECT_EQ(client->index.files.at(0).path, "mods/x.jar");
  ASSERT_EQ(client->overrides.size(), 2U);
  EXPECT_EQ(client->overrides[0].entry, "client-overrides/config/a.txt");
  EXPECT_EQ(client->overrides[0].path, "config/a.txt");
  // The size is that of the entry that won, "client a"; "common a" has the same 8 bytes, so the
  // entry name above is what tells the two apart.
  EXPECT_EQ(client->overrides[0].size, 8);
  EXPECT_EQ(client->overrides[1].entry, "overrides/config/c.txt");

  const auto server = read("server");
  ASSERT_TRUE(server);
  std::vector<std::string> entries;
  for (const OverrideFile& file : server->overrides) entries.push_back(file.entry);
  // The list is ordered by target path, not by folder or place in the archive: a.txt, b.txt,
  // c.txt, with the server's entry between two common ones.
  EXPECT_EQ(entries, (std::vector<std::string>{"overrides/config/a.txt", "server-overrides/config/b.txt",
                                               "overrides/config/c.txt"}));

  std::map<std::string, std::string> unpacked;
  // The handle used by read() was local to it, so unpacking opens the pack again.
  auto file = OpenRegularFile("pack.mrpack");
  ASSERT_TRUE(file);
  const auto done = UnpackOverrides(*file, "pack.mrpack", server->overrides,
                                    [&](const OverrideFile& override, jarmeta::ZipReader& reader) -> Result<void> {
                                      // The sink may be called several times for one entry, so the
                                      // bytes are appended. An error returned from here would
                                      // travel out through UnpackOverrides.
                                      return reader.Read(override.size, [&](std::string_view bytes) -> Result<void> {
                                        unpacked[override.path] += bytes;
                                        return {};
                                      });
                                    });
  ASSERT_TRUE(done) << done.error().Message();
  EXPECT_EQ(unpacked, (std::map<std::string, std::string>{
                          {"config/a.txt", "common a"}, {"config/b.txt", "server b"}, {"config/c.txt", "common c"}}));
}

TEST_F(PackReaderTest, FilesThatAreNoPackAreRefused) {
  // Three stages of failure follow: no zip archive, a zip without an index, and an index that
  // breaks off. The last one names the index and not the pack, since the fault lies in that entry.
  WriteFile("pack.mrpack", "just some text, no zip at all");
  EXPECT_EQ(errorOf(),
            "pack.mrpack is not a Modrinth pack (not a zip file): read zip archive pack.mrpack: Unrecognized archive "
            "format");

  WriteZip("pack.mrpack", {{"overrides/config/a.txt", "a"}});
  EXPECT_EQ(errorOf(), "pack.mrpack is not a Modrinth pack: it has no modrinth.index.json");

  WriteZip("pack.mrpack", {{"modrinth.index.json", "{\"formatVersion\":1"}});
  EXPECT_EQ(errorOf(), "modrinth.index.json: not JSON: incomplete JSON");
}

TEST_F(PackReaderTest, ATruncatedPackIsRefused) {
  WriteZip("pack.mrpack", {{"modrinth.index.json", kIndex}, {"overrides/config/a.txt", std::string(5000, 'a')}});
  const std::string whole = testing::ReadFile("pack.mrpack");
  // The cuts lose the last 10 bytes, half the file and nearly everything. A zip keeps its closing
  // directory record at the end, so even the smallest cut damages it. Each cut is taken from the
  // saved whole, not from the file shortened before.
  for (const std::size_t kept : {whole.size() - 10, whole.size() / 2, std::size_t{30}}) {
    WriteFile("pack.mrpack", whole.substr(0, kept));
    EXPECT_FALSE(read()) << kept;
  }
}

TEST_F(PackReaderTest, UnsafePathsAnywhereInThePackAreRefused) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;
  };
  // Unsafe-path messages give the path below the override folder, so "overrides/../../evil.sh" is
  // reported as "../../evil.sh". Duplicates are found after cleaning: "overrides/./a.txt" and
  // "overrides/a.txt" both land on a.txt. Folder clashes count across sources: the index needs
  // mods as a folder for mods/x.jar while an override brings mods as a file.
  const std::vector<Case> cases{
      {{{"modrinth.index.json", indexWithFile("../outside.jar")}},
       "unsafe path \"../outside.jar\" in the pack: it holds \"..\""},
      {{{"modrinth.index.json", indexWithFile("/etc/cron.d/x")}},
       "unsafe path \"/etc/cron.d/x\" in the pack: it starts with a separator"},
      {{{"modrinth.index.json", kIndex}, {"overrides/../../evil.sh", "x"}},
       "unsafe path \"../../evil.sh\" in the pack: it holds \"..\""},
      // The other side's folder is checked too: the pack is unsafe as a whole.
      {{{"modrinth.index.json", kIndex}, {"server-overrides/C:/evil.bat", "x"}},
       "unsafe path \"C:/evil.bat\" in the pack: it starts with a drive"},
      {{{"modrinth.index.json", kIndex}, {"overrides/lumvex.toml", "x"}},
       "unsafe path \"lumvex.toml\" in the pack: it names a file of lumvex"},
      {{{"modrinth.index.json", indexWithFile("mods/x.jar", "https://evil.example/x.jar")}},
       "download \"https://evil.example/x.jar\" in the pack is not https on cdn.modrinth.com, github.com, "
       "raw.githubusercontent.com or gitlab.com"},
      {{{"modrinth.index.json", kIndex}, {"overrides/a.txt", "x"}, {"overrides/./a.txt", "y"}},
       "the pack holds \"overrides/./a.txt\" twice"},
      {{{"modrinth.index.json", indexWithFile("mods/x.jar")}, {"overrides/mods", "x"}},
       "the pack holds \"mods\" both as a file and as a folder"},
      {{{"modrinth.index.json", kIndex}, {"overrides/config", "x"}, {"client-overrides/config/a.cfg", "y"}},
       "the pack holds \"config\" both as a file and as a folder"},
      {{{"modrinth.index.json", indexWithFile("mods/.lumvex-download-zzz")}},
       "unsafe path \"mods/.lumvex-download-zzz\" in the pack: it names a temporary file of lumvex"},
  };
  for (const Case& c : cases) {
    WriteZip("pack.mrpack", c.entries);
    EXPECT_EQ(errorOf(), c.error);
  }
}

// Launchers take a path listed twice alike as one file, and try a file's
// addresses in turn; a pack that says two things of one path, or gives a
// file no address lumvex may use, is refused all the same.
TEST_F(PackReaderTest, DuplicatesAndForeignAddressesAreReadAsLaunchersReadThem) {
  // Path and digests are fixed, so two entries built here can differ only in their addresses and
  // size.
  const auto file = [](const std::string& downloads, int size) {
    return R"({"path":"mods/x.jar","hashes":{"sha1":")" + kSha1 + R"(","sha512":")" + kSha512 + R"("},"downloads":[)" +
           downloads + R"(],"fileSize":)" + std::to_string(size) + "}";
  };
  const auto indexOf = [](const std::string& files) {
    return R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"P","files":[)" + files +
           R"(],"dependencies":{"minecraft":"1.21.1"}})";
  };
  const std::string cdn = R"("https://cdn.modrinth.com/x.jar")";
  const std::string mirror = R"("https://mirror.example/x.jar")";
  struct Case {
    // An empty error marks a row that must read well; downloads is looked at only then.
    std::string files;
    std::vector<std::string> downloads;  // of the one file read
    std::string error;
  };
  // Two equal entries merge into one, but sizes 3 and 4 for the same path contradict each other. A
  // foreign address is dropped as long as a usable one remains. In the last row none does, because
  // the right host over plain http does not count either, and the message names the first address.
  const std::vector<Case> cases{
      {file(cdn, 3) + "," + file(cdn, 3), {"https://cdn.modrinth.com/x.jar"}, ""},
      {file(mirror + "," + cdn, 3), {"https://cdn.modrinth.com/x.jar"}, ""},
      {file(cdn, 3) + "," + file(cdn, 4), {}, "the pack lists \"mods/x.jar\" twice"},
      {file(mirror + R"(,"http://cdn.modrinth.com/x.jar")", 3),
       {},
       "download \"https://mirror.example/x.jar\" in the pack is not https on cdn.modrinth.com, github.com, "
       "raw.githubusercontent.com or gitlab.com"},
  };
  for (const Case& c : cases) {
    WriteZip("pack.mrpack", {{"modrinth.index.json", indexOf(c.files)}});
    const auto contents = read();
    if (!c.error.empty()) {
      // errorOf reads the pack a second time, which gives the same answer because the file has not
      // changed.
      EXPECT_EQ(errorOf(), c.error);
      continue;
    }
    ASSERT_TRUE(contents) << contents.error().Message();
    ASSERT_EQ(contents->index.files.size(), 1U) << c.files;
    EXPECT_EQ(contents->index.files[0].downloads, c.downloads);
  }
}

// The pack holds three entries, and its two overrides unpack to 1200 bytes. A limit that a row
// leaves out keeps its default, so each refusal comes from the one limit named.
TEST_F(PackReaderTest, PacksOverTheLimitsAreRefusedBeforeUnpacking) {
  WriteZip("pack.mrpack", {{"modrinth.index.json", kIndex},
                           {"overrides/a.txt", std::string(600, 'a')},
                           {"overrides/b.txt", std::string(600, 'b')}});
  EXPECT_EQ(errorOf("client", {.indexBytes = 100}), "the index of pack.mrpack is over 100 bytes");
  EXPECT_EQ(errorOf("client", {.unpackedBytes = 1000}), "pack.mrpack unpacks to more than 1000 bytes");
  EXPECT_EQ(errorOf("client", {.entries = 2}), "pack.mrpack holds more than 2 entries");
  // Exactly three entries pass a limit of 3, so the limit is the highest count allowed.
  EXPECT_EQ(errorOf("client", {.unpackedBytes = 2000, .entries = 3}), "no error");
}

TEST_F(PackReaderTest, AnEntryThatUnpacksToMoreThanItClaimsIsStopped) {
  WriteZip("pack.mrpack", {{"modrinth.index.json", kIndex}, {"overrides/a.txt", std::string(5000, 'a')}});
  const auto contents = read();
  ASSERT_TRUE(contents);
  // The archive itself is sound. Only this copy of its record is changed, to claim 100 bytes for
  // an entry that unpacks to 5000.
  OverrideFile lying = contents->overrides.at(0);
  lying.size = 100;
  auto file = OpenRegularFile("pack.mrpack");
  ASSERT_TRUE(file);
  const auto done =
      UnpackOverrides(*file, "pack.mrpack", {lying}, [](const OverrideFile& f, jarmeta::ZipReader& reader) {
        // The sink drops the bytes and never fails, so the error can only come from Read reaching
        // the size it was given.
        return reader.Read(f.size, [](std::string_view) -> Result<void> { return {}; });
      });
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().Message(), "an entry of pack.mrpack unpacks to more than 100 bytes");
}

}  // namespace
}  // namespace lumvex::modpack
