/*
 * Parses the version ranges of the mod loaders and tests versions against them. Both grammars end
 * in the same form, a VersionRange of alternatives that are each a list of bounds: one alternative
 * has to match, and within it every bound. ParseFabricRange puts its terms into a single
 * alternative, while ParseMavenRange makes one for each bracketed interval. MeetsAny picks the
 * parser by syntax and asks Contains, which leaves the ordering to CompareVersions.
 */
#include "jarmeta/version_range.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "base/utf8.h"

namespace lumvex::jarmeta {
namespace {

using Op = VersionBound::Op;

// The version under test is the left operand, so a positive order means it is newer than the
// bound.
bool meets(const VersionBound& bound, std::string_view version) {
  const int order = CompareVersions(version, bound.version);
  switch (bound.op) {
    case Op::Greater:
      return order > 0;
    case Op::GreaterOrEqual:
      return order >= 0;
    case Op::Less:
      return order < 0;
    case Op::LessOrEqual:
      return order <= 0;
    case Op::Equal:
      return order == 0;
  }
  return false;
}

bool isWildcard(std::string_view part) { return part == "x" || part == "X" || part == "*"; }

// Empty parts are kept, so "1..2" gives "1", "" and "2", and the result has at least one part even
// for empty text; fabricTerm relies on seeing them to reject such versions.
std::vector<std::string_view> splitDots(std::string_view core) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = core.find('.');
    parts.push_back(core.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    core = core.substr(dot + 1);
  }
}

// The version after `parts[0..count)` with its last part raised by one:
// the end of "1.20.x" is 1.21, the end of "~1.20.1" is 1.21.
Result<std::string> raised(const std::vector<std::string_view>& parts, std::size_t count, std::string_view text) {
  // The count must be from 1 to parts.size(). Parts are raised as numbers, not as text: "1.19"
  // with a count of 2 gives "1.20". A part has to be digits to its end, and the largest 64-bit
  // value is refused because adding one would wrap it to 0.
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t number = 0;
    const std::string_view part = parts[i];
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    if (error != std::errc() || end != part.data() + part.size() || number == UINT64_MAX) {
      return Fail(fmt::format("{} is not a version with numbered parts", text));
    }
    if (i + 1 == count) ++number;
    if (i > 0) out += '.';
    out += std::to_string(number);
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += '.';
    out += parts[i];
  }
  return out;
}

// A predicate's operator: the bound it sets and, for "~" and "^", how many
// leading parts the versions below the range's end keep.
struct FabricOperator {
  std::string_view text;
  Op op;
  std::size_t keptParts;
};

// The first matching prefix wins, so ">=" and "<=" must stand before ">" and "<"; otherwise
// ">=1.2" would be read as ">" with the version "=1.2".
constexpr FabricOperator kFabricOperators[] = {
    {">=", Op::GreaterOrEqual, 0}, {"<=", Op::LessOrEqual, 0},   {">", Op::Greater, 0},       {"<", Op::Less, 0},
    {"=", Op::Equal, 0},           {"~", Op::GreaterOrEqual, 2}, {"^", Op::GreaterOrEqual, 1}};

// Appends the bounds of one term to those of the terms before it, so that they apply together.
Result<void> fabricTerm(std::string_view term, VersionRange::Alternative& bounds) {
  const FabricOperator* written = nullptr;
  for (const FabricOperator& candidate : kFabricOperators) {
    if (term.starts_with(candidate.text)) {
      written = &candidate;
      term.remove_prefix(candidate.text.size());
      break;
    }
  }
  if (term.empty()) return Fail("a predicate names no version");
  // Only the part before a pre-release or build suffix is split: "1.20.1-beta" gives 1, 20 and 1,
  // since raised() could not count up "1-beta".
  const std::string_view core = term.substr(0, term.find_first_of("-+"));
  std::vector<std::string_view> parts = splitDots(core);
  if (std::ranges::any_of(parts, &std::string_view::empty)) return Fail(fmt::format("{} is not a version", term));
  const auto wildcard = std::ranges::find_if(parts, isWildcard);
  if (wildcard != parts.end()) {
    // "1.20.x": at least 1.20, below 1.21; "x" alone is any version.
    if (written && written->op != Op::Equal) return Fail(fmt::format("{} mixes a wildcard with an operator", term));
    // For "1.20.x" the wildcard is at index 2, so two parts are fixed and the bounds become >=1.20
    // and <1.21. "~" and "^" carry the operator GreaterOrEqual, so they are refused above like
    // ">=", and only "=" may precede a wildcard.
    const auto fixed = static_cast<std::size_t>(wildcard - parts.begin());
    if (fixed == 0) return {};
    bounds.push_back({Op::GreaterOrEqual, joined(parts, fixed)});
    LUMVEX_TRY_ASSIGN(std::string end, raised(parts, fixed, term));
    bounds.push_back({Op::Less, std::move(end)});
    return {};
  }
  // The bound keeps the suffix that `core` dropped, so "~1.20.1-beta" starts at 1.20.1-beta and
  // still ends below 1.21.
  bounds.push_back({written ? written->op : Op::Equal, std::string(term)});
  // "^1.2.3" keeps one part and ends below 2. "~1" has fewer parts than the two it would keep, so
  // std::min lowers the count to 1 and the end is 2 as well.
  if (written && written->keptParts > 0) {
    // "~1.20.1" keeps the minor version, "^1.2" the major one.
    LUMVEX_TRY_ASSIGN(std::string end, raised(parts, std::min(written->keptParts, parts.size()), term));
    bounds.push_back({Op::Less, std::move(end)});
  }
  return {};
}

