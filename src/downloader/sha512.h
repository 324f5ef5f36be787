#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::downloader {

// An incremental digest over bytes fed in pieces, so no content has to be
// held whole in memory.
class Hasher {
 public:
  enum class Algorithm { SHA1, SHA512 };
  explicit Hasher(Algorithm algorithm);
  ~Hasher();
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;

  void Update(std::string_view bytes);
  // The lower-case hexadecimal digits of everything fed so far. Ends the
  // hasher: feed nothing after it.
  std::string HexDigest();

 private:
  // The digest's bytes; ends the hasher. The one part, with the
  // constructor and Update, that each digest library implements.
  std::string finish();

  struct Context;
  std::unique_ptr<Context> context_;
};

// SHA-512, the digest every file lumvex installs is checked by.
class SHA512Hasher : public Hasher {
 public:
  SHA512Hasher() : Hasher(Algorithm::SHA512) {}
};

// SHA-1, which pack indexes list beside SHA-512.
class SHA1Hasher : public Hasher {
 public:
  SHA1Hasher() : Hasher(Algorithm::SHA1) {}
};

// The lower-case hexadecimal SHA-512 of a file's whole content. A missing
// file gives an error that answers IsNotExist().
Result<std::string> SHA512(const std::string& path);

// Both digests of a file's whole content, read once.
struct FileDigests {
  std::string sha1;
  std::string sha512;
};
Result<FileDigests> SHA1AndSHA512(const std::string& path);

// Whether the file's digest equals `expected`, ignoring letter case. An
// empty `expected` never matches. Errors of SHA512() are returned unchanged,
// so callers can tell a missing file from other failures.
Result<bool> MatchesSHA512(const std::string& path, std::string_view expected);

}  // namespace lumvex::downloader
