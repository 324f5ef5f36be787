#include "cli/man_page.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/run_in_process.h"

namespace lumvex::cli {
namespace {

using testing::RunInProcess;

// Roff text as a terminal shows it.
std::string unroff(std::string text) {
  using Escape = std::pair<std::string_view, std::string_view>;
  for (const auto& [escape, plain] : {Escape{"\\&", ""}, Escape{"\\-", "-"}, Escape{"\\e", "\\"}}) {
    for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at + plain.size())) {
      text.replace(at, escape.size(), plain);
    }
  }
  return text;
}

// The unfilled blocks of a page by the heading above them (".SH" or ".SS"
// line), as a terminal shows them.
std::map<std::string, std::string> blocksOf(const std::string& page) {
  std::map<std::string, std::string> blocks;
  std::istringstream lines(page);
  std::string heading;
  std::string* block = nullptr;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH ") || line.starts_with(".SS ")) {
      heading = unroff(line.substr(4));
    } else if (line == ".nf") {
      block = &blocks[heading];
    } else if (line == ".fi") {
      block = nullptr;
    } else if (block != nullptr) {
      *block += unroff(line) + "\n";
    }
  }
  return blocks;
}

// The page holds the root's help and every command's, word for word, and
// no command the help does not list.
TEST(ManPage, SaysWhatHelpSays) {
  const auto page = RunInProcess({"__man-page"});
  ASSERT_EQ(page.exitCode, 0);
  EXPECT_TRUE(page.out.starts_with(".TH LUMVEX 1 ")) << page.out.substr(0, 80);
  auto blocks = blocksOf(page.out);

  const std::string rootHelp = RunInProcess({"help"}).out;
  EXPECT_EQ(blocks["DESCRIPTION"], rootHelp);
  blocks.erase("DESCRIPTION");

  std::istringstream listing(rootHelp.substr(rootHelp.find("Available Commands:\n")));
  std::string line;
  std::getline(listing, line);
  std::size_t commands = 0;
  while (std::getline(listing, line) && !line.empty()) {
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    EXPECT_EQ(blocks["lumvex " + name], RunInProcess({"help", name}).out) << name;
    ++commands;
  }
  EXPECT_GT(commands, 10u);
  EXPECT_EQ(blocks.size(), commands);
}

TEST(ManPage, NamesExitCodesFilesAndEnvironment) {
  const std::string page = RunInProcess({"__man-page"}).out;
  for (const std::string section :
       {".SH EXIT STATUS\n.TP\n.B 0\n", "\n.TP\n.B 1\n", "\n.TP\n.B 2\n", ".SH FILES\n", "\n.I lumvex.toml\n",
        "\n.I lumvex.lock\n", "\n.SH ENVIRONMENT\n", "\n.B NO_COLOR\n"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
}

// Help texts reach roff as text: a line that starts with a dot or an
// apostrophe is no request, a backslash no escape, a hyphen a minus sign.
TEST(ManPage, HelpTextIsNeverReadAsRoff) {
  CommandTree tree("tool", "Short", "");
  tree.Add({.use = "odd", .longText = ".so /etc/passwd\n'br\nback\\fB slash -x", .run = {}});
  const std::string page = ManPage(tree);
  EXPECT_NE(page.find("\n.nf\n\\&.so /etc/passwd\n\\&'br\nback\\efB slash \\-x\n"), std::string::npos) << page;
  EXPECT_EQ(blocksOf(page)["tool odd"], tree.Help("odd"));
}

}  // namespace
}  // namespace lumvex::cli
