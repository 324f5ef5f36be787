/*
 * Reads the entries of a zip archive in sequence through libarchive, from an open file or from
 * bytes in memory. Open and OpenBytes set up a State and hand it to a ZipReader; the caller then
 * steps with Next and may call Read for the entry Next has just returned. For a file, libarchive
 * pulls its data through the read and seek callbacks in State. An error of the file itself is kept
 * in State, so that failure() can report it in place of libarchive's text.
 */
#include "jarmeta/zip_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <array>
#include <cstdio>

#include "base/files.h"

namespace lumvex::jarmeta {

// Lives on the heap because libarchive holds its address as callback data; moving a ZipReader
// moves only the pointer to it. The file is borrowed and must outlive the reader.
struct ZipReader::State {
  // None for an archive in memory.
  const FileDescriptor* file = nullptr;
  std::filesystem::path name;
  archive* zip = nullptr;
  std::int64_t position = 0;
  std::int64_t size = 0;
  // The file's own error when reading or seeking it failed.
  std::optional<Error> fileError;
  // libarchive works on this memory after the read callback has returned, so it cannot be a local
  // there.
  std::array<char, 64 * 1024> buffer{};

  // Open can fail before the archive is created; archive_read_free accepts the null pointer left
  // in that case.
  ~State() { archive_read_free(zip); }

  static la_ssize_t read(archive* zip, void* data, const void** out) {
    auto* state = static_cast<State*>(data);
    auto n = ReadSome(*state->file, state->buffer, state->name);
    if (!n) {
      state->fileError = std::move(n).error();
      archive_set_error(zip, EIO, "read failed");
      return -1;
    }
    *out = state->buffer.data();
    // The position is tracked by hand so that seek can resolve SEEK_CUR. A read of 0 bytes tells
    // libarchive that the file has ended.
    state->position += static_cast<std::int64_t>(*n);
    return static_cast<la_ssize_t>(*n);
  }

  static la_int64_t seek(archive* zip, void* data, la_int64_t offset, int whence) {
    auto* state = static_cast<State*>(data);
    // Seeking from the end by -22 in a file of 1000 bytes gives the target 978, which is also what
    // libarchive expects back.
    const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? state->position : state->size;
    const std::int64_t target = base + offset;
    if (target < 0) {
      archive_set_error(zip, EINVAL, "seek before the start");
      return ARCHIVE_FATAL;
    }
    if (auto moved = SeekTo(*state->file, target, state->name); !moved) {
      state->fileError = std::move(moved).error();
      archive_set_error(zip, EIO, "seek failed");
      return ARCHIVE_FATAL;
    }
    state->position = target;
    return target;
  }
};

// The members are defined here, after State, because the unique_ptr needs the complete type to
// delete it.
ZipReader::ZipReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Error ZipReader::failure(std::string_view what) const {
  const std::string context = fmt::format("{} {}", what, state_->name.string());
  if (state_->fileError) return Error::Wrap(context, *state_->fileError);
  const char* message = archive_error_string(state_->zip);
  return Error(fmt::format("{}: {}", context, message ? message : "unknown libarchive error"));
}

namespace {

archive* newZipArchive() {
  archive* zip = archive_read_new();
  if (!zip) throw std::bad_alloc();
  // Only the reader of the central directory, the zip's own list of its
  // entries with their sizes: the streaming reader would take the local
  // headers of a zip cut short for a whole archive.
  archive_read_support_format_zip_seekable(zip);
  return zip;
}

}  // namespace

Result<ZipReader> ZipReader::Open(const FileDescriptor& file, std::filesystem::path name) {
  auto state = std::unique_ptr<State>(new State{.file = &file, .name = std::move(name)});
  LUMVEX_TRY_ASSIGN(state->size, SizeOf(file, state->name));
  // State starts at position 0, so the descriptor, which may have been read from before, must be
  // there too.
  LUMVEX_TRY(SeekTo(file, 0, state->name));
  state->zip = newZipArchive();
  archive_read_set_read_callback(state->zip, &State::read);
  archive_read_set_seek_callback(state->zip, &State::seek);
  archive_read_set_callback_data(state->zip, state.get());
  // The reader takes over the state before the archive is opened, so that failure() can be used
  // and the archive is freed on an early return.
  ZipReader reader(std::move(state));
  if (archive_read_open1(reader.state_->zip) != ARCHIVE_OK) return Fail(reader.failure("read zip archive"));
  return reader;
}

Result<ZipReader> ZipReader::OpenBytes(std::string_view bytes, std::filesystem::path name) {
  auto state = std::unique_ptr<State>(new State{.name = std::move(name)});
  state->zip = newZipArchive();
  ZipReader reader(std::move(state));
  // libarchive reads straight from the caller's memory, so `bytes` must outlive the reader.
  if (archive_read_open_memory(reader.state_->zip, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return Fail(reader.failure("read zip archive"));
  }
  return reader;
}

Result<std::optional<ZipEntry>> ZipReader::Next() {
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(state_->zip, &entry);
  if (status == ARCHIVE_EOF) return std::nullopt;
  // ARCHIVE_WARN and milder codes still come with a usable entry; only the more negative codes for
  // failure are errors.
  if (status < ARCHIVE_WARN) return Fail(failure("read zip archive"));
  ZipEntry out;
  // The UTF-8 form is null when the name cannot be converted; the name as stored is the fallback.
  const char* utf8 = archive_entry_pathname_utf8(entry);
  const char* name = utf8 ? utf8 : archive_entry_pathname(entry);
  out.name = name ? name : "";
  const mode_t type = archive_entry_filetype(entry);
  out.kind = type == AE_IFREG   ? ZipEntry::Kind::File
             : type == AE_IFDIR ? ZipEntry::Kind::Directory
                                : ZipEntry::Kind::Other;
  if (archive_entry_size_is_set(entry)) out.size = archive_entry_size(entry);
  return out;
}

Result<void> ZipReader::Read(std::int64_t limit, const std::function<Result<void>(std::string_view)>& sink) {
  // The view given to the sink points into this buffer and is overwritten by the next round, so a
  // sink that keeps the data must copy it.
  std::array<char, 64 * 1024> buffer;
  std::int64_t total = 0;
  for (;;) {
    const la_ssize_t n = archive_read_data(state_->zip, buffer.data(), buffer.size());
    if (n < 0) return Fail(failure("read zip archive"));
    if (n == 0) return {};
    // What counts is the bytes really unpacked, not the size the entry declares, and the check
    // comes before the sink, which therefore never receives more than `limit` bytes.
    total += n;
    if (total > limit)
      return Fail(fmt::format("an entry of {} unpacks to more than {} bytes", state_->name.string(), limit));
    LUMVEX_TRY(sink(std::string_view(buffer.data(), static_cast<std::size_t>(n))));
  }
}

}  // namespace lumvex::jarmeta
