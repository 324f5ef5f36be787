#pragma once

#include <string>

#include "base/error.h"

namespace lumvex::http {

// An absolute URL taken apart by libcurl's parser; any scheme is accepted.
struct URL {
  std::string scheme;        // lower case
  std::string host;          // as written; empty for a URL without one (file:///x)
  std::string path;          // percent-decoded
  bool credentials = false;  // a user name or password rides in it
};

// Fails, in libcurl's words, on what is no absolute URL and on a path whose
// "%" is not followed by two hexadecimal digits.
Result<URL> ParseURL(const std::string& text);

}  // namespace lumvex::http
