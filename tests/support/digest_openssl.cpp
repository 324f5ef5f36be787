// The fake service's digests from libcrypto, apart from the program's own
// hashing code, so that a fault there cannot hide itself.
#include <openssl/evp.h>

#include <stdexcept>

#include "support/digest.h"

namespace lumvex::testing {

std::string HexDigestOf(DigestKind kind, std::string_view bytes) {
  const EVP_MD* md = kind == DigestKind::SHA1 ? EVP_sha1() : EVP_sha512();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, md, nullptr) != 1) {
    throw std::runtime_error("fake modrinth: digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace lumvex::testing
