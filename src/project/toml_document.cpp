/*
 * Edits TOML text by collecting byte ranges to swap and applying them in one pass. Replace, Insert
 * and Remove look a table up in the parsed tree, turn node positions into offsets through
 * TomlSource::SpanOf and queue an Edit; Append queues whole sections separately. The tree and the
 * offsets describe the text as it was parsed, so lookups do not see edits queued earlier. Text()
 * sorts a copy of the edits, so it can be called more than once.
 */
#include "project/toml_document.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "project/toml_writer.h"

namespace lumvex::project {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string tableName(const TomlDocument::TablePath& table) {
  if (table.empty()) return "the top level";
  std::vector<std::string> keys;
  for (const std::string& key : table) keys.push_back(KeyText(key));
  return fmt::format("[{}]", fmt::join(keys, "."));
}

}  // namespace

TomlDocument::TomlDocument(const TomlSource& source) : source_(&source), text_(source.Text()) {
  if (text_.starts_with(kByteOrderMark)) start_ = kByteOrderMark.size();
  // The first line end decides the style of added lines; a text without one counts as LF. The test
  // for > 0 guards the look at the character before it.
  const std::size_t firstLineEnd = text_.find('\n');
  const bool crlf = firstLineEnd != std::string_view::npos && firstLineEnd > 0 && text_[firstLineEnd - 1] == '\r';
  lineEnd_ = crlf ? "\r\n" : "\n";
}

const toml::table* TomlDocument::find(const TablePath& table) const {
  const toml::table* current = &source_->Root();
  for (const std::string& key : table) {
    const toml::node* node = current->get(key);
    current = node == nullptr ? nullptr : node->as_table();
    if (current == nullptr) return nullptr;
  }
  return current;
}

bool TomlDocument::Contains(const TablePath& table, std::string_view key) const {
  const toml::table* found = find(table);
  return found != nullptr && found->contains(key);
}

bool TomlDocument::Contains(const TablePath& table) const { return find(table) != nullptr; }

Result<const toml::node*> TomlDocument::value(const TablePath& table, std::string_view key) const {
  const toml::table* found = find(table);
  const toml::node* node = found == nullptr ? nullptr : found->get(key);
  if (node == nullptr)
    return Fail(fmt::format("{}: {} has no key {}", source_->Name(), tableName(table), KeyText(key)));
  return node;
}

// The table must exist, since its parent and key are looked up unchecked. In "[project]\n" the key
// ends at offset 8, where "]" stands, so the body begins at 10. In "[project.sub]" a "." follows
// project, so that header is not project's own.
std::optional<std::size_t> TomlDocument::bodyBegin(const TablePath& table) const {
  if (table.empty()) return start_;
  const toml::table* parent = find(TablePath(table.begin(), table.end() - 1));
  const auto it = parent->find(table.back());
  const toml::node& node = it->second;
  // A header of its own is "[" + the table's keys + "]"; the header of a
  // sub-table ("[project.sub]") or a dotted key only creates the table.
  const TomlSource::Span header = source_->SpanOf(node.source());
  std::size_t afterKey = source_->SpanOf(it->first.source()).end;
  while (afterKey < text_.size() && isBlank(text_[afterKey])) ++afterKey;
  const bool ownHeader = !node.as_table()->is_inline() && text_.substr(header.begin, 1) == "[" &&
                         text_.substr(header.begin, 2) != "[[" && text_.substr(afterKey, 1) == "]";
  if (!ownHeader) return std::nullopt;
  return nextLine(header.end);
}

std::vector<TomlDocument::Entry> TomlDocument::entries(const toml::table& table) const {
  std::vector<Entry> found;
  for (const auto& [key, node] : table) {
    if (WrittenAsSection(node)) continue;
    found.push_back({key.str(), source_->SpanOf(key.source()), source_->SpanOf(node.source())});
  }
  // The parsed table is ordered by key; callers need the order of the file to find an entry's
  // neighbours.
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.key.begin < b.key.begin; });
  return found;
}

std::size_t TomlDocument::lineBegin(std::size_t offset) const {
  // At offset 0 the subtraction would wrap round and make rfind search the whole text.
  const std::size_t previousEnd = offset == 0 ? std::string_view::npos : text_.rfind('\n', offset - 1);
  return previousEnd == std::string_view::npos ? start_ : previousEnd + 1;
}

std::size_t TomlDocument::nextLine(std::size_t offset) const {
  const std::size_t end = text_.find('\n', offset);
  return end == std::string_view::npos ? text_.size() : end + 1;
}

// In `p = { a = 1, b = 2 }` the text before a makes this false, so a removal cannot take b along.
// A comment after the value is allowed and goes with the line.
bool TomlDocument::ownsItsLines(const Entry& entry) const {
  for (std::size_t i = lineBegin(entry.key.begin); i < entry.key.begin; ++i) {
    if (!isBlank(text_[i])) return false;
  }
  std::size_t i = entry.value.end;
  while (i < text_.size() && isBlank(text_[i])) ++i;
  return i == text_.size() || text_[i] == '\n' || text_[i] == '\r' || text_[i] == '#';
}

