#include "downloader/sha512.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/ascii.h"
#include "base/files.h"

namespace lumvex::downloader {

namespace {

// Large enough that the read calls cost little next to the hashing.
constexpr std::size_t kReadBufferSize = 128 * 1024;

}  // namespace

std::string Hasher::HexDigest() {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string digest = finish();
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const char byte : digest) {
    const auto value = static_cast<unsigned char>(byte);
    hex.push_back(kHex[value >> 4]);
    hex.push_back(kHex[value & 0x0f]);
  }
  return hex;
}

namespace {

// Feeds a file's whole content to every hasher.
Result<void> hashFile(const std::string& path, std::initializer_list<Hasher*> hashers) {
  // Only a regular file has a digest: a FIFO would block the read forever
  // and opening a device node can act on the device.
  LUMVEX_TRY_ASSIGN(FileDescriptor file, OpenRegularFile(path));
  std::vector<char> buffer(kReadBufferSize);
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::size_t n, ReadSome(file, buffer, path));
    if (n == 0) break;
    for (Hasher* hasher : hashers) hasher->Update(std::string_view(buffer.data(), n));
  }
  return file.Close(path);
}

}  // namespace

Result<std::string> SHA512(const std::string& path) {
  SHA512Hasher hasher;
  LUMVEX_TRY(hashFile(path, {&hasher}));
  return hasher.HexDigest();
}

Result<FileDigests> SHA1AndSHA512(const std::string& path) {
  SHA1Hasher sha1;
  SHA512Hasher sha512;
  LUMVEX_TRY(hashFile(path, {&sha1, &sha512}));
  return FileDigests{.sha1 = sha1.HexDigest(), .sha512 = sha512.HexDigest()};
}

Result<bool> MatchesSHA512(const std::string& path, std::string_view expected) {
  LUMVEX_TRY_ASSIGN(const std::string digest, SHA512(path));
  return !expected.empty() && SameDigest(digest, expected);
}

}  // namespace lumvex::downloader
