#pragma once

#include <string>
#include <string_view>

namespace lumvex::testing {

enum class DigestKind { SHA1, SHA512 };

// The lower-case hexadecimal digest of `bytes`, as the service publishes it.
std::string HexDigestOf(DigestKind kind, std::string_view bytes);

inline std::string HexSHA512(std::string_view bytes) { return HexDigestOf(DigestKind::SHA512, bytes); }

}  // namespace lumvex::testing