// Climbs while the line above starts with "#", indented or not. begin - 1 is the line end of the
// line above, so lineBegin finds that line's start. Without `floor` the climb could take comments
// that belong to the previous entry or to the table's header.
std::size_t TomlDocument::blockBegin(const Entry& entry, std::size_t floor) const {
  std::size_t begin = lineBegin(entry.key.begin);
  while (begin > floor) {
    const std::size_t above = lineBegin(begin - 1);
    if (above < floor) break;
    const std::size_t first = text_.find_first_not_of(" \t", above);
    if (first >= begin || text_[first] != '#') break;
    begin = above;
  }
  return begin;
}

std::string TomlDocument::withLineEnds(std::string_view text) const {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += lineEnd_;
    } else {
      out += c;
    }
  }
  return out;
}

void TomlDocument::insertAt(std::size_t offset, std::string_view line) {
  // The last line of a file may have no line end; the new line needs one before it.
  const bool needsBreak = offset == text_.size() && offset > start_ && text_.back() != '\n';
  // Adding b to the text "a = 1" gives "a = 1\nb = 2", still without a final line end.
  edits_.push_back({offset, offset, needsBreak ? lineEnd_ + std::string(line) : std::string(line) + lineEnd_});
}

Result<void> TomlDocument::Replace(const TablePath& table, std::string_view key, std::string_view value) {
  LUMVEX_TRY_ASSIGN(const toml::node* node, this->value(table, key));
  const TomlSource::Span span = source_->SpanOf(node->source());
  // The span covers the value alone, so the key, the spacing and a comment after the value stay.
  edits_.push_back({span.begin, span.end, std::string(value)});
  return {};
}

Result<void> TomlDocument::Insert(const TablePath& table, std::string_view key, std::string_view value) {
  const toml::table* found = find(table);
  if (found == nullptr) return Fail(fmt::format("{}: no table {}", source_->Name(), tableName(table)));
  const std::optional<std::size_t> body = bodyBegin(table);
  if (!body) {
    return Fail(fmt::format("{}: cannot add {} to {} in place: the table is not a section of its own",
                            source_->LineLocation(found->source().begin), KeyText(key), tableName(table)));
  }
  const std::string line = fmt::format("{} = {}", KeyText(key), value);
  const std::vector<Entry> lines = entries(*found);
  // With the keys a and c, b goes before the block of c, so the comments above c stay with c; d
  // finds no greater name and falls through to the end. A table without entries counts as sorted
  // and gets the line at the start of its body.
  const bool inByteOrder =
      std::is_sorted(lines.begin(), lines.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  if (inByteOrder) {
    const auto next = std::find_if(lines.begin(), lines.end(), [&](const Entry& e) { return e.name > key; });
    if (next != lines.end()) {
      const std::size_t floor = next == lines.begin() ? *body : nextLine(std::prev(next)->value.end);
      insertAt(blockBegin(*next, floor), line);
      return {};
    }
  }
  insertAt(lines.empty() ? *body : nextLine(lines.back().value.end), line);
  return {};
}

Result<void> TomlDocument::Remove(const TablePath& table, std::string_view key) {
  LUMVEX_TRY_ASSIGN(const toml::node* node, value(table, key));
  const std::vector<Entry> lines = entries(*find(table));
  const auto entry = std::find_if(lines.begin(), lines.end(), [&](const Entry& e) { return e.name == key; });
  if (entry == lines.end() || !ownsItsLines(*entry)) {
    return Fail(fmt::format("{}: cannot remove {} from {} in place: it shares its line",
                            source_->LineLocation(node->source().begin), KeyText(key), tableName(table)));
  }
  // The floor is the line after the previous entry's value, or the start of the body for the first
  // entry. Without a body it stays at the entry's own line, and no comment is removed.
  std::size_t floor = lineBegin(entry->key.begin);
  if (entry != lines.begin()) {
    floor = nextLine(std::prev(entry)->value.end);
  } else {
    floor = bodyBegin(table).value_or(floor);
  }
  edits_.push_back({blockBegin(*entry, floor), nextLine(entry->value.end), ""});
  return {};
}

void TomlDocument::Append(std::string lines) { appended_.push_back(withLineEnds(lines)); }

std::string TomlDocument::Text() const {
  std::vector<Edit> edits = edits_;
  // Edits must not overlap, or `edit.begin - done` would wrap round. An insertion at 10 sorts
  // before a removal of 10 to 25, and the stable sort keeps insertions at one offset in call
  // order.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const Edit& a, const Edit& b) { return std::tie(a.begin, a.end) < std::tie(b.begin, b.end); });
  std::string out;
  std::size_t done = 0;
  for (const Edit& edit : edits) {
    out.append(text_.substr(done, edit.begin - done));
    out += edit.text;
    done = edit.end;
  }
  out.append(text_.substr(done));
  if (appended_.empty()) return out;

  if (out.size() > start_ && out.back() != '\n') out += lineEnd_;
  const std::string_view body = std::string_view(out).substr(start_);
  // Decides only about the first appended section; later ones get a blank line before them
  // regardless. `body` leaves out the byte order mark, so a file with nothing else counts as
  // empty.
  const bool separated =
      body.find_first_not_of(" \t\r\n") == std::string_view::npos || body.ends_with("\n\n") || body.ends_with("\n\r\n");
  for (const std::string& lines : appended_) {
    if (!separated || &lines != &appended_.front()) out += lineEnd_;
    out += lines;
  }
  return out;
}

}  // namespace lumvex::project
