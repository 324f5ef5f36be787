#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>

#include "base/display_width.h"
#include "cli_fixture.h"
#include "support/binary_runner.h"
#include "support/fake_http_server.h"
#include "support/slow_mods.h"
#include "support/terminal_screen.h"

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
      // Every run downloads, past the cache: the progress line is what is
      // shown. Slow enough for the status line to appear.
      modrinth.Delay("/v2/project/sodium", std::chrono::milliseconds(800));
      const auto shown =
          RunLumvexOnTerminal({"add", "--no-cache", "sodium"}, dir.Path(), columns, "\n",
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
      const auto piped = RunLumvex({"add", "--no-cache", "sodium"}, dir.Path(), "\n");
      EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << piped.out;
      EXPECT_EQ(StableProgress(piped.out),
                "Packages (1)\n"
                "  Sodium     0.6.0     0.75 MiB  download\n"
                "Total download size: 0.75 MiB\n"
                "Proceed? [Y/n] " +
                    ProgressLine(FileName(kSodium), "0.75"));
      const std::string plainShown = std::regex_replace(std::regex_replace(shown.out, kStatusDrawing, ""), kStyle, "");
      // The terminal alone ends the run with its summary.
      static const std::regex summary("Installed 1 package \\(0\\.75 MiB\\)[ \n]in[ \n][0-9]+\\.[0-9][ \n]s\\.\n$");
      EXPECT_TRUE(std::regex_search(plainShown, summary)) << context << ": " << plainShown;
      // The plan's row, one column too wide for 40, is tightened there.
      const std::string expected = columns == 40
                                       ? std::regex_replace(withoutProgress(piped.out),
                                                            std::regex("Sodium     0\\.6\\.0     "), "Sodium  0.6.0  ")
                                       : withoutProgress(piped.out);
      EXPECT_EQ(withoutProgress(std::regex_replace(plainShown, summary, "")), expected) << context;
    }
  }
}

// Five files that trickle in side by side: a line each, redrawn in place,
// that never wraps; each final line stays once, every one complete.
TEST(TerminalBinary, SideBySideDownloadsShowALineEachWithinTheWidth) {
  using namespace std::chrono_literals;
  FakeModrinth modrinth(kBuildApiPort);
  SlowMods mods(256 * 1024, 40ms);
  const std::vector<std::string> slugs = mods.Add(modrinth, "a-mod-with-a-rather-long-name-", "abcde");

  for (const unsigned short columns : {40, 80}) {
    ProjectDir dir;
    WriteFile("lumvex.toml", kManifest);
    std::vector<std::string> args{"add", "--yes", "--no-cache"};
    args.insert(args.end(), slugs.begin(), slugs.end());
    const auto shown = RunLumvexOnTerminal(args, dir.Path(), columns, "");
    ASSERT_EQ(shown.exitCode, 0) << shown.out;
    const std::string context = std::to_string(columns) + " columns";
    // Five running lines redrawn from the first of them.
    EXPECT_NE(shown.out.find("\x1b[4A"), std::string::npos) << context << ": " << shown.out;

    TerminalScreen screen(columns);
    screen.Feed(shown.out);
    EXPECT_EQ(screen.Wraps(), 0) << context << ": " << shown.out;
    std::vector<std::string> rows = screen.Rows();
    for (const std::string& row : rows) EXPECT_LE(DisplayWidth(row), columns) << context << ": " << row;
    // The summary ends the run, broken between words where it is too wide.
    const auto summary =
        std::ranges::find_if(rows, [](const std::string& row) { return row.starts_with("Installed"); });
    ASSERT_NE(summary, rows.end()) << context << ": " << shown.out;
    EXPECT_TRUE(summary->starts_with("Installed 5 packages (1.25 MiB)")) << context << ": " << *summary;
    rows.erase(summary, rows.end());
    ASSERT_GE(rows.size(), 5u) << context;
    const std::vector<std::string> finals(rows.end() - 5, rows.end());
    for (const std::string& row : finals) {
      EXPECT_NE(row.find("] 100.00%"), std::string::npos) << context << ": " << row;
    }
    // One final line for each file, its name shortened in the middle.
    for (const char c : std::string("abcde")) {
      const std::string end = std::string("-") + c + ".jar [";
      EXPECT_EQ(
          std::ranges::count_if(finals, [&](const std::string& row) { return row.find(end) != std::string::npos; }), 1)
          << context << ": " << end;
    }
    for (const std::string& slug : slugs) {
      EXPECT_TRUE(std::filesystem::exists(dir.Path() / "mods" / (slug + ".jar"))) << slug;
    }
  }
}

