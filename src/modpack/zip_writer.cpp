/*
 * Streams a zip archive through libarchive into the caller's TempFile. The constructor sets the
 * format and registers State::write as the output callback. Add and AddFile both go through
 * startEntry, which declares the entry's size, and writeData, which supplies its bytes; Finish
 * must follow the last entry. These methods and the callback share one State, so that a failed
 * write to the file is reported with its own error instead of libarchive's.
 */
#include "modpack/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <array>
#include <optional>

#include "base/files.h"

namespace lumvex::modpack {
namespace {

// 2000-01-01T00:00:00Z: one time for every entry, well inside the range of
// the zip format's local date and time in any time zone.
constexpr time_t kEntryTime = 946684800;
constexpr unsigned kEntryMode = 0644;

struct EntryDeleter {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

}  // namespace

struct ZipWriter::State {
  TempFile& file;
  archive* zip = nullptr;
  // The temporary file's own error when a write into it failed.
  std::optional<Error> writeError;
  // A constructor cannot return a Result, so a failed open is remembered here and startEntry
  // reports it.
  bool open = false;

  static la_ssize_t write(archive* zip, void* data, const void* buffer, size_t length) {
    auto* state = static_cast<State*>(data);
    auto written = state->file.Write(std::string_view(static_cast<const char*>(buffer), length));
    if (!written) {
      // libarchive passes on only a failure code and a text, so the real error is kept here for
      // failure() to wrap.
      state->writeError = std::move(written).error();
      archive_set_error(zip, EIO, "write failed");
      return -1;
    }
    return static_cast<la_ssize_t>(length);
  }
};

ZipWriter::ZipWriter(TempFile& file) : state_(std::make_unique<State>(State{.file = file})) {
  state_->zip = archive_write_new();
  if (!state_->zip) throw std::bad_alloc();
  archive_write_set_format_zip(state_->zip);
  archive_write_set_options(state_->zip, "zip:compression=deflate");
  // Names are written as UTF-8, flagged so, whatever the locale.
  archive_write_set_options(state_->zip, "zip:hdrcharset=UTF-8");
  // Nothing is padded after the central directory.
  archive_write_set_bytes_in_last_block(state_->zip, 1);
  // The State's heap address goes to libarchive as callback data; it stays valid because state_ is
  // never replaced.
  state_->open = archive_write_open(state_->zip, state_.get(), nullptr, &State::write, nullptr) == ARCHIVE_OK;
}

// archive_write_free closes an archive that was not closed yet, which can still call State::write.
// The state is alive at this point, since members are destroyed after this body, but the TempFile
// must outlive the writer too.
ZipWriter::~ZipWriter() { archive_write_free(state_->zip); }

Error ZipWriter::failure(std::string_view what) {
  if (state_->writeError) return Error::Wrap(std::string(what), *state_->writeError);
  const char* message = archive_error_string(state_->zip);
  return Error(fmt::format("{}: {}", what, message ? message : "unknown libarchive error"));
}

Result<void> ZipWriter::startEntry(std::string_view name, std::int64_t size) {
  if (!state_->open) return Fail(failure("start the zip archive"));
  std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
  if (!entry) throw std::bad_alloc();
  // The copy into a std::string supplies the terminating NUL, which a string_view need not have.
  archive_entry_set_pathname_utf8(entry.get(), std::string(name).c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), kEntryMode);
  archive_entry_set_size(entry.get(), size);
  archive_entry_set_mtime(entry.get(), kEntryTime, 0);
  if (archive_write_header(state_->zip, entry.get()) != ARCHIVE_OK) {
    return Fail(failure(fmt::format("add {} to the zip archive", name)));
  }
  return {};
}

Result<void> ZipWriter::writeData(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (archive_write_data(state_->zip, bytes.data(), bytes.size()) < 0) {
    return Fail(failure("write the zip archive"));
  }
  return {};
}

Result<void> ZipWriter::Add(std::string_view name, std::string_view bytes) {
  LUMVEX_TRY(startEntry(name, static_cast<std::int64_t>(bytes.size())));
  return writeData(bytes);
}

Result<void> ZipWriter::AddFile(std::string_view name, const std::filesystem::path& source) {
  LUMVEX_TRY_ASSIGN(FileDescriptor file, OpenRegularFile(source));
  LUMVEX_TRY_ASSIGN(const std::int64_t size, SizeOf(file, source));
  LUMVEX_TRY(startEntry(name, size));
  std::array<char, 64 * 1024> buffer;
  std::int64_t total = 0;
  for (;;) {
    LUMVEX_TRY_ASSIGN(const std::size_t n, ReadSome(file, buffer, source));
    if (n == 0) break;
    total += static_cast<std::int64_t>(n);
    // The entry's size is in its header already: a file that grows while it
    // is read must not spill into the next entry.
    if (total > size) return Fail(fmt::format("{} changed while it was read", source.string()));
    LUMVEX_TRY(writeData(std::string_view(buffer.data(), n)));
  }
  // Only a file that came up short gets here: with 100 bytes declared, reading 90 and then the end
  // fails. Its entry is already partly written by then, so the archive must not be committed.
  if (total != size) return Fail(fmt::format("{} changed while it was read", source.string()));
  return file.Close(source.string());
}

Result<void> ZipWriter::Finish() {
  if (archive_write_close(state_->zip) != ARCHIVE_OK) return Fail(failure("finish the zip archive"));
  return {};
}

}  // namespace lumvex::modpack
