#pragma once

#include <fmt/format.h>
#include <boost/json/value.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumvex::jarmeta {

// The JSON metadata formats read the same few shapes of field.
Result<boost::json::value> ParseJson(std::string_view text);
Result<std::string> RequiredString(const boost::json::object& object, std::string_view key);
// An absent field gives the empty text.
Result<std::string> OptionalString(const boost::json::object& object, std::string_view key);
// A list of texts; an absent field gives none.
Result<std::vector<std::string>> Strings(const boost::json::object& object, std::string_view key);
// One text or a list of texts; `what` names the field in errors.
Result<std::vector<std::string>> StringOrStrings(const boost::json::value& value, const std::string& what);

}  // namespace lumvex::jarmeta