// Answers edited at the prompt: the cursor keys, Home, End and backspace
// change the line, and the program gets the line as shown.
TEST(TerminalBinary, LineEditingAtAQuestion) {
  ProjectDir dir;
  constexpr std::string_view kLeft = "\x1b[D";
  constexpr std::string_view kHome = "\x1b[H";
  constexpr std::string_view kEnd = "\x1b[F";
  constexpr std::string_view kBackspace = "\x7f";
  const std::string name = "Pak" + std::string(kLeft) + "c" + std::string(kHome) + "My " + std::string(kEnd) + "xy" +
                           std::string(kBackspace) + std::string(kBackspace) + "\r";
  const auto shown = RunLumvexTyping(
      {"init"}, dir.Path(), 80,
      {{"Enter project name: ", name},
       {"Enter Minecraft version: ", "1.1" + std::string(kLeft) + std::string(kLeft) + ".21" + std::string(kEnd) +
                                         ".1" + std::string(kBackspace) + std::string(kBackspace) + "\r"},
       {"Select platform[1-10]: ", "3\r"},
       {"Enter platform version: ", "0.16.9\r"},
       {"Select project side", "c\r"},
       {"Continue?", "y\r"}},
      {"TERM=xterm"});
  ASSERT_EQ(shown.exitCode, 0) << shown.out;
  TerminalScreen screen(80);
  screen.Feed(shown.out);
  const std::vector<std::string> rows = screen.Rows();
  EXPECT_THAT(rows, ::testing::Contains("Project name: My Pack")) << shown.out;
  EXPECT_THAT(rows, ::testing::Contains("Minecraft version: 1.21.1")) << shown.out;
  const std::string manifest = ReadFile(dir.Path() / "lumvex.toml");
  EXPECT_NE(manifest.find("name = 'My Pack'"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("minecraft = '1.21.1'"), std::string::npos) << manifest;
}

// Every question of init fed a wrong answer, then a right one: each says
// why in one line and asks again, the earlier answers are kept, and the
// run ends with a word on what to do next.
TEST(TerminalBinary, InitAsksAgainAfterEachWrongAnswer) {
  FakeModrinth modrinth(kBuildApiPort);
  ProjectDir dir;
  const auto shown = RunLumvexTyping({"init"}, dir.Path(), 120,
                                     {{"Enter project name: ", "\r"},
                                      {"Enter project name: ", "My Pack\r"},
                                      {"Enter Minecraft version: ", "\r"},
                                      {"Enter Minecraft version: ", "banana\r"},
                                      {"Enter Minecraft version: ", "1.21.1\r"},
                                      {"Select platform[1-10]: ", "1.21\r"},
                                      {"Select platform[1-10]: ", "12\r"},
                                      {"Select platform[1-10]: ", "3\r"},
                                      {"Enter platform version: ", "\r"},
                                      {"Enter platform version: ", "0.16.9\r"},
                                      {"Select project side", "x\r"},
                                      {"Select project side", "c\r"},
                                      {"Continue?", "yes please\r"},
                                      {"Continue?", "y\r"}},
                                     {"TERM=xterm"});
  ASSERT_EQ(shown.exitCode, 0) << shown.out;
  TerminalScreen screen(120);
  screen.Feed(shown.out);
  const std::vector<std::string> rows = screen.Rows();
  for (const std::string notice :
       {"The project needs a name.", "The project needs a Minecraft version, such as 1.21.1.",
        "Minecraft version \"banana\" is not one Modrinth knows; the newest release is 1.21.11.",
        "\"1.21\" is not a number from 1 to 10.", "\"12\" is not a number from 1 to 10.",
        "Fabric needs a platform version.", "Please answer c (client), s (server) or b (both).",
        "Please answer y (yes) or n (no).", "Wrote lumvex.toml; next: lumvex add <project>."}) {
    EXPECT_THAT(rows, ::testing::Contains(notice)) << shown.out;
  }
  EXPECT_EQ(ReadFile(dir.Path() / "lumvex.toml"),
            "version = 1\n\n[project]\nname = 'My Pack'\nminecraft = '1.21.1'\nplatform = 'fabric'\n"
            "platform_version = '0.16.9'\nside = 'client'\n");
}

// End of input (Ctrl+D) at the name ends the run; no empty name is taken.
TEST(TerminalBinary, EndOfInputAtTheProjectNameEndsInit) {
  ProjectDir dir;
  const auto shown = RunLumvexTyping({"init"}, dir.Path(), 80, {{"Enter project name: ", "\x04"}}, {"TERM=xterm"});
  EXPECT_EQ(shown.exitCode, 2) << shown.out;
  EXPECT_NE(shown.out.find("no project name given before the end of input"), std::string::npos) << shown.out;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "lumvex.toml"));
}

