// The API calls: each fills a Request and runs it through Do.
#include <algorithm>

#include <boost/json/serialize.hpp>
#include <boost/json/value_from.hpp>

#include "modrinth/pipeline.h"

namespace lumvex::modrinth {
namespace {

// `names` in pieces of at most kBulkLimit, in order.
std::vector<std::vector<std::string>> bulkChunks(const std::vector<std::string>& names) {
  // An empty `names` gives no pieces at all, so the bulk calls built on this send no request and
  // return an empty result.
  std::vector<std::vector<std::string>> chunks;
  for (std::size_t start = 0; start < names.size(); start += Client::kBulkLimit) {
    // The min keeps the last piece inside `names`, since an iterator moved past end() is
    // undefined. For 2 * kBulkLimit + 1 names the pieces start at 0, kBulkLimit and 2 *
    // kBulkLimit, and the last one holds a single name.
    const auto end = names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), start + Client::kBulkLimit));
    chunks.emplace_back(names.begin() + static_cast<std::ptrdiff_t>(start), end);
  }
  return chunks;
}

// One GET of `path` per kBulkLimit names, the names as a JSON list in
// "ids"; the answers joined.
template <class Record>
Result<std::vector<Record>> getInBulk(Client& client, std::stop_token stop, const std::string& path,
                                      const std::vector<std::string>& names) {
  std::vector<Record> records;
  for (const std::vector<std::string>& chunk : bulkChunks(names)) {
    Request<std::vector<Record>> request;
    request.path = path;
    // The whole chunk becomes one query value holding JSON text, not one value per name: the names
    // a and b give ["a","b"].
    request.query = {{"ids", {boost::json::serialize(boost::json::value_from(chunk))}}};
    // `stop` is copied rather than moved because the next chunk needs it again. A chunk that fails
    // ends the call with its error, and the records gathered so far are dropped.
    LUMVEX_TRY_ASSIGN(std::vector<Record> answered, Do(client, stop, request));
    // Records are appended as the service returned them and are not matched against `names`. The
    // result may be shorter than `names` or ordered differently, so callers must identify a record
    // by its own fields, not by its index.
    std::ranges::move(answered, std::back_inserter(records));
  }
  return records;
}

// Get and GetAhead both build their request here, so a request started early is the same one a
// later Get for that project builds.
Request<DetailedProject> projectRequest(const std::string& idOrSlug) {
  Request<DetailedProject> request;
  request.path = "project/{id}";
  // The key must be spelled like the placeholder in `path`. A template that does not work out
  // fails when the HTTP request is built, before anything is sent.
  request.pathParams = {{"id", idOrSlug}};
  return request;
}

Request<std::vector<Version>> versionsRequest(const std::string& idOrSlug,
                                              const std::optional<GetVersionsReq>& filter) {
  Request<std::vector<Version>> request;
  request.path = "project/{id}/version";
  request.pathParams = {{"id", idOrSlug}};
  // The lambda captures a copy of the filter, because it runs after this function has returned,
  // when the caller's reference may no longer be valid. An Encode error therefore appears only
  // once the request is built. Without a filter no encoder is set.
  if (filter) request.queryEncoder = [filter] { return filter->Encode(); };
  return request;
}

Request<Version> versionRequest(const std::string& versionID) {
  Request<Version> request;
  request.path = "version/{id}";
  request.pathParams = {{"id", versionID}};
  return request;
}

// One POST of `path` per kBulkLimit digests, the digests in the body's
// "hashes" beside `fields`; the answers, objects by digest, joined.
template <class Record>
Result<std::map<std::string, Record>> postInBulk(Client& client, std::stop_token stop, const std::string& path,
                                                 const std::vector<std::string>& sha512s,
                                                 const boost::json::object& fields,
                                                 std::string_view algorithm = "sha512") {
  std::map<std::string, Record> records;
  for (const std::vector<std::string>& chunk : bulkChunks(sha512s)) {
    Request<std::map<std::string, Record>> request;
    request.method = "POST";
    request.path = path;
    // Each chunk starts from a fresh copy of `fields`, which later chunks still need unchanged.
    // The two assignments below replace members of the same name, so `fields` cannot override
    // "hashes" or "algorithm".
    boost::json::object body = fields;
    body["hashes"] = boost::json::value_from(chunk);
    body["algorithm"] = algorithm;
    request.body = std::move(body);
    LUMVEX_TRY_ASSIGN(auto answered, Do(client, stop, request));
    // merge moves the map nodes without copying records. If a digest was already answered in an
    // earlier chunk, the first record stays and the later one is discarded with `answered`.
    records.merge(answered);
  }
  return records;
}

}  // namespace

