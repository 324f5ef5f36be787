/*
 * Turns the difference between two TomlTable models into edits of the source text. Editor::Table
 * first walks the entries of `after`, writing values that are new or whose text differs, then
 * removes scalars that only `before` has; sub-tables present in the file go through the same steps
 * by recursion. The models tell what changed, and TomlDocument tells what the file really holds.
 * Keys that neither model names stay as they are. The first change that cannot be made ends the
 * run with an error.
 */
#include "project/toml_edit.h"

#include <fmt/format.h>

#include <algorithm>

#include "project/toml_document.h"

namespace lumvex::project {
namespace {

using Path = TomlDocument::TablePath;

const TomlTable::Entry* findEntry(const TomlTable& table, std::string_view key) {
  const auto& entries = table.Entries();
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const TomlTable::Entry& e) { return e.key == key; });
  return it == entries.end() ? nullptr : &*it;
}

class Editor {
 public:
  explicit Editor(const TomlSource& source) : source_(source), document_(source) {}

  Result<void> Table(const Path& path, const TomlTable& before, const TomlTable& after) {
    for (const TomlTable::Entry& entry : after.Entries()) {
      const TomlTable::Entry* old = findEntry(before, entry.key);
      switch (entry.shape) {
        case TomlTable::Shape::kScalar:
          LUMVEX_TRY(value(path, entry, old));
          break;
        case TomlTable::Shape::kTable:
          LUMVEX_TRY(subTable(path, entry, old));
          break;
        case TomlTable::Shape::kTableArray:
          return Fail(fmt::format("{}: cannot edit arrays of tables in place", source_.Name()));
      }
    }
    for (const TomlTable::Entry& entry : before.Entries()) {
      // `before` may name a key that the file leaves out; then there is nothing to remove.
      if (findEntry(after, entry.key) != nullptr || !document_.Contains(path, entry.key)) continue;
      if (entry.shape != TomlTable::Shape::kScalar) {
        return Fail(fmt::format("{}: cannot remove {} in place", source_.Name(), sectionName(path, entry.key)));
      }
      LUMVEX_TRY(document_.Remove(path, entry.key));
    }
    return {};
  }

  std::string Text() const { return document_.Text(); }

 private:
  static std::string sectionName(const Path& path, std::string_view key) {
    std::vector<std::string> keys;
    for (const std::string& part : path) keys.push_back(KeyText(part));
    keys.push_back(KeyText(key));
    return fmt::format("[{}]", fmt::join(keys, "."));
  }

  // Compares the encoded texts of the models, not the file's spelling: if both hold 16, a file
  // that says 0x10 keeps it. Otherwise the file, not `old`, decides between Replace and Insert,
  // since `before` can hold keys the file lacks.
  Result<void> value(const Path& path, const TomlTable::Entry& entry, const TomlTable::Entry* old) {
    LUMVEX_TRY_ASSIGN(const std::string text, ScalarText(entry.key, entry.scalar));
    if (old != nullptr && old->shape == TomlTable::Shape::kScalar) {
      LUMVEX_TRY_ASSIGN(const std::string oldText, ScalarText(old->key, old->scalar));
      if (oldText == text) return {};
    }
    if (document_.Contains(path, entry.key)) return document_.Replace(path, entry.key, text);
    return document_.Insert(path, entry.key, text);
  }

  Result<void> subTable(const Path& path, const TomlTable::Entry& entry, const TomlTable::Entry* old) {
    Path inner = path;
    inner.push_back(entry.key);
    const TomlTable& after = entry.tables.front();
    const bool hadTable = old != nullptr && old->shape == TomlTable::Shape::kTable;
    // Without an old table the comparison starts from an empty one, so the entries of `after`
    // count as new.
    if (document_.Contains(inner)) return Table(inner, hadTable ? old->tables.front() : TomlTable{}, after);

    // A table the file lacks, such as [project] in a file without one while
    // the project stays empty, needs no section unless its lines changed.
    LUMVEX_TRY_ASSIGN(const std::string section, WriteToml(TomlTable().AddTable(entry.key, after)));
    if (hadTable) {
      LUMVEX_TRY_ASSIGN(const std::string oldSection, WriteToml(TomlTable().AddTable(old->key, old->tables.front())));
      if (oldSection == section) return {};
    }
    // The section's header names only its own key, so it can stand at the end
    // of the file only when it hangs off the root.
    if (!path.empty()) {
      return Fail(fmt::format("{}: cannot add {} in place", source_.Name(), sectionName(path, entry.key)));
    }
    document_.Append(section);
    return {};
  }

  const TomlSource& source_;
  TomlDocument document_;
};

}  // namespace

// The edits live in this call's Editor, so a failure returns the error and no partly edited text.
Result<std::string> EditTomlText(const TomlSource& source, const TomlTable& before, const TomlTable& after) {
  Editor editor(source);
  LUMVEX_TRY(editor.Table({}, before, after));
  return editor.Text();
}

}  // namespace lumvex::project