// A run that changes the project ends with one line on what it did, on a
// terminal only; a failed one says that nothing changed. End of input at
// the confirmation of a removal declines.
TEST(TerminalBinary, SummaryLinesOnATerminalOnly) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  const std::string jar = "mods/" + FileName(kSodium);

  const auto piped = RunLumvex({"add", "sodium"}, dir.Path(), "y\n");
  ASSERT_EQ(piped.exitCode, 0) << piped.out;
  EXPECT_EQ(piped.out.find("Installed"), std::string::npos) << piped.out;

  const auto declined = RunLumvex({"rm", "sodium"}, dir.Path(), "");
  EXPECT_EQ(declined.exitCode, 0) << declined.out;
  EXPECT_TRUE(declined.out.ends_with("Proceed? [Y/n] Canceled by user\n")) << declined.out;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / jar));

  const auto removed = RunLumvexOnTerminal({"rm", "sodium"}, dir.Path(), 80, "y\n");
  ASSERT_EQ(removed.exitCode, 0) << removed.out;
  EXPECT_TRUE(std::regex_replace(removed.out, kStyle, "").ends_with("Proceed? [Y/n] Removed Sodium.\n")) << removed.out;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / jar));
  const std::string manifest = ReadFile(dir.Path() / "lumvex.toml");

  // The download cache, which holds the file since the first add, is
  // bypassed so that the download fails.
  modrinth.Truncate("/files/" + FileName(kSodium), 10);
  const auto failed = RunLumvexOnTerminal({"add", "--no-cache", "sodium"}, dir.Path(), 80, "y\n");
  EXPECT_EQ(failed.exitCode, 2) << failed.out;
  const std::string plain = std::regex_replace(failed.out, kStyle, "");
  // The error line is wider than the terminal: it is broken between words.
  EXPECT_TRUE(std::regex_search(plain, std::regex("\nUnexpected error: [^\n]+\n[^\n]+\nNothing was changed\\.\n$")))
      << plain;
  const auto failedPiped = RunLumvex({"add", "--no-cache", "sodium"}, dir.Path(), "y\n");
  EXPECT_EQ(failedPiped.out.find("Nothing was changed."), std::string::npos) << failedPiped.out;
  EXPECT_EQ(ReadFile(dir.Path() / "lumvex.toml"), manifest);
}

