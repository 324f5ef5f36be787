#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "modrinth/request.h"

namespace lumvex::modrinth {

// Parameters of Search.
struct SearchPar {
  std::string Query;  // must not be empty
  // Facet groups: the groups are combined with AND, the expressions of one
  // group ("versions:1.20.1", ...) with OR.
  std::vector<std::vector<std::string>> Facets;
  std::string Index;         // sort index; empty for the service's default
  std::uint32_t Offset = 0;  // hits to skip
  std::uint8_t Limit = 0;    // hits wanted, at most 100; 0 for the service's default

  Result<QuerySet> Encode() const;
};

// Filters of GetVersions.
struct GetVersionsReq {
  std::vector<std::string> Loaders;
  std::vector<std::string> GameVersions;
  std::optional<bool> Featured;
  std::optional<bool> IncludeChangelog;

  Result<QuerySet> Encode() const;
};

static_assert(QueryParamsEncoder<SearchPar>);
static_assert(QueryParamsEncoder<GetVersionsReq>);

}  // namespace lumvex::modrinth
