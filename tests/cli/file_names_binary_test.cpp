// Non-ASCII file names through the built program without a terminal and
// with a locale that names no UTF-8: they must come out as they went in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/binary_runner.h"
#include "support/manifest_text.h"
#include "support/temp_dir.h"

namespace lumvex::cli {
namespace {

using testing::ReadFile;
using testing::RunLumvex;
using testing::TempDir;
using testing::WriteFile;

const std::string kManifest = testing::ManifestText({.name = "P", .platformVersion = "0.16.9", .side = "client"});

// Sets an environment variable for the child processes a test starts.
class ScopedVariable {
 public:
  // The name pointer is kept without a copy, so it must outlive this object, as a string literal
  // does.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = ::getenv(name)) previous_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    // An empty optional means the variable was unset before, which differs from being set to an
    // empty string, so it is removed again.
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Reads two bytes, low byte first: 0x00 then 0x08 give 0x0800. The casts to unsigned char keep
// bytes from 0x80 up from turning negative. The caller must make sure that at + 1 lies inside the
// string.
std::uint16_t le16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Each name in the zip's central directory with its general purpose flags.
std::map<std::string, std::uint16_t> centralDirectoryFlags(const std::string& zip) {
  std::map<std::string, std::uint16_t> flags;
  const std::string signature("PK\x01\x02", 4);
  for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
    // In a central directory header the flags lie at offset 8, the name's length at 28 and the
    // name itself at 46.
    flags[zip.substr(at + 46, le16(zip, at + 28))] = le16(zip, at + 8);
  }
  return flags;
}

TEST(FileNamesBinary, NonAsciiNamesSurviveExportAndImportWithoutATerminal) {
  // LC_ALL overrides LANG and the other LC_ variables, and it stays set until the test ends, so
  // both runs below inherit it.
  const ScopedVariable locale("LC_ALL", "C");
  TempDir dir;
  const std::filesystem::path project = dir.Path() / "project";
  WriteFile(project / "lumvex.toml", kManifest);
  // A literal is split where the next character is a hex digit: without the break, the 6 or the b
  // would be read as part of the escape before it.
  const std::vector<std::string> names{
      "resourcepacks/\xC2\xA7"
      "6Faithful.zip",  // §6Faithful.zip
      "config/\xC3\x9C"
      "ber.cfg",                  // Über.cfg
      "config/\xEF\xBC\xA1.txt",  // a full-width A
  };
  for (const std::string& name : names) WriteFile(project / name, "bytes of " + name);

  const auto exported =
      RunLumvex({"export", "-o", "../pack.mrpack", "--include", "config", "--include", "resourcepacks"}, project);
  EXPECT_EQ(exported.out, "Wrote ../pack.mrpack: 0 files to download, 3 files in overrides.\n");
  ASSERT_EQ(exported.exitCode, 0);
  const auto flags = centralDirectoryFlags(ReadFile(dir.Path() / "pack.mrpack"));
  // The three overrides and the pack's own index.
  ASSERT_EQ(flags.size(), 4u);
  for (const std::string& name : names) {
    ASSERT_TRUE(flags.contains("overrides/" + name)) << name;
    EXPECT_NE(flags.at("overrides/" + name) & 0x800, 0) << name << ": no UTF-8 flag";
  }

  const auto imported = RunLumvex({"import", "pack.mrpack", "--dir", "copy", "-y"}, dir.Path());
  EXPECT_EQ(imported.out.substr(0, imported.out.find('\n') + 1), "The pack's overrides add 3 files.\n");
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  for (const std::string& name : names) EXPECT_EQ(ReadFile(dir.Path() / "copy" / name), "bytes of " + name);
}

}  // namespace
}  // namespace lumvex::cli