// A command started in a folder of a project works on that project and
// says so once; outside any project it names the command that makes one.
TEST(TerminalBinary, SubfolderOfAProjectAndNoProject) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  std::filesystem::create_directories(dir.Path() / "config" / "deep");

  const auto added = RunLumvex({"add", "sodium"}, dir.Path() / "config" / "deep", "y\n");
  ASSERT_EQ(added.exitCode, 0) << added.out;
  EXPECT_EQ(added.err, "Working on the project in " + dir.Path().string() + ".\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "mods" / FileName(kSodium)));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "config" / "deep" / "mods"));

  const auto listed = RunLumvex({"list", "--json"}, dir.Path() / "mods");
  EXPECT_EQ(listed.exitCode, 0) << listed.out;
  EXPECT_TRUE(listed.out.starts_with("{")) << listed.out;

  TempDir elsewhere;
  const auto outside = RunLumvexOnTerminal({"list"}, elsewhere.Path(), 80, "");
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_EQ(std::regex_replace(outside.out, kStyle, ""),
            "No lumvex.toml in current directory\nUnexpected error: no manifest\n"
            "Run lumvex init to start a project here, or cd to one.\n");
  const auto scanned = RunLumvexOnTerminal({"scan"}, elsewhere.Path(), 80, "");
  EXPECT_EQ(scanned.exitCode, 2);
  EXPECT_TRUE(std::regex_replace(scanned.out, kStyle, "")
                  .ends_with("\nRun lumvex init to start a project here, or cd to one.\n"))
      << scanned.out;
  const auto outsidePiped = RunLumvex({"list"}, elsewhere.Path());
  EXPECT_EQ(outsidePiped.out, "No lumvex.toml in current directory\nUnexpected error: no manifest\n");
}

// Free text that a search turns into one project names it before the
// plan, on a terminal; piped, the transcript stays as it was.
TEST(TerminalBinary, FreeTextNamesTheProjectItBecame) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  const std::string named = "\"Sodi\" is Sodium (sodium)\n";
  const auto shown = RunLumvexOnTerminal({"add", "Sodi"}, dir.Path(), 80, "n\n");
  EXPECT_NE(std::regex_replace(shown.out, kStyle, "").find(named + "Packages (1)"), std::string::npos) << shown.out;
  const auto piped = RunLumvex({"add", "Sodi"}, dir.Path(), "n\n");
  EXPECT_TRUE(piped.out.starts_with("Packages (1)\n")) << piped.out;
}

