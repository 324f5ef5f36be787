#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::bench {

// The bytes of a whole gzip body, for an HTTP stack that hands it over
// undecoded (Wine's WinHTTP has no WINHTTP_OPTION_DECOMPRESSION).
Result<std::string> Gunzip(std::string_view body);

}  // namespace lumvex::bench