Result<DetailedProject> Client::Get(std::stop_token stop, const std::string& idOrSlug) {
  return Do(*this, std::move(stop), projectRequest(idOrSlug));
}

Result<std::vector<Version>> Client::GetVersions(std::stop_token stop, const std::string& idOrSlug,
                                                 const std::optional<GetVersionsReq>& filter) {
  return Do(*this, std::move(stop), versionsRequest(idOrSlug, filter));
}

Result<Version> Client::GetVersion(std::stop_token stop, const std::string& versionID) {
  return Do(*this, std::move(stop), versionRequest(versionID));
}

void Client::GetAhead(std::stop_token stop, const std::string& idOrSlug) {
  sendRequestAhead(*this, std::move(stop), projectRequest(idOrSlug));
}

// The filter must equal the one later passed to GetVersions for both calls to build the same
// request.
void Client::GetVersionsAhead(std::stop_token stop, const std::string& idOrSlug,
                              const std::optional<GetVersionsReq>& filter) {
  sendRequestAhead(*this, std::move(stop), versionsRequest(idOrSlug, filter));
}

void Client::GetVersionAhead(std::stop_token stop, const std::string& versionID) {
  sendRequestAhead(*this, std::move(stop), versionRequest(versionID));
}

Result<std::vector<DetailedProject>> Client::GetProjects(std::stop_token stop,
                                                         const std::vector<std::string>& idsOrSlugs) {
  return getInBulk<DetailedProject>(*this, std::move(stop), "projects", idsOrSlugs);
}

Result<std::vector<Version>> Client::GetVersionsByID(std::stop_token stop, const std::vector<std::string>& versionIDs) {
  return getInBulk<Version>(*this, std::move(stop), "versions", versionIDs);
}

Result<SearchRes> Client::Search(std::stop_token stop, SearchPar params) {
  Request<SearchRes> request;
  request.path = "search";
  // `params` is moved into the lambda, which then owns everything Encode reads. If Encode fails,
  // that error becomes the result of Search and nothing is sent.
  request.queryEncoder = [params = std::move(params)] { return params.Encode(); };
  return Do(*this, std::move(stop), request);
}

Result<std::vector<GameVersion>> Client::GetGameVersions(std::stop_token stop) {
  Request<std::vector<GameVersion>> request;
  request.path = "tag/game_version";
  return Do(*this, std::move(stop), request);
}

Result<GetFileByHashResp> Client::GetFileByHash(std::stop_token stop, const std::string& sha512) {
  Request<GetFileByHashResp> request;
  request.path = "version_file/{hash}";
  request.pathParams = {{"hash", sha512}};
  // The algorithm is fixed here, so the argument has to be a SHA-512 digest; GetFilesByHash is the
  // call that lets the caller choose.
  request.query = {{"algorithm", {"sha512"}}};
  return Do(*this, std::move(stop), request);
}

// All digests of one call must be of the kind named by `algorithm`, which goes into every chunk's
// body. A digest the service leaves out of its answer gets no entry, so callers should look
// digests up with find and expect misses.
Result<std::map<std::string, GetFileByHashResp>> Client::GetFilesByHash(std::stop_token stop,
                                                                        const std::vector<std::string>& digests,
                                                                        std::string_view algorithm) {
  return postInBulk<GetFileByHashResp>(*this, std::move(stop), "version_files", digests, {}, algorithm);
}

Result<std::map<std::string, Version>> Client::GetLatestVersionsByHash(std::stop_token stop,
                                                                       const std::vector<std::string>& sha512s,
                                                                       const std::vector<std::string>& loaders,
                                                                       const std::vector<std::string>& gameVersions,
                                                                       const std::vector<std::string>& versionTypes) {
  // The game versions are sent even when the list is empty, as an empty JSON array. Loaders and
  // version types are left out of the body when empty, so that an empty argument means no such
  // filter rather than a list that names nothing.
  boost::json::object filter{{"game_versions", boost::json::value_from(gameVersions)}};
  if (!loaders.empty()) filter["loaders"] = boost::json::value_from(loaders);
  if (!versionTypes.empty()) filter["version_types"] = boost::json::value_from(versionTypes);
  return postInBulk<Version>(*this, std::move(stop), "version_files/update", sha512s, filter);
}

}  // namespace lumvex::modrinth