// Messages that would show a library's or the system's words say what was
// being done in the program's own, the cause kept at the end.
TEST(TerminalBinary, RewordedMessages) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});
  const auto publish = [&](const FakeProject& project, const std::string& url) {
    modrinth.AddProject(project);
    FakeFile file = modrinth.AddFile(project.slug + ".jar", "jar bytes");
    file.url = url;
    modrinth.AddVersion(project.id, {project.id + "v1", "1.0.0", {"1.21.1"}, {"fabric"}, "client_and_server", {file}});
  };
  publish({.id = "LocalF11", .slug = "local-file", .title = "Local File"}, "file:///etc/hostname");
  FakeHttpServer redirector;
  redirector.Server().Get(
      "/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
  publish({.id = "Moved000", .slug = "moved", .title = "Moved"}, redirector.BaseURL() + "/to-file");
  publish({.id = "Gone0000", .slug = "gone", .title = "Gone"}, "http://127.0.0.1:1/gone.jar");
  ProjectDir dir;
  WriteFile("notzip.mrpack", "just text");
  WriteFile("lumvex.toml", kManifest);
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::string manifest = "";  // in a project of its own
    std::string inTheWay = "";  // made there first: a folder when it ends in "/", else a file
  };
  const Case cases[] = {
      {{"import", "nosuch.mrpack"},
       "Unexpected error: cannot open nosuch.mrpack: no such file: stat nosuch.mrpack: No such file or directory"},
      {{"import", "notzip.mrpack"},
       "Unexpected error: notzip.mrpack is not a Modrinth pack (not a zip file): read zip archive notzip.mrpack: "
       "Unrecognized archive format"},
      {{"sync"},
       "Unexpected error: resolve manifest dependency \"sodiun\": no Modrinth project found for \"sodiun\": modrinth "
       "API returned 404 Not Found",
       kManifest + "\n[dependencies]\nsodiun = \"*\"\n"},
      {{"add", "local-file"},
       "Unexpected error: GET \"file:///etc/hostname\": lumvex fetches only http and https addresses: Protocol "
       "\"file\" not supported or disabled in libcurl"},
      {{"add", "moved"},
       "Unexpected error: GET \"" + redirector.BaseURL() +
           "/to-file\": redirected to \"file:///etc/hostname\"; lumvex follows redirects only to http and https "
           "addresses: Protocol \"file\" not supported or disabled in libcurl"},
      {{"add", "gone"},
       "Unexpected error: cannot download gone.jar from 127.0.0.1; check your network or proxy: GET "
       "\"http://127.0.0.1:1/gone.jar\": Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to "
       "server"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:10: the text holds the control character U+0001; write it as \\u0001 between "
       "double quotes: error while parsing literal string: control characters other than TAB (U+0009) are "
       "explicitly prohibited",
       "version = 1\n[project]\nname = 'P\x01'\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:10: the quoted text is not closed on its line: error while parsing string: "
       "unescaped control characters other than TAB (U+0009) are explicitly prohibited",
       "version = 1\n[project]\nname = \"P\nminecraft = '1.21.1'\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:8: the value is not one TOML knows; text goes in quotes ('My Pack'): error "
       "while parsing value: could not determine value type",
       "version = 1\n[project]\nname = P\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:4:8: name is given twice in its table: error while parsing key-value pair: "
       "cannot redefine existing string 'name'",
       "version = 1\n[project]\nname = 'P'\nname = 'Q'\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:1: the table [project] is written twice: error while parsing table header: "
       "cannot redefine existing table 'project'",
       "version = 1\n[project]\n[project]\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:25: the inline table { ... } does not close on its line: error while parsing "
       "inline table: expected key or closing '}', saw '\\n'",
       "version = 1\n[dependencies]\nsodium = { version = '1'\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:8: a key is followed by = and its value: error while parsing key-value pair: "
       "expected '=', saw '''",
       "version = 1\n[dependencies]\nsodium '1'\n"},
      {{"list"},
       "Unexpected error: lumvex.toml:3:13: a backslash between double quotes starts an escape; write \\\\ for a "
       "backslash, or use single quotes: error while parsing string: unknown escape sequence '\\q'",
       "version = 1\n[dependencies]\nsodium = \"a\\qb\"\n"},
      {{"list"},
       "Unexpected error: cannot read lumvex.lock: it is a folder, not a file: read ./lumvex.lock: Is a directory",
       kManifest,
       "lumvex.lock/"},
      {{"scan"},
       "Unexpected error: cannot scan mods: it is a file, not a folder: open mods: Not a directory",
       kManifest,
       "mods"},
      {{"export", "-o", "nowhere/pack.mrpack"},
       "Unexpected error: cannot write \"nowhere/pack.mrpack\": its folder does not exist: create temporary file in "
       "nowhere: No such file or directory",
       kManifest},
  };
  for (const Case& c : cases) {
    TempDir own;
    const std::filesystem::path where = c.manifest.empty() ? dir.Path() : own.Path();
    if (!c.manifest.empty()) WriteFile(where / "lumvex.toml", c.manifest);
    if (c.inTheWay.ends_with('/')) std::filesystem::create_directory(where / c.inTheWay);
    if (!c.inTheWay.empty() && !c.inTheWay.ends_with('/')) WriteFile(where / c.inTheWay, "");
    const auto result = RunLumvex(c.args, where, "y\n");
    EXPECT_EQ(result.exitCode, 2) << c.line;
    EXPECT_TRUE(result.out.ends_with(c.line + "\n")) << result.out;
  }
}

