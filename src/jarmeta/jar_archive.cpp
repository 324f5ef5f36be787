#include "jarmeta/jar_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/files.h"

namespace lumvex::jarmeta {
namespace {

struct ArchiveFree {
  void operator()(archive* zip) const { archive_read_free(zip); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// The archive's bytes come from a file of ours, read through base.
struct FileSource {
  const FileDescriptor& file;
  const std::filesystem::path& path;
  std::int64_t position = 0;
  std::int64_t size = 0;
  std::optional<Error> fileError;
  std::array<char, 64 * 1024> buffer{};

  static la_ssize_t read(archive* zip, void* data, const void** out) {
    auto* source = static_cast<FileSource*>(data);
    auto n = ReadSome(source->file, source->buffer, source->path);
    if (!n) {
      source->fileError = std::move(n).error();
      archive_set_error(zip, EIO, "read failed");
      return -1;
    }
    *out = source->buffer.data();
    source->position += static_cast<std::int64_t>(*n);
    return static_cast<la_ssize_t>(*n);
  }

  static la_int64_t seek(archive* zip, void* data, la_int64_t offset, int whence) {
    auto* source = static_cast<FileSource*>(data);
    const std::int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->position : source->size;
    const std::int64_t target = from + offset;
    if (target < 0) {
      archive_set_error(zip, EINVAL, "seek before the start");
      return ARCHIVE_FATAL;
    }
    if (auto moved = SeekTo(source->file, target, source->path); !moved) {
      source->fileError = std::move(moved).error();
      archive_set_error(zip, EIO, "seek failed");
      return ARCHIVE_FATAL;
    }
    source->position = target;
    return target;
  }
};

ArchivePtr newZipReader() {
  ArchivePtr zip(archive_read_new());
  if (!zip) throw std::bad_alloc();
  // The central directory lists every entry; only the wanted ones are read.
  archive_read_support_format_zip_seekable(zip.get());
  return zip;
}

Error archiveError(archive* zip, const std::string& name, const std::optional<Error>& fileError) {
  const std::string context = fmt::format("read zip archive {}", name);
  if (fileError) return Error::Wrap(context, *fileError);
  const char* message = archive_error_string(zip);
  return Error(fmt::format("{}: {}", context, message ? message : "unknown libarchive error"));
}

Result<EntryTexts> readEntries(archive* zip, const std::string& name, const std::set<std::string>& names,
                               std::int64_t limit, const std::optional<Error>& fileError) {
  EntryTexts texts;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(zip, &entry);
    if (status == ARCHIVE_EOF) return texts;
    if (status < ARCHIVE_WARN) return Fail(archiveError(zip, name, fileError));
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
    const std::string entryName = raw ? raw : "";
    if (!names.contains(entryName) || texts.contains(entryName) || archive_entry_filetype(entry) != AE_IFREG) {
      continue;
    }
    std::string& text = texts[entryName];
    for (;;) {
      const la_ssize_t n = archive_read_data(zip, buffer.data(), buffer.size());
      if (n < 0) return Fail(archiveError(zip, name, fileError));
      if (n == 0) break;
      if (static_cast<std::int64_t>(text.size()) + n > limit) {
        return Fail(fmt::format("{} in {} is larger than {} bytes", entryName, name, limit));
      }
      text.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
}

}  // namespace

bool HasZipSignature(std::string_view start) {
  return start.starts_with(std::string_view("PK\x03\x04", 4)) || start.starts_with(std::string_view("PK\x05\x06", 4));
}

Result<EntryTexts> ReadZipEntries(const std::filesystem::path& path, const std::set<std::string>& names,
                                  std::int64_t limit) {
  LUMVEX_TRY_ASSIGN(const FileDescriptor file, OpenRegularFile(path));
  FileSource source{.file = file, .path = path};
  LUMVEX_TRY_ASSIGN(source.size, SizeOf(file, path));
  ArchivePtr zip = newZipReader();
  archive_read_set_read_callback(zip.get(), &FileSource::read);
  archive_read_set_seek_callback(zip.get(), &FileSource::seek);
  archive_read_set_callback_data(zip.get(), &source);
  const std::string name = path.generic_string();
  if (archive_read_open1(zip.get()) != ARCHIVE_OK) return Fail(archiveError(zip.get(), name, source.fileError));
  return readEntries(zip.get(), name, names, limit, source.fileError);
}

Result<EntryTexts> ReadZipEntries(std::string_view bytes, const std::string& name, const std::set<std::string>& names,
                                  std::int64_t limit) {
  ArchivePtr zip = newZipReader();
  if (archive_read_open_memory(zip.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return Fail(archiveError(zip.get(), name, std::nullopt));
  }
  return readEntries(zip.get(), name, names, limit, std::nullopt);
}

}  // namespace lumvex::jarmeta
