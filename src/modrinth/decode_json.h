#pragma once

#include <boost/json/value.hpp>

#include "base/error.h"

namespace lumvex::modrinth {

// Decodes a parsed answer into a fresh T. Defined for the answer types:
// DetailedProject, Version, lists of either, SearchRes, GetFileByHashResp,
// GetFileByHashResp by digest, and APIError.
template <class T>
Result<T> decodeJSON(const boost::json::value& json);

}  // namespace lumvex::modrinth
