// Normalizing any reference never crashes. A page address gives a non-empty
// project text without "/"; anything else passes through trimmed.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/build_info.h"
#include "cli/project_reference.h"
#include "fuzz/require.h"

using lumvex::fuzz::Require;

namespace {

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reference(reinterpret_cast<const char*>(data), size);
  auto normalized = lumvex::cli::normalizeModrinthReference(reference, lumvex::build::kWebHost);
  if (!normalized) return 0;
  Require(!normalized->text.empty(), "a normalized reference is not empty");
  if (normalized->fromPageAddress) {
    Require(normalized->text.find('/') == std::string_view::npos, "a project from a page address has no slash");
  } else {
    Require(normalized->text == trimmed(reference), "a reference that is no address passes through trimmed");
  }
  return 0;
}
