// Normalizing any reference never crashes. A page address gives a non-empty
// project text without "/"; anything else passes through trimmed of Unicode
// white space (U+0085 NEXT LINE included).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/build_info.h"
#include "base/utf8.h"
#include "cli/project_reference.h"
#include "fuzz/require.h"

using lumvex::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reference(reinterpret_cast<const char*>(data), size);
  auto normalized = lumvex::cli::normalizeModrinthReference(reference, lumvex::build::kWebHost);
  if (!normalized) return 0;
  Require(!normalized->text.empty(), "a normalized reference is not empty");
  if (normalized->fromPageAddress) {
    Require(normalized->text.find('/') == std::string_view::npos, "a project from a page address has no slash");
  } else {
    Require(normalized->text == lumvex::utf8::TrimSpace(reference),
            "a reference that is no address passes through with its Unicode white space trimmed");
  }
  return 0;
}
