#include "project/install_record.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex::project {
namespace {

// The record's digest is what makes a file lumvex's to replace or remove:
// one that is no digest is refused, naming the file.
TEST(InstallRecord, AFileWithoutAFullDigestIsRefused) {
  const auto record = [](const std::string& sha512) {
    return DecodeInstallRecord(
        "version = 1\n\n[[file]]\npath = 'mods/a.jar'\nsha512 = '" + sha512 + "'\nproject_id = 'A'\n",
        ".lumvex/installed.toml");
  };
  const auto valid = record(std::string(128, '0'));
  ASSERT_TRUE(valid.has_value()) << valid.error().Message();
  EXPECT_EQ(valid->Files.at(0).SHA512, std::string(128, '0'));
  for (const std::string& digest : {std::string(), std::string(40, 'a'), std::string(127, 'a') + "z"}) {
    const auto refused = record(digest);
    ASSERT_FALSE(refused.has_value()) << digest;
    EXPECT_EQ(refused.error().Message(),
              ".lumvex/installed.toml:3:1: file \"mods/a.jar\": sha512 is not 128 hexadecimal digits");
  }
}

// The record is written in path order, an address only where one is known,
// and read back as it was.
TEST(InstallRecord, WrittenInItsLayoutAndReadBack) {
  const std::string a(128, 'a');
  const std::string b(128, 'b');
  const InstallRecord record{
      .Files = {{"mods/b.jar", b, "B", "bee", "Bee", "2.0", "https://cdn.modrinth.com/data/B/b.jar"},
                {"mods/a.jar", a, "A", "", "Ay", "1.0", ""}},
      .Resolved = {.ManifestSHA512 = a, .LockSHA512 = b},
  };
  const auto text = EncodeInstallRecord(record);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  EXPECT_EQ(*text, "version = 1\nmanifest_sha512 = '" + a + "'\nlock_sha512 = '" + b +
                       "'\n\n[[file]]\npath = 'mods/a.jar'\nsha512 = '" + a +
                       "'\nproject_id = 'A'\nslug = ''\nname = 'Ay'\nversion = '1.0'\n\n[[file]]\npath = 'mods/b.jar'\n"
                       "sha512 = '" +
                       b +
                       "'\nproject_id = 'B'\nslug = 'bee'\nname = 'Bee'\nversion = '2.0'\n"
                       "url = 'https://cdn.modrinth.com/data/B/b.jar'\n");
  const auto read = DecodeInstallRecord(*text, ".lumvex/installed.toml");
  ASSERT_TRUE(read.has_value()) << read.error().Message();
  InstallRecord sorted = record;
  std::swap(sorted.Files[0], sorted.Files[1]);
  EXPECT_EQ(*read, sorted);
}

}  // namespace
}  // namespace lumvex::project
