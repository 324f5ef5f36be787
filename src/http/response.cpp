/*
 * Stores header fields in arrival order and finds them by a linear scan.
 */
#include "http/response.h"

#include "base/ascii.h"
#include "http/status_line.h"

namespace lumvex::http {

void Headers::Add(std::string_view name, std::string_view value) {
  if (Find(name) == nullptr) fields_.emplace_back(name, value);
}

// The pointer returned may dangle after a later Add() or Clear().
const std::string* Headers::Find(std::string_view name) const {
  for (const auto& [fieldName, value] : fields_) {
    if (AsciiEqualFold(fieldName, name)) return &value;
  }
  return nullptr;
}

std::string Response::StatusLine() const { return StatusText(status, reason); }

}  // namespace lumvex::http
