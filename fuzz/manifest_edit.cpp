// Random changes to the dependencies of a manifest that loads: the encoded
// text loads as the changed manifest, and unless the notice says the file
// was laid out anew, every line outside the changed entries (and the
// comment lines above a removed one) is kept, in order. Input: one byte N,
// N bytes that choose the changes, then the manifest text.
#include <fuzzer/FuzzedDataProvider.h>
#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "project/manifest.h"
#include "project/toml_reader.h"

using lumvex::fuzz::Require;
namespace project = lumvex::project;

namespace {

// Text from a small alphabet that holds what makes keys and strings hard:
// quotes, escapes, blanks, comment and table signs, a line feed, non-ASCII.
std::string someText(FuzzedDataProvider& input) {
  static constexpr std::array<std::string_view, 19> alphabet{"a",  "b", "Z", "0", "-", "_", " ",  ".",  "'",       "\"",
                                                             "\\", "&", "#", "=", "[", "{", "\t", "\n", "\xC3\xA9"};
  std::string text;
  const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t i = 0; i < length; ++i) text += input.PickValueInArray(alphabet);
  return text;
}

std::string pick(FuzzedDataProvider& input, const std::vector<std::string>& usual) {
  const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, usual.size());
  return choice < usual.size() ? usual[choice] : someText(input);
}

project::Dependency someDependency(FuzzedDataProvider& input) {
  project::Dependency entry;
  entry.ProjectID = pick(input, {"", "", "AANobbMI"});
  entry.Version = pick(input, {"*", "", "0.6.0"});
  if (entry.ProjectID.empty()) entry.Path = pick(input, {"", "mods/extra-hud.jar"});
  return entry;
}

// Changes the manifest's dependencies; returns the names it touched.
std::set<std::string> change(FuzzedDataProvider& input, project::Manifest& manifest) {
  std::set<std::string> touched;
  const int count = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> names{"sodium", "Zeta", "my pack", ""};
    if (manifest.Dependencies) {
      for (const auto& [name, entry] : *manifest.Dependencies) names.push_back(name);
    }
    const std::string name = pick(input, names);
    touched.insert(name);
    if (input.ConsumeBool() && manifest.Dependencies) {
      manifest.Dependencies->erase(name);
    } else {
      manifest.SetDependency(name, someDependency(input));
    }
  }
  return touched;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', begin)) {
    out.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  out.emplace_back(text.substr(begin));
  return out;
}

bool isCommentLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '#';
}

// The lines of a manifest's text without the touched entries' lines and the
// comment lines directly above those of `removed`; a [dependencies] header is
// left out too when `dropHeader` is set. A byte order mark, blank lines at
// the end and the line end of the last line do not count.
std::vector<std::string> untouchedLines(const project::Manifest& manifest, const std::set<std::string>& touched,
                                        const project::Manifest& removedFrom, bool dropHeader) {
  std::string_view text = manifest.Source->Text();
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> all = lines(text);
  std::vector<bool> dropped(all.size(), false);
  const toml::table* dependencies = manifest.Source->Root()["dependencies"].as_table();
  if (dependencies != nullptr) {
    if (dropHeader) dropped[dependencies->source().begin.line - 1] = true;
    for (const std::string& name : touched) {
      const toml::node* node = dependencies->get(name);
      if (node == nullptr) continue;
      std::size_t line = node->source().begin.line - 1;
      dropped[line] = true;
      const bool removed = !removedFrom.Dependencies || !removedFrom.Dependencies->contains(name);
      while (removed && line > 0 && isCommentLine(all[line - 1])) dropped[--line] = true;
    }
  }
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!dropped[i]) kept.push_back(all[i]);
  }
  while (!kept.empty() && kept.back().find_first_not_of("\r") == std::string::npos) kept.pop_back();
  // A last line without a line end gets one when lines follow it.
  if (!kept.empty() && kept.back().ends_with('\r')) kept.back().pop_back();
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t changeSize = std::min<std::size_t>(data[0], size - 1);
  auto loaded = project::DecodeManifest(
      std::string(reinterpret_cast<const char*>(data) + 1 + changeSize, size - 1 - changeSize), "lumvex.toml");
  if (!loaded) return 0;
  project::Manifest changed = *loaded;
  FuzzedDataProvider changes(data + 1, changeSize);
  const std::set<std::string> touched = change(changes, changed);

  std::string notice;
  auto encoded = project::EncodeManifest(changed, &notice);
  Require(encoded.has_value(), "a changed manifest encodes");
  auto reloaded = project::DecodeManifest(*encoded, "lumvex.toml");
  Require(reloaded.has_value(), "the encoded text loads");
  Require(*reloaded == changed, "the encoded text loads as the changed manifest");
  if (!notice.empty()) return 0;

  Require(reloaded->Source->Text().starts_with(kByteOrderMark) == changed.Source->Text().starts_with(kByteOrderMark),
          "a byte order mark stays, and none comes");
  const bool created = changed.Source->Root()["dependencies"].as_table() == nullptr;
  Require(untouchedLines(changed, touched, changed, false) == untouchedLines(*reloaded, touched, *reloaded, created),
          "every line outside the changed entries is kept");
  return 0;
}
