#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumvex::project {

// One file lumvex put in place on this machine.
struct InstalledFile {
  std::string Path;
  std::string SHA512;
  std::string ProjectID;
  std::string Slug;  // empty when it was not known
  // Title and version number, to name the file when it goes.
  std::string Name;
  std::string Version;
  // Where the file was downloaded from, so that it can be fetched again
  // without asking the service; empty when that is not known.
  std::string URL;

  friend bool operator==(const InstalledFile&, const InstalledFile&) = default;
};

// The digests of lumvex.toml and lumvex.lock as the last run on this
// machine that resolved the one into the other wrote them. While both files
// still have these bytes, the lock is what resolving the manifest gave, so
// a run without the network may rely on it. Empty when no such run wrote
// the record.
struct ResolvedFiles {
  std::string ManifestSHA512;
  std::string LockSHA512;

  friend bool operator==(const ResolvedFiles&, const ResolvedFiles&) = default;
};

// What lumvex put in place on this machine, written at every install. Unlike
// the lock, which travels with the project, it stays with the machine: it is
// how a later run knows that a file the lock no longer names is lumvex's to
// remove, and it knows the slugs manifest entries are named by.
struct InstallRecord {
  std::vector<InstalledFile> Files;  // sorted by path
  ResolvedFiles Resolved;

  const InstalledFile* FindPath(std::string_view path) const;
  const InstalledFile* FindProject(std::string_view projectID) const;

  friend bool operator==(const InstallRecord&, const InstallRecord&) = default;
};

// The record lives in a folder of its own whose ignore file keeps the whole
// folder out of version control.
inline constexpr std::string_view kRecordDirectory = "./.lumvex";
inline constexpr std::string_view kRecordPath = "./.lumvex/installed.toml";
inline constexpr std::string_view kRecordIgnorePath = "./.lumvex/.gitignore";
inline constexpr std::string_view kRecordIgnoreText =
    "# Written by lumvex; this folder belongs to this machine only.\n*\n";

// The record as read: the model and its bytes (none when there is no record).
struct InstallRecordFile {
  InstallRecord record;
  std::optional<std::string> text;
};

// Reads the record; a missing one is empty.
Result<InstallRecordFile> ReadInstallRecord();
Result<InstallRecord> DecodeInstallRecord(std::string text, std::string origin);
// The record's TOML text, files sorted by path.
Result<std::string> EncodeInstallRecord(InstallRecord record);

}  // namespace lumvex::project