std::string_view trimmed(std::string_view text) { return utf8::TrimSpace(text, utf8::IsAsciiSpace); }

// One Maven range between brackets: "[a,b)", "(,b]", "[a,)", "[a]".
Result<VersionRange::Alternative> mavenInterval(char open, std::string_view inside, char close) {
  VersionRange::Alternative bounds;
  const auto comma = inside.find(',');
  // Without a comma the range is one exact version, which only square brackets can express:
  // "(1.0)" and "[]" fail.
  if (comma == std::string_view::npos) {
    const std::string_view exact = trimmed(inside);
    if (open != '[' || close != ']' || exact.empty())
      return Fail(fmt::format("{}{}{} is not a range", open, inside, close));
    bounds.push_back({Op::Equal, std::string(exact)});
    return bounds;
  }
  const std::string_view lower = trimmed(inside.substr(0, comma));
  const std::string_view upper = trimmed(inside.substr(comma + 1));
  // The split is at the first comma, so "[1,2,3]" leaves "2,3" as the upper end and is caught
  // here.
  if (upper.find(',') != std::string_view::npos)
    return Fail(fmt::format("{}{}{} has more than two ends", open, inside, close));
  // An empty end adds no bound, so "(,2.0]" yields only <=2.0.
  if (!lower.empty()) bounds.push_back({open == '[' ? Op::GreaterOrEqual : Op::Greater, std::string(lower)});
  if (!upper.empty()) bounds.push_back({close == ']' ? Op::LessOrEqual : Op::Less, std::string(upper)});
  return bounds;
}

}  // namespace

bool VersionRange::Contains(std::string_view version) const {
  // any_of over an empty list is false, so a range without alternatives needs this answer of its
  // own.
  if (alternatives_.empty()) return true;
  return std::ranges::any_of(alternatives_, [&](const Alternative& bounds) {
    return std::ranges::all_of(bounds, [&](const VersionBound& bound) { return meets(bound, version); });
  });
}

Result<VersionRange> ParseFabricRange(std::string_view text) {
  text = trimmed(text);
  if (text.empty() || text == "*") return VersionRange::Any();
  VersionRange::Alternative bounds;
  while (!text.empty()) {
    // An operator must touch its version: ">= 1.2" is split into ">=" and "1.2", and the first
    // fails for naming no version.
    const auto space = text.find_first_of(" \t");
    LUMVEX_TRY(fabricTerm(text.substr(0, space), bounds));
    text = space == std::string_view::npos ? std::string_view() : trimmed(text.substr(space));
  }
  // Only wildcards: any version.
  if (bounds.empty()) return VersionRange::Any();
  return VersionRange({std::move(bounds)});
}

Result<VersionRange> ParseMavenRange(std::string_view text) {
  text = trimmed(text);
  // A bare version only recommends itself: any version is accepted.
  if (text.empty() || text == "*" || (text.front() != '[' && text.front() != '(')) return VersionRange::Any();
  std::vector<VersionRange::Alternative> alternatives;
  while (!text.empty()) {
    const char open = text.front();
    if (open != '[' && open != '(') return Fail(fmt::format("{} does not start a range", text));
    // In "[1,2),[3,4)" the first closing bracket is at index 4, so the three characters "1,2" go
    // to mavenInterval. The rest, ",[3,4)", loses its comma below and becomes the second
    // alternative.
    const auto end = text.find_first_of("])");
    if (end == std::string_view::npos) return Fail(fmt::format("{} is not closed", text));
    LUMVEX_TRY_ASSIGN(VersionRange::Alternative bounds, mavenInterval(open, text.substr(1, end - 1), text[end]));
    // "[,)" bounds nothing: any version.
    if (bounds.empty()) return VersionRange::Any();
    alternatives.push_back(std::move(bounds));
    text = trimmed(text.substr(end + 1));
    // Leaving here keeps front() below from being called on empty text.
    if (text.empty()) break;
    if (text.front() != ',') return Fail(fmt::format("ranges must be joined by commas, not {}", text));
    text = trimmed(text.substr(1));
    if (text.empty()) return Fail("a comma ends the ranges");
  }
  return VersionRange(std::move(alternatives));
}

Result<bool> MeetsAny(RangeSyntax syntax, const std::vector<std::string>& ranges, std::string_view version) {
  if (ranges.empty() || syntax == RangeSyntax::None) return true;
  // Ranges are parsed only until one matches, so a malformed range fails the call when it comes
  // before the match and goes unnoticed after it.
  for (const std::string& text : ranges) {
    LUMVEX_TRY_ASSIGN(const VersionRange range,
                      syntax == RangeSyntax::Fabric ? ParseFabricRange(text) : ParseMavenRange(text));
    if (range.Contains(version)) return true;
  }
  return false;
}

RangeSyntax RangeSyntaxOf(MetadataFormat format) {
  switch (format) {
    case MetadataFormat::Fabric:
    case MetadataFormat::Quilt:
      return RangeSyntax::Fabric;
    case MetadataFormat::Forge:
    case MetadataFormat::NeoForge:
      return RangeSyntax::Maven;
    case MetadataFormat::Plugin:
      return RangeSyntax::None;
  }
  // Reached only by a value outside the enumerators, as the cases above cover them.
  return RangeSyntax::None;
}

}  // namespace lumvex::jarmeta