// Commands, flags and entry names are suggested by one measure of a slip.
TEST(TerminalBinary, SlipsOfTheKeyboardGetASuggestion) {
  FakeModrinth modrinth(kBuildApiPort);
  TempDir dir;
  WriteFile(dir.Path() / "lumvex.toml",
            "version = 1\n\n[project]\nname = 'P'\nminecraft = '1.21.1'\nplatform = 'fabric'\n\n"
            "[dependencies]\nalpha-mod = { project_id = 'AAAAAAAA', version = '*' }\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"lsit"}, "Unexpected error: unknown command \"lsit\" for \"lumvex\"; did you mean \"list\"?\n"},
      {{"--verison"},
       "Unexpected error: unknown flag \"--verison\": lumvex takes --help or --version; did you mean \"--version\"?\n"},
      {{"rm", "alpah-mod"},
       "Unexpected error: \"alpah-mod\" is not in lumvex.toml or lumvex.lock; did you mean \"alpha-mod\"?\n"},
  };
  for (const auto& [args, out] : cases) {
    const auto result = RunLumvex(args, dir.Path());
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.exitCode, 2);
  }
}

// add <project>@<version number> pins the entry, a new one or one already
// there, and the plan takes that version; a number the project lacks is
// named with the closest it has.
TEST(TerminalBinary, AddPinsTheVersionAfterAnAt) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kClothConfigLatest, kClothConfigOlder});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);

  const auto pinned = RunLumvex({"add", "cloth-config@15.0.140"}, dir.Path(), "y\n");
  ASSERT_EQ(pinned.exitCode, 0) << pinned.out;
  EXPECT_TRUE(pinned.out.starts_with("Packages (1)\n  Cloth Config API     15.0.140     0.50 MiB  download\n"))
      << pinned.out;
  EXPECT_EQ(ReadFile(dir.Path() / "lumvex.toml"), kManifest + "\n[dependencies]\ncloth-config = \"15.0.140\"\n");

  const auto missing = RunLumvex({"add", "cloth-config@15.0.14"}, dir.Path(), "y\n");
  EXPECT_EQ(missing.out,
            "Unexpected error: project \"Cloth Config API\" has no version \"15.0.14\"; did you mean 15.0.141 or "
            "15.0.140?\n");
  EXPECT_EQ(missing.exitCode, 2);

  const auto moved = RunLumvex({"add", "cloth-config@15.0.141"}, dir.Path(), "y\n");
  ASSERT_EQ(moved.exitCode, 0) << moved.out;
  EXPECT_EQ(ReadFile(dir.Path() / "lumvex.toml"), kManifest + "\n[dependencies]\ncloth-config = \"15.0.141\"\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "mods" / FileName(kClothConfigLatest)));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "mods" / FileName(kClothConfigOlder)));
}

// On a terminal help texts are wrapped to its width, every word kept (an
// example command stays whole on its line); piped, they are as they were.
TEST(TerminalBinary, HelpFitsTheTerminal) {
  TempDir dir;
  const auto words = [](const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
  };
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"help", "add"}, {"init", "-h"}}) {
    const std::string piped = RunLumvex(args, dir.Path()).out;
    for (const unsigned short columns : {40, 80}) {
      const std::string shown =
          std::regex_replace(RunLumvexOnTerminal(args, dir.Path(), columns, "").out, std::regex("\r\n"), "\n");
      EXPECT_EQ(words(shown), words(piped)) << columns;
      std::istringstream lines(shown);
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  lumvex ")) continue;
        EXPECT_LE(DisplayWidth(line), columns) << line;
      }
    }
  }
  EXPECT_NE(
      RunLumvex({"help", "add"}, dir.Path())
          .out.find(
              "  --with-optional     also add the optional dependencies of the projects named, as projects named\n"),
      std::string::npos);
}

// A terminal that calls itself dumb gets no colour; another one does.
TEST(TerminalBinary, NoColourOnADumbTerminal) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  for (const std::string term : {"dumb", "xterm"}) {
    const auto shown = RunLumvexOnTerminal({"add", "--dry-run", "sodium"}, dir.Path(), 80, "", {"TERM=" + term});
    EXPECT_EQ(shown.exitCode, 0) << shown.out;
    EXPECT_EQ(shown.out.find("\x1b[1mPackages (1)\x1b[0m") != std::string::npos, term != "dumb") << term;
  }
}

