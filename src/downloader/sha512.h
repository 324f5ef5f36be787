#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::downloader {

// An incremental SHA-512 over bytes fed in pieces, so no content has to be
// held whole in memory.
class SHA512Hasher {
 public:
  SHA512Hasher();
  ~SHA512Hasher();
  SHA512Hasher(SHA512Hasher&&) noexcept;
  SHA512Hasher& operator=(SHA512Hasher&&) noexcept;

  void Update(std::string_view bytes);
  // The 128 lower-case hexadecimal digits of everything fed so far. Ends
  // the hasher: feed nothing after it.
  std::string HexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The lower-case hexadecimal SHA-512 of a file's whole content. A missing
// file gives an error that answers IsNotExist().
Result<std::string> SHA512(const std::string& path);

// Whether the file's digest equals `expected`, ignoring letter case. An
// empty `expected` never matches. Errors of SHA512() are returned unchanged,
// so callers can tell a missing file from other failures.
Result<bool> MatchesSHA512(const std::string& path, std::string_view expected);

// Compares two hexadecimal digests ignoring letter case.
bool SameDigest(std::string_view a, std::string_view b);

}  // namespace lumvex::downloader
