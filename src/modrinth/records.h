#pragma once

#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modrinth/timestamp.h"

// The service's answers. Every member of an answer that is listed here is
// decoded and type-checked, whether or not the program reads it; absent or
// null members leave the field empty.
namespace lumvex::modrinth {

// One search hit (a record of its own, not the manifest's project table).
struct Project {
  std::string ID;
  std::string ProjectType;
  std::vector<std::string> AllProjectTypes;
  std::string Slug;
  std::string Author;
  std::string AuthorId;
  boost::json::value Organization;
  boost::json::value OrganizationId;
  std::string Title;
  std::string Description;
  std::vector<std::string> Categories;
  std::vector<std::string> DisplayCategories;
  std::vector<std::string> Versions;
  std::int64_t Downloads = 0;
  std::int64_t Follows = 0;
  std::string IconUrl;
  Timestamp DateCreated{};
  Timestamp DateModified{};
  std::string LatestVersion;
  std::string License;
  std::string ClientSide;
  std::string ServerSide;
  std::vector<std::string> Environment;
  std::vector<boost::json::value> DisclosureTypes;
  std::vector<boost::json::value> Gallery;
  boost::json::value FeaturedGallery;
  std::int64_t Color = 0;
};

struct SearchRes {
  std::vector<Project> Hits;
  std::uint64_t Offset = 0;
  std::uint64_t Limit = 0;
  std::uint64_t TotalHits = 0;
};

struct ProjectLicense {
  std::string Id;
  std::string Name;
  std::string Url;
};

struct DonationLink {
  std::string Id;
  std::string Platform;
  std::string Url;
};

struct GalleryImage {
  std::string Url;
  std::string RawUrl;
  bool Featured = false;
  std::string Title;
  std::string Description;
  Timestamp Created{};
  std::int64_t Ordering = 0;
};

struct DetailedProject {
  std::string ID;
  std::string ClientSide;
  std::string ServerSide;
  std::vector<std::string> GameVersions;
  std::vector<std::string> Environment;
  std::string Slug;
  std::string ProjectType;
  std::string Team;
  std::string Organization;
  std::string Title;
  std::string Description;
  std::string Body;
  boost::json::value BodyUrl;
  Timestamp Published{};
  Timestamp Updated{};
  Timestamp Approved{};
  boost::json::value Queued;
  std::string Status;
  boost::json::value RequestedStatus;
  boost::json::value ModeratorMessage;
  ProjectLicense License;
  std::int64_t Downloads = 0;
  std::int64_t Followers = 0;
  std::vector<std::string> Categories;
  std::vector<boost::json::value> AdditionalCategories;
  std::vector<std::string> Loaders;
  std::vector<std::string> Versions;
  std::string IconUrl;
  std::string RawIconUrl;
  std::string IssuesUrl;
  std::string SourceUrl;
  std::string WikiUrl;
  std::string DiscordUrl;
  std::vector<DonationLink> DonationUrls;
  std::vector<GalleryImage> Gallery;
  std::int64_t Color = 0;
  std::string ThreadId;
  std::string MonetizationStatus;
};

struct FileHashes {
  std::string Sha1;
  std::string Sha512;  // lower-case hexadecimal
};

// One file of a version.
struct VersionFiles {
  std::string ID;
  FileHashes Hashes;
  std::string URL;
  std::string Filename;
  bool Primary = false;
  std::int64_t Size = 0;
  std::string FileType;
};

// One dependency of a version. Only "required", "optional" and the empty
// DependencyType are acted on.
struct VersionDependency {
  std::string VersionID;
  std::string ProjectID;
  std::string FileName;
  std::string DependencyType;
};

struct Version {
  std::string ID;
  std::string Name;
  std::vector<std::string> GameVersions;
  std::vector<std::string> Loaders;
  std::string Environment;
  std::string ProjectId;
  std::string AuthorId;
  bool Featured = false;
  std::string VersionNumber;
  std::string Changelog;
  std::string ChangelogUrl;
  Timestamp DatePublished{};
  std::int64_t Downloads = 0;
  std::string VersionType;
  std::string Status;
  boost::json::value RequestedStatus;
  std::vector<VersionFiles> Files;
  std::vector<VersionDependency> Dependencies;
};

// The version that holds a file, as the look-up by digest answers it: the
// members of Version in an order and with types of its own.
struct GetFileByHashResp {
  std::string ID;
  std::string ProjectID;
  std::vector<std::string> GameVersions;
  std::vector<std::string> Loaders;
  std::string Environment;
  std::string AuthorID;
  bool Featured = false;
  std::string Name;
  std::string VersionNumber;
  std::string Changelog;
  std::optional<std::string> ChangelogUrl;
  Timestamp DatePublished{};
  std::int64_t Downloads = 0;
  std::string VersionType;
  std::string Status;
  std::optional<std::string> RequestedStatus;
  std::vector<VersionFiles> Files;
  std::vector<VersionDependency> Dependencies;
};

// One Minecraft version the service knows (GET /tag/game_version), newest
// first; releases and snapshots together.
struct GameVersion {
  std::string Version;
  std::string VersionType;
};

}  // namespace lumvex::modrinth
