/*
 * Turns call parameters into query parameters, with lists as JSON text in a single value. Fields
 * left empty, zero or unset are omitted, which leaves the choice to the service; only a search can
 * fail here, on its query text or limit.
 */
#include "modrinth/params.h"

#include <boost/json/serialize.hpp>
#include <boost/json/value_from.hpp>

namespace lumvex::modrinth {
namespace {

constexpr unsigned kMaxSearchLimit = 100;

// Lists travel as compact JSON text: ["a","b"], [["a"],["b","c"]].
template <class List>
std::string jsonText(const List& list) {
  return boost::json::serialize(boost::json::value_from(list));
}

std::string boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

Result<QuerySet> SearchPar::Encode() const {
  if (Query.empty()) return Fail("empty query");
  QuerySet query{{"query", {Query}}};
  if (!Facets.empty()) query["facets"] = {jsonText(Facets)};
  if (!Index.empty()) query["index"] = {Index};
  if (Offset != 0) query["offset"] = {std::to_string(Offset)};
  // The field's 8 bits reach 255, so 101 to 255 must be refused here.
  if (Limit > kMaxSearchLimit) return Fail("limit must be <=100");
  if (Limit != 0) query["limit"] = {std::to_string(Limit)};
  return query;
}

Result<QuerySet> GetVersionsReq::Encode() const {
  QuerySet query;
  if (!Loaders.empty()) query["loaders"] = {jsonText(Loaders)};
  if (!GameVersions.empty()) query["game_versions"] = {jsonText(GameVersions)};
  // Only an unset optional is omitted; a set false is sent as "false".
  if (Featured) query["featured"] = {boolText(*Featured)};
  if (IncludeChangelog) query["include_changelog"] = {boolText(*IncludeChangelog)};
  return query;
}

}  // namespace lumvex::modrinth
