// The digests on Windows' own cryptography (CNG), which every Windows has.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <new>

#include "downloader/sha512.h"

namespace lumvex::downloader {

struct Hasher::Context {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~Context() {
    if (hash != nullptr) ::BCryptDestroyHash(hash);
    if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Hasher::Hasher(Algorithm algorithm) : context_(std::make_unique<Context>()) {
  const wchar_t* name = algorithm == Algorithm::SHA1 ? BCRYPT_SHA1_ALGORITHM : BCRYPT_SHA512_ALGORITHM;
  // Only a lack of memory makes either fail: both algorithms are built in.
  if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&context_->algorithm, name, nullptr, 0)) ||
      !BCRYPT_SUCCESS(::BCryptCreateHash(context_->algorithm, &context_->hash, nullptr, 0, nullptr, 0, 0))) {
    throw std::bad_alloc();
  }
}

Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::Update(std::string_view bytes) {
  // BCryptHashData takes at most 4 GiB a call.
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1U << 30);
    ::BCryptHashData(context_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                     static_cast<ULONG>(piece), 0);
    bytes.remove_prefix(piece);
  }
}

std::string Hasher::finish() {
  DWORD length = 0;
  ULONG size = 0;
  ::BCryptGetProperty(context_->hash, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof(length), &size,
                      0);
  std::string digest(length, '\0');
  ::BCryptFinishHash(context_->hash, reinterpret_cast<PUCHAR>(digest.data()), length, 0);
  return digest;
}

}  // namespace lumvex::downloader
