#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "jarmeta/mod_metadata.h"

namespace lumvex::jarmeta {

// Orders two versions as the loaders do: build metadata after "+" ignored,
// a pre-release after "-" below its release, dot-separated parts compared
// as numbers when both are numbers and as text otherwise, missing parts
// counting as 0. Negative, zero or positive like strcmp.
int CompareVersions(std::string_view a, std::string_view b);

// One bound of a range: the version compared against it must be at or past
// (or before) `version`.
struct VersionBound {
  enum class Op { Greater, GreaterOrEqual, Less, LessOrEqual, Equal };
  Op op = Op::Equal;
  std::string version;
};

// Versions that meet every bound of one of the alternatives; no alternatives
// means any version.
class VersionRange {
 public:
  using Alternative = std::vector<VersionBound>;

  static VersionRange Any() { return VersionRange(); }
  explicit VersionRange(std::vector<Alternative> alternatives = {}) : alternatives_(std::move(alternatives)) {}

  bool Contains(std::string_view version) const;
  const std::vector<Alternative>& Alternatives() const { return alternatives_; }

 private:
  std::vector<Alternative> alternatives_;
};

// Fabric's and Quilt's predicates: "*", "1.2.3", "=1.2.3", ">=1.2 <2",
// "~1.20.1", "^1.2", "1.20.x".
Result<VersionRange> ParseFabricRange(std::string_view text);
// Maven's ranges as Forge and NeoForge read them: "[1.20,1.21)", "[47,)",
// "(,2.0]", "[1.0]", several joined by commas; a bare version or "*" is any.
Result<VersionRange> ParseMavenRange(std::string_view text);

// Whether `version` meets any of `ranges`, each written in `syntax`; no
// ranges means any version.
Result<bool> MeetsAny(RangeSyntax syntax, const std::vector<std::string>& ranges, std::string_view version);

}  // namespace lumvex::jarmeta