// On a terminal the plan folds what it leaves as it is into one row, unless
// every row is asked for; piped, every row stays.
TEST(TerminalBinary, APlanFoldsUnchangedPackagesOnATerminal) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium, kFabricAPI});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  ASSERT_EQ(RunLumvex({"add", "sodium"}, dir.Path(), "y\n").exitCode, 0);
  const std::string plain = "Packages (2)\n  Fabric API     0.100.1+1.21     0.25 MiB  download\n";
  const auto folded = RunLumvexOnTerminal({"add", "fabric-api"}, dir.Path(), 80, "n\n", {"NO_COLOR=1"});
  EXPECT_NE(folded.out.find(plain + "  1 installed package unchanged\nTotal download size: 0.25 MiB\n"),
            std::string::npos)
      << folded.out;
  const auto verbose = RunLumvexOnTerminal({"add", "--verbose", "fabric-api"}, dir.Path(), 80, "n\n", {"NO_COLOR=1"});
  EXPECT_NE(verbose.out.find(plain + "  Sodium         0.6.0            0.75 MiB  reuse\n"), std::string::npos)
      << verbose.out;
  const auto piped = RunLumvex({"add", "fabric-api"}, dir.Path(), "n\n");
  EXPECT_TRUE(piped.out.starts_with(plain + "  Sodium         0.6.0            0.75 MiB  reuse\n")) << piped.out;
}

// At 40 columns no line wraps: a sentence, a plan row whose version alone is
// long and a help example too wide for the terminal are broken between
// words; piped, the same words come as they were (the plan, which a terminal
// also folds and shortens, aside).
TEST(TerminalBinary, NoLineWrapsAtFortyColumns) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium, kFabricAPI});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  ASSERT_EQ(RunLumvex({"add", "sodium"}, dir.Path(), "y\n").exitCode, 0);
  const auto words = [](const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> brokenRows;
    bool wordsAsPiped = true;
  };
  const std::vector<Case> cases = {
      {{"update"}, {"Everything is up to date; nothing to", "update."}},
      {{"add", "--dry-run", "fabric-api"}, {"  Fabr… API  0.100.1+1.21  0.25 MiB", "download"}, false},
      {{"help", "add"}, {"  lumvex add", "https://modrinth.com/mod/sodium"}},
  };
  for (const Case& c : cases) {
    const std::string context = c.args.front() + " " + c.args.back();
    const auto shown = RunLumvexOnTerminal(c.args, dir.Path(), 40, "", {"NO_COLOR=1"});
    ASSERT_EQ(shown.exitCode, 0) << context << ": " << shown.out;
    TerminalScreen screen(40);
    screen.Feed(shown.out);
    EXPECT_EQ(screen.Wraps(), 0) << context << ": " << shown.out;
    const std::vector<std::string> rows = screen.Rows();
    EXPECT_NE(std::ranges::search(rows, c.brokenRows).begin(), rows.end()) << context << ": " << shown.out;
    if (!c.wordsAsPiped) continue;
    std::string joined;
    for (const std::string& row : rows) joined += row + "\n";
    EXPECT_EQ(words(joined), words(RunLumvex(c.args, dir.Path()).out)) << context;
  }
}

// A terminal too narrow for the plan's columns gets them two blanks apart;
// piped, the plan keeps its layout.
TEST(TerminalBinary, APlanFitsANarrowTerminal) {
  FakeModrinth modrinth(kBuildApiPort);
  AddCatalogue(modrinth, {kSodium});
  ProjectDir dir;
  WriteFile("lumvex.toml", kManifest);
  const std::string narrow =
      std::regex_replace(RunLumvexOnTerminal({"add", "--dry-run", "sodium"}, dir.Path(), 40, "", {"NO_COLOR=1"}).out,
                         std::regex("\r\n"), "\n");
  EXPECT_NE(narrow.find("Packages (1)\n  Sodium  0.6.0  0.75 MiB  download\n"), std::string::npos) << narrow;
  const auto wide = RunLumvexOnTerminal({"add", "--dry-run", "sodium"}, dir.Path(), 80, "", {"NO_COLOR=1"});
  EXPECT_NE(wide.out.find("  Sodium     0.6.0     0.75 MiB  download"), std::string::npos) << wide.out;
}

}  // namespace
}  // namespace lumvex::testing
