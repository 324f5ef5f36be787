// The member tables of the answers: field, JSON key, one line each.
#include <array>

#include "modrinth/api_error.h"
#include "modrinth/decode_json.h"
#include "modrinth/json_mapping.h"
#include "modrinth/records.h"

namespace lumvex::modrinth {

using mapping::member;
using mapping::sizeMember;

// The mapping templates find each of these tables by argument-dependent lookup, through the
// namespace of the record inside std::type_identity. Since the return type is deduced and the
// table is evaluated at compile time, every table must be defined above the instantiations at the
// end that use it.
constexpr auto membersOf(std::type_identity<APIError>) {
  return std::to_array({
      member<&APIError::Code>("error"),
      member<&APIError::Description>("description"),
  });
}

// ID is read from "project_id" here, while DetailedProject reads its ID from "id". Mixing up such
// keys causes no error: a key the answer does not contain simply leaves the field at its initial
// value, so a misspelled key in a table shows only as missing data.
constexpr auto membersOf(std::type_identity<Project>) {
  return std::to_array({
      member<&Project::ID>("project_id"),
      member<&Project::ProjectType>("project_type"),
      member<&Project::AllProjectTypes>("all_project_types"),
      member<&Project::Slug>("slug"),
      member<&Project::Author>("author"),
      member<&Project::AuthorId>("author_id"),
      member<&Project::Organization>("organization"),
      member<&Project::OrganizationId>("organization_id"),
      member<&Project::Title>("title"),
      member<&Project::Description>("description"),
      member<&Project::Categories>("categories"),
      member<&Project::DisplayCategories>("display_categories"),
      member<&Project::Versions>("versions"),
      member<&Project::Downloads>("downloads"),
      member<&Project::Follows>("follows"),
      member<&Project::IconUrl>("icon_url"),
      member<&Project::DateCreated>("date_created"),
      member<&Project::DateModified>("date_modified"),
      member<&Project::LatestVersion>("latest_version"),
      member<&Project::License>("license"),
      member<&Project::ClientSide>("client_side"),
      member<&Project::ServerSide>("server_side"),
      member<&Project::Environment>("environment"),
      member<&Project::DisclosureTypes>("disclosure_types"),
      member<&Project::Gallery>("gallery"),
      member<&Project::FeaturedGallery>("featured_gallery"),
      member<&Project::Color>("color"),
  });
}

// Offset and Limit are the values the service reports in its answer; they are not copied from the
// SearchPar that was sent.
constexpr auto membersOf(std::type_identity<SearchRes>) {
  return std::to_array({
      member<&SearchRes::Hits>("hits"),
      member<&SearchRes::Offset>("offset"),
      member<&SearchRes::Limit>("limit"),
      member<&SearchRes::TotalHits>("total_hits"),
  });
}

// Having a table is what makes a struct usable as a field or list element of another record:
// decodeValue accepts it through the MappedRecord concept. A field whose struct has no table does
// not compile.
constexpr auto membersOf(std::type_identity<ProjectLicense>) {
  return std::to_array({
      member<&ProjectLicense::Id>("id"),
      member<&ProjectLicense::Name>("name"),
      member<&ProjectLicense::Url>("url"),
  });
}

constexpr auto membersOf(std::type_identity<DonationLink>) {
  return std::to_array({
      member<&DonationLink::Id>("id"),
      member<&DonationLink::Platform>("platform"),
      member<&DonationLink::Url>("url"),
  });
}

// The order of the lines does not affect which fields are filled, because each key is looked up in
// the object by name. It only decides which of several bad members is reported, as decoding stops
// at the first failure.
constexpr auto membersOf(std::type_identity<GalleryImage>) {
  return std::to_array({
      member<&GalleryImage::Url>("url"),
      member<&GalleryImage::RawUrl>("raw_url"),
      member<&GalleryImage::Featured>("featured"),
      member<&GalleryImage::Title>("title"),
      member<&GalleryImage::Description>("description"),
      member<&GalleryImage::Created>("created"),
      member<&GalleryImage::Ordering>("ordering"),
  });
}

// In a list of projects each element takes sizeof(DetailedProject) from the room of
// kMaxRecordBytes, so new fields lower the number of projects one answer can hold. 67,108,864
// bytes over 100,000 elements is about 671 bytes each; for larger records the byte limit is
// reached before kMaxListElements.
constexpr auto membersOf(std::type_identity<DetailedProject>) {
  return std::to_array({
      member<&DetailedProject::ID>("id"),
      member<&DetailedProject::ClientSide>("client_side"),
      member<&DetailedProject::ServerSide>("server_side"),
      member<&DetailedProject::GameVersions>("game_versions"),
      member<&DetailedProject::Environment>("environment"),
      member<&DetailedProject::Slug>("slug"),
      member<&DetailedProject::ProjectType>("project_type"),
      member<&DetailedProject::Team>("team"),
      member<&DetailedProject::Organization>("organization"),
      member<&DetailedProject::Title>("title"),
      member<&DetailedProject::Description>("description"),
      member<&DetailedProject::Body>("body"),
      member<&DetailedProject::BodyUrl>("body_url"),
      member<&DetailedProject::Published>("published"),
      member<&DetailedProject::Updated>("updated"),
      member<&DetailedProject::Approved>("approved"),
      member<&DetailedProject::Queued>("queued"),
      member<&DetailedProject::Status>("status"),
      member<&DetailedProject::RequestedStatus>("requested_status"),
      member<&DetailedProject::ModeratorMessage>("moderator_message"),
      member<&DetailedProject::License>("license"),
      member<&DetailedProject::Downloads>("downloads"),
      member<&DetailedProject::Followers>("followers"),
      member<&DetailedProject::Categories>("categories"),
      member<&DetailedProject::AdditionalCategories>("additional_categories"),
      member<&DetailedProject::Loaders>("loaders"),
      member<&DetailedProject::Versions>("versions"),
      member<&DetailedProject::IconUrl>("icon_url"),
      member<&DetailedProject::RawIconUrl>("raw_icon_url"),
      member<&DetailedProject::IssuesUrl>("issues_url"),
      member<&DetailedProject::SourceUrl>("source_url"),
      member<&DetailedProject::WikiUrl>("wiki_url"),
      member<&DetailedProject::DiscordUrl>("discord_url"),
      member<&DetailedProject::DonationUrls>("donation_urls"),
      member<&DetailedProject::Gallery>("gallery"),
      member<&DetailedProject::Color>("color"),
      member<&DetailedProject::ThreadId>("thread_id"),
      member<&DetailedProject::MonetizationStatus>("monetization_status"),
  });
}

// Digests under other keys are ignored as unknown members. Sha512 holds the kind of digest that
// GetFileByHash and GetLatestVersionsByHash send.
constexpr auto membersOf(std::type_identity<FileHashes>) {
  return std::to_array({
      member<&FileHashes::Sha1>("sha1"),
      member<&FileHashes::Sha512>("sha512"),
  });
}

// Size uses sizeMember so that a negative number is refused: "size": -1 fails the whole answer,
// whereas a plain member entry would take the signed value. decodeSize writes through a
// std::int64_t reference, so the field must keep exactly that type.
constexpr auto membersOf(std::type_identity<VersionFiles>) {
  return std::to_array({
      member<&VersionFiles::ID>("id"),
      member<&VersionFiles::Hashes>("hashes"),
      member<&VersionFiles::URL>("url"),
      member<&VersionFiles::Filename>("filename"),
      member<&VersionFiles::Primary>("primary"),
      sizeMember<&VersionFiles::Size>("size"),
      member<&VersionFiles::FileType>("file_type"),
  });
}

// A null member is not a failure: {"version_id": null, "project_id": "P"} leaves VersionID empty
// and sets ProjectID.
constexpr auto membersOf(std::type_identity<VersionDependency>) {
  return std::to_array({
      member<&VersionDependency::VersionID>("version_id"),
      member<&VersionDependency::ProjectID>("project_id"),
      member<&VersionDependency::FileName>("file_name"),
      member<&VersionDependency::DependencyType>("dependency_type"),
  });
}

// This table serves a single version, a list of versions and the versions keyed by digest alike,
// so a change to it affects GetVersion, GetVersions, GetVersionsByID and GetLatestVersionsByHash.
constexpr auto membersOf(std::type_identity<Version>) {
  return std::to_array({
      member<&Version::ID>("id"),
      member<&Version::Name>("name"),
      member<&Version::GameVersions>("game_versions"),
      member<&Version::Loaders>("loaders"),
      member<&Version::Environment>("environment"),
      member<&Version::ProjectId>("project_id"),
      member<&Version::AuthorId>("author_id"),
      member<&Version::Featured>("featured"),
      member<&Version::VersionNumber>("version_number"),
      member<&Version::Changelog>("changelog"),
      member<&Version::ChangelogUrl>("changelog_url"),
      member<&Version::DatePublished>("date_published"),
      member<&Version::Downloads>("downloads"),
      member<&Version::VersionType>("version_type"),
      member<&Version::Status>("status"),
      member<&Version::RequestedStatus>("requested_status"),
      member<&Version::Files>("files"),
      member<&Version::Dependencies>("dependencies"),
  });
}

// The keys are the same as in the table of Version, only in another order, but the two records
// share no code. A key added or renamed in one table usually needs the same change in the other.
constexpr auto membersOf(std::type_identity<GetFileByHashResp>) {
  return std::to_array({
      member<&GetFileByHashResp::ID>("id"),
      member<&GetFileByHashResp::ProjectID>("project_id"),
      member<&GetFileByHashResp::GameVersions>("game_versions"),
      member<&GetFileByHashResp::Loaders>("loaders"),
      member<&GetFileByHashResp::Environment>("environment"),
      member<&GetFileByHashResp::AuthorID>("author_id"),
      member<&GetFileByHashResp::Featured>("featured"),
      member<&GetFileByHashResp::Name>("name"),
      member<&GetFileByHashResp::VersionNumber>("version_number"),
      member<&GetFileByHashResp::Changelog>("changelog"),
      member<&GetFileByHashResp::ChangelogUrl>("changelog_url"),
      member<&GetFileByHashResp::DatePublished>("date_published"),
      member<&GetFileByHashResp::Downloads>("downloads"),
      member<&GetFileByHashResp::VersionType>("version_type"),
      member<&GetFileByHashResp::Status>("status"),
      member<&GetFileByHashResp::RequestedStatus>("requested_status"),
      member<&GetFileByHashResp::Files>("files"),
      member<&GetFileByHashResp::Dependencies>("dependencies"),
  });
}

// Inside this record Version names a field and not the record Version, which is why the entry is
// written with its full qualification.
constexpr auto membersOf(std::type_identity<GameVersion>) {
  return std::to_array({
      member<&GameVersion::Version>("version"),
      member<&GameVersion::VersionType>("version_type"),
  });
}

// The body stays in this file, so code that includes decode_json.h needs neither the tables nor
// the mapping templates. In return, other files can use only the types instantiated below.
template <class T>
Result<T> decodeJSON(const boost::json::value& json) {
  // Each call starts with a fresh DecodeState, so the limits on list elements apply per answer. In
  // a list of game versions, a wrong "version" in the third element is recorded as the steps
  // "version" and then "[2]", innermost first.
  return mapping::decode<T>(json);
}

// A new answer type used with Request and Do needs its own line here. Without it the calling file
// still compiles, and the missing definition shows up only at link time.
template Result<APIError> decodeJSON<APIError>(const boost::json::value&);
template Result<DetailedProject> decodeJSON<DetailedProject>(const boost::json::value&);
template Result<Version> decodeJSON<Version>(const boost::json::value&);
// A list needs its own instantiation even though its element type has one, because T is the whole
// answer. GetVersions and each chunk of GetVersionsByID decode into this type.
template Result<std::vector<Version>> decodeJSON<std::vector<Version>>(const boost::json::value&);
template Result<std::vector<DetailedProject>> decodeJSON<std::vector<DetailedProject>>(const boost::json::value&);
template Result<std::vector<GameVersion>> decodeJSON<std::vector<GameVersion>>(const boost::json::value&);
template Result<SearchRes> decodeJSON<SearchRes>(const boost::json::value&);
template Result<GetFileByHashResp> decodeJSON<GetFileByHashResp>(const boost::json::value&);
// The maps are for postInBulk, whose answers are objects with the digests as keys. Each entry
// takes room from the DecodeState just as a list element does.
template Result<std::map<std::string, GetFileByHashResp>> decodeJSON<std::map<std::string, GetFileByHashResp>>(
    const boost::json::value&);
template Result<std::map<std::string, Version>> decodeJSON<std::map<std::string, Version>>(const boost::json::value&);

}  // namespace lumvex::modrinth
