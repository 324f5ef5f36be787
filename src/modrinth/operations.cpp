// The API calls: each fills a Request and runs it through Do.
#include "modrinth/pipeline.h"

namespace lumvex::modrinth {
namespace {

Request<DetailedProject> projectRequest(const std::string& idOrSlug) {
  Request<DetailedProject> request;
  request.path = "project/{id}";
  request.pathParams = {{"id", idOrSlug}};
  return request;
}

Request<std::vector<Version>> versionsRequest(const std::string& idOrSlug,
                                              const std::optional<GetVersionsReq>& filter) {
  Request<std::vector<Version>> request;
  request.path = "project/{id}/version";
  request.pathParams = {{"id", idOrSlug}};
  if (filter) request.queryEncoder = [filter] { return filter->Encode(); };
  return request;
}

Request<Version> versionRequest(const std::string& versionID) {
  Request<Version> request;
  request.path = "version/{id}";
  request.pathParams = {{"id", versionID}};
  return request;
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

void Client::GetVersionsAhead(std::stop_token stop, const std::string& idOrSlug,
                              const std::optional<GetVersionsReq>& filter) {
  sendRequestAhead(*this, std::move(stop), versionsRequest(idOrSlug, filter));
}

void Client::GetVersionAhead(std::stop_token stop, const std::string& versionID) {
  sendRequestAhead(*this, std::move(stop), versionRequest(versionID));
}

Result<SearchRes> Client::Search(std::stop_token stop, SearchPar params) {
  Request<SearchRes> request;
  request.path = "search";
  request.queryEncoder = [params = std::move(params)] { return params.Encode(); };
  return Do(*this, std::move(stop), request);
}

Result<GetFileByHashResp> Client::GetFileByHash(std::stop_token stop, const std::string& sha512) {
  Request<GetFileByHashResp> request;
  request.path = "version_file/{hash}";
  request.pathParams = {{"hash", sha512}};
  request.query = {{"algorithm", {"sha512"}}};
  return Do(*this, std::move(stop), request);
}

}  // namespace lumvex::modrinth
