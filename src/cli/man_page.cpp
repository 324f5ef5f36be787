#include "cli/man_page.h"

#include <fmt/format.h>

#include <string_view>

#include "base/build_info.h"
#include "cli/command.h"

namespace lumvex::cli {
namespace {

// Text set as it is in roff: backslashes and hyphens escaped, and a line
// that begins with a control character kept from being read as a request.
std::string roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// A help text line for line, unfilled, as a terminal shows it.
std::string verbatim(const std::string& text) {
  return ".nf\n" + roff(text) + (text.ends_with('\n') ? "" : "\n") + ".fi\n";
}

// A tagged paragraph: the tag in bold or italics, then its text.
std::string item(std::string_view font, std::string_view tag, std::string_view text) {
  return fmt::format(".TP\n.{} {}\n{}\n", font, roff(tag), roff(text));
}

}  // namespace

std::string ManPage(const CommandTree& tree) {
  const std::string& name = tree.RootName();
  // The build's date: the same sources give the same page.
  const std::string_view date = std::string_view(build::kTime).substr(0, 10);
  // No hyphenation: the words are commands, flags and messages.
  std::string out = fmt::format(".TH LUMVEX 1 {} \"lumvex {}\" \"User Commands\"\n.nh\n", date, build::kVersion);
  out += ".SH NAME\n" + roff(name) + " \\- " + roff(tree.Help("").substr(0, tree.Help("").find('\n'))) + "\n";
  out += ".SH SYNOPSIS\n.B " + roff(name) + "\n.RI [ command ] \" \" [ flags ] \" \" [ arguments ]\n";
  out += ".SH DESCRIPTION\n";
  out +=
      "lumvex manages a Minecraft project directory, a client instance or a server, as a declared set of "
      "Modrinth projects. Run it in the project directory.\n.PP\n";
  out += verbatim(tree.Help(""));
  out += ".SH COMMANDS\n";
  for (const auto& command : tree.Names())
    out += ".SS " + roff(name + " " + command) + "\n" + verbatim(tree.Help(command));

  out += ".SH EXIT STATUS\n";
  out += item("B", std::to_string(kExitDone), "done, or a plan declined");
  out +=
      item("B", std::to_string(kExitFindings), "a check found something (doctor, sync --check, outdated --exit-code)");
  out += item("B", std::to_string(kExitFailure),
              "an error, printed on standard output as one line: Unexpected error: <message>");

  out += ".SH FILES\nIn the project directory:\n";
  out += item("I", "lumvex.toml",
              "the manifest: the project's Minecraft version, platform and side, and the projects wanted");
  out += item("I", "lumvex.lock", "the lock file: every installed package, its version, file and SHA-512 digest");
  out += item("I", ".lumvex/",
              "what this machine's runs keep: the files lumvex installed, the journal of an unfinished run, the run "
              "lock");
  out += item("I", "mods/, resourcepacks/, shaderpacks/, world/datapacks/, plugins/",
              "where the packages are installed, by type and platform");

  out += ".SH ENVIRONMENT\n";
  out += item("B", "NO_COLOR", "when set and not empty, nothing is coloured");
  out += item("B", "https_proxy, http_proxy, all_proxy, no_proxy",
              "the proxy to reach Modrinth through, and the hosts reached directly");
  out += item("B", "LC_ALL, LC_CTYPE, LANG", "the character set of what is typed at the terminal");

  out += fmt::format(".SH SEE ALSO\nhttps://{}\n", build::kWebHost);
  return out;
}

}  // namespace lumvex::cli
