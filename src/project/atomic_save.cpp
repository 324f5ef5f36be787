/*
 * Saves a TOML document by encoding it before any file is created, then completing and syncing a
 * temporary file before the rename touches the target.
 */
#include "project/atomic_save.h"

#include "base/temp_file.h"

namespace lumvex::project {

Result<void> saveTOMLAtomic(const std::filesystem::path& path, const TomlTable& document) {
  LUMVEX_TRY_ASSIGN(const std::string text, WriteToml(document));
  LUMVEX_TRY_ASSIGN(TempFile file, TempFile::Create(path.parent_path(), ".lumvex-metadata-"));
  LUMVEX_TRY(file.Chmod(0644));
  LUMVEX_TRY(file.Write(text));
  LUMVEX_TRY(file.Sync());
  LUMVEX_TRY(file.Close());
  return file.RenameTo(path);
}

}  // namespace lumvex::project
