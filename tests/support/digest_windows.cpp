// Windows has no libcrypto: the fake service takes the program's own
// hasher, on the system's CNG, whose digests the downloader tests check
// against published test vectors on every platform.
#include "downloader/sha512.h"
#include "support/digest.h"

namespace lumvex::testing {

std::string HexDigestOf(DigestKind kind, std::string_view bytes) {
  downloader::Hasher hasher(kind == DigestKind::SHA1 ? downloader::Hasher::Algorithm::SHA1
                                                     : downloader::Hasher::Algorithm::SHA512);
  hasher.Update(bytes);
  return hasher.HexDigest();
}

}  // namespace lumvex::testing
