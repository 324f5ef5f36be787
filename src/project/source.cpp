/*
 * Translates sources to names and back by searching one shared table, so both directions agree.
 */
#include "project/source.h"

#include <array>
#include <utility>

namespace lumvex::project {
namespace {

constexpr std::array<std::pair<Source, std::string_view>, 3> kNames{{
    {Source::Modrinth, "modrinth"},
    {Source::Local, "local"},
    {Source::Url, "url"},
}};

}  // namespace

std::string_view SourceName(Source source) {
  for (const auto& [known, name] : kNames) {
    if (known == source) return name;
  }
  // Reached only for a value outside the table; the result is an empty view.
  return {};
}

std::optional<Source> SourceNamed(std::string_view name) {
  for (const auto& [source, known] : kNames) {
    if (known == name) return source;
  }
  return std::nullopt;
}

}  // namespace lumvex::project
