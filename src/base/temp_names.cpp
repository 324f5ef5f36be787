#include "base/temp_names.h"

#include <algorithm>
#include <array>

namespace lumvex {
namespace {

constexpr std::string_view kTemporaryPrefix = ".lumvex-";

struct KindName {
  TempKind kind;
  std::string_view prefix;
  bool leftover;  // removed by recovery
};

constexpr std::array<KindName, 4> kKindNames{{
    {TempKind::Download, ".lumvex-download-", true},
    {TempKind::Metadata, ".lumvex-metadata-", true},
    {TempKind::Backup, ".lumvex-backup-", false},
    {TempKind::CacheEntry, ".lumvex-cache-", false},
}};

}  // namespace

std::string_view TempPrefix(TempKind kind) { return std::ranges::find(kKindNames, kind, &KindName::kind)->prefix; }

bool IsTemporaryName(std::string_view name) { return name.starts_with(kTemporaryPrefix); }

bool IsLeftover(std::string_view name) {
  return std::ranges::any_of(kKindNames,
                             [name](const KindName& kind) { return kind.leftover && name.starts_with(kind.prefix); });
}

}  // namespace lumvex
