/*
 * Pulls chosen entries out of a zip archive, on disk or in memory, into a map from entry name to
 * content. Both overloads only open a ZipReader and share one loop that walks the entries and
 * reads the wanted ones. An error on the way discards what was read so far.
 */
#include "jarmeta/jar_archive.h"

#include <fmt/format.h>

#include <limits>

#include "base/files.h"
#include "jarmeta/zip_reader.h"

namespace lumvex::jarmeta {
namespace {

Result<EntryTexts> readEntries(ZipReader& reader, const std::string& name, const std::set<std::string>& names,
                               std::int64_t limit) {
  EntryTexts texts;
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::optional<ZipEntry> entry, reader.Next());
    if (!entry) return texts;
    // When a name occurs twice, the first file entry wins and later ones are skipped unread.
    if (!names.contains(entry->name) || texts.contains(entry->name) || entry->kind != ZipEntry::Kind::File) continue;
    // The map slot is made before reading, so an empty entry still appears in the result, with an
    // empty text.
    std::string& text = texts[entry->name];
    // The limit is checked here, not by the reader, so the error names the entry.
    LUMVEX_TRY(reader.Read(std::numeric_limits<std::int64_t>::max(), [&](std::string_view piece) -> Result<void> {
      // Checked before appending, so `text` never grows past `limit`. With a limit of 10 and 8
      // bytes held, a piece of 2 fits and a piece of 3 fails.
      if (static_cast<std::int64_t>(text.size() + piece.size()) > limit) {
        return Fail(fmt::format("{} in {} is larger than {} bytes", entry->name, name, limit));
      }
      text += piece;
      return {};
    }));
  }
}

}  // namespace

bool HasZipSignature(std::string_view start) {
  return start.starts_with(std::string_view("PK\x03\x04", 4)) || start.starts_with(std::string_view("PK\x05\x06", 4));
}

Result<EntryTexts> ReadZipEntries(const std::filesystem::path& path, const std::set<std::string>& names,
                                  std::int64_t limit) {
  LUMVEX_TRY_ASSIGN(const FileDescriptor file, OpenRegularFile(path));
  const std::string name = path.generic_string();
  LUMVEX_TRY_ASSIGN(ZipReader reader, ZipReader::Open(file, name));
  return readEntries(reader, name, names, limit);
}

Result<EntryTexts> ReadZipEntries(std::string_view bytes, const std::string& name, const std::set<std::string>& names,
                                  std::int64_t limit) {
  LUMVEX_TRY_ASSIGN(ZipReader reader, ZipReader::OpenBytes(bytes, name));
  return readEntries(reader, name, names, limit);
}

}  // namespace lumvex::jarmeta
