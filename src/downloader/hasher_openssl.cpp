// The digests on OpenSSL's EVP, where libcrypto is the system's (Linux).
#include <openssl/evp.h>

#include <new>

#include "downloader/sha512.h"

namespace lumvex::downloader {

struct Hasher::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx;
};

Hasher::Hasher(Algorithm algorithm) : context_(std::make_unique<Context>()) {
  context_->ctx.reset(EVP_MD_CTX_new());
  const EVP_MD* digest = algorithm == Algorithm::SHA1 ? EVP_sha1() : EVP_sha512();
  // Only allocation can fail here; both digests are always present in libcrypto.
  if (!context_->ctx || EVP_DigestInit_ex(context_->ctx.get(), digest, nullptr) != 1) {
    throw std::bad_alloc();
  }
}

Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::Update(std::string_view bytes) { EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size()); }

std::string Hasher::finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx.get(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace lumvex::downloader
