#include <gtest/gtest.h>

#include <regex>

#include "base/display_width.h"
#include "cli_fixture.h"
#include "support/binary_runner.h"

namespace lumvex::testing {
namespace {

// The terminal's control sequences: colours, and the status line's
// drawings and erasures.
const std::regex kStatusDrawing("\r[^\r\n\x1b]*\x1b\\[K");
const std::regex kStyle("\x1b\\[[0-9;]*m");

// The lines drawn in place (after a carriage return: progress and status),
// as the terminal shows them. A line wider than the terminal would wrap and
// leave a line behind at each redraw.
std::vector<std::string> redrawnLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  bool redrawn = false;
  for (const char c : std::regex_replace(text, kStyle, "")) {
    if (c == '\r' || c == '\n') {
      if (redrawn) lines.push_back(current);
      current.clear();
      redrawn = c == '\r';
    } else if (c != '\x1b') {
      current += c;
    }
  }
  return lines;
}

// The transcript without progress lines, which only a terminal fits.
std::string withoutProgress(const std::string& text) {
  static const std::regex progress("\r[^\n]*\\[[^\n]*\n");
  return std::regex_replace(text, progress, "<progress>\n");
}

TEST(TerminalBinary, FittedStatusErasedColouredAndPlainWhenPiped) {
  FakeModrinth modrinth(kBuildApiPort);
  for (const unsigned short columns : {40, 80}) {
    for (const bool noColour : {false, true}) {
      ProjectDir dir;
      AddCatalogue(modrinth, {kSodium});
      WriteFile("lumvex.toml", kManifest);
      // Slow enough for the status line to appear.
      modrinth.Delay("/v2/project/sodium", std::chrono::milliseconds(800));
      const auto shown =
          RunLumvexOnTerminal({"add", "sodium"}, dir.Path(), columns, "\n",
                              noColour ? std::vector<std::string>{"NO_COLOR=1"} : std::vector<std::string>{});
      ASSERT_EQ(shown.exitCode, 0) << shown.out;
      const std::string context = std::to_string(columns) + (noColour ? " columns, NO_COLOR" : " columns");
      for (const std::string& stretch : redrawnLines(shown.out)) {
        EXPECT_LE(DisplayWidth(stretch), columns) << context << ": " << stretch;
      }
      EXPECT_NE(shown.out.find("\rLooking up sodium\x1b[K"), std::string::npos) << context << ": " << shown.out;
      EXPECT_NE(shown.out.find("Looking up sodium\x1b[K\r\x1b[K"), std::string::npos) << context;
      EXPECT_EQ(shown.out.find("\x1b[1mPackages (1)\x1b[0m") != std::string::npos, !noColour) << context;
      EXPECT_EQ(shown.out.find("\x1b[36mdownload\x1b[0m") != std::string::npos, !noColour) << context;

      std::filesystem::remove_all(dir.Path() / "mods");
      std::filesystem::remove(dir.Path() / "lumvex.lock");
      WriteFile("lumvex.toml", kManifest);
      const auto piped = RunLumvex({"add", "sodium"}, dir.Path(), "\n");
      EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << piped.out;
      EXPECT_EQ(StableProgress(piped.out),
                "Packages (1)\n"
                "  Sodium     0.6.0     0.75 MiB  download\n"
                "Total download size: 0.75 MiB\n"
                "Proceed? [Y/n] " +
                    ProgressLine(FileName(kSodium), "0.75"));
      const std::string plainShown = std::regex_replace(std::regex_replace(shown.out, kStatusDrawing, ""), kStyle, "");
      EXPECT_EQ(withoutProgress(plainShown), withoutProgress(piped.out)) << context;
    }
  }
}

}  // namespace
}  // namespace lumvex::testing
