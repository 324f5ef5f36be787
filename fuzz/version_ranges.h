#pragma once

// The properties both range parsers keep: a parsed range answers for any
// version, and the order it compares by is a consistent one.

#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "jarmeta/version_range.h"

namespace lumvex::fuzz {

inline void RequireConsistent(const Result<jarmeta::VersionRange>& range, std::string_view probe) {
  if (!range) return;
  range->Contains(probe);
  for (const auto& alternative : range->Alternatives()) {
    for (const jarmeta::VersionBound& bound : alternative) {
      const int order = jarmeta::CompareVersions(bound.version, probe);
      Require(order == -jarmeta::CompareVersions(probe, bound.version), "the version order is antisymmetric");
      Require(jarmeta::CompareVersions(bound.version, bound.version) == 0, "a version equals itself");
      // A range of one exact version holds that version.
      if (alternative.size() == 1 && bound.op == jarmeta::VersionBound::Op::Equal) {
        Require(range->Contains(bound.version), "an exact range holds its version");
      }
    }
  }
}

// The input is a range, a line feed, and a version to try it with.
inline std::pair<std::string_view, std::string_view> RangeAndProbe(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto newline = text.find('\n');
  if (newline == std::string_view::npos) return {text, "1.0"};
  return {text.substr(0, newline), text.substr(newline + 1)};
}

}  // namespace lumvex::fuzz
