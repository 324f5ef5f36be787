#include "downloader/sha512.h"

#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/files.h"

namespace lumvex::downloader {

namespace {

// Large enough that the read calls cost little next to the hashing.
constexpr std::size_t kReadBufferSize = 128 * 1024;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

struct SHA512Hasher::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx;
};

SHA512Hasher::SHA512Hasher() : context_(std::make_unique<Context>()) {
  context_->ctx.reset(EVP_MD_CTX_new());
  // Only allocation can fail here; SHA-512 is always present in libcrypto.
  if (!context_->ctx || EVP_DigestInit_ex(context_->ctx.get(), EVP_sha512(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

SHA512Hasher::~SHA512Hasher() = default;
SHA512Hasher::SHA512Hasher(SHA512Hasher&&) noexcept = default;
SHA512Hasher& SHA512Hasher::operator=(SHA512Hasher&&) noexcept = default;

void SHA512Hasher::Update(std::string_view bytes) { EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size()); }

std::string SHA512Hasher::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx.get(), digest, &length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

Result<std::string> SHA512(const std::string& path) {
  // Only a regular file has a digest: a FIFO would block the read forever
  // and opening a device node can act on the device.
  LUMVEX_TRY_ASSIGN(FileDescriptor file, OpenRegularFile(path));
  SHA512Hasher hasher;
  std::vector<char> buffer(kReadBufferSize);
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::size_t n, ReadSome(file, buffer, path));
    if (n == 0) break;
    hasher.Update(std::string_view(buffer.data(), n));
  }
  LUMVEX_TRY(file.Close(path));
  return hasher.HexDigest();
}

Result<bool> MatchesSHA512(const std::string& path, std::string_view expected) {
  LUMVEX_TRY_ASSIGN(const std::string digest, SHA512(path));
  return !expected.empty() && SameDigest(digest, expected);
}

bool SameDigest(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace lumvex::downloader
