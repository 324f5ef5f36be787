// The API calls: each fills a Request and runs it through Do.
#include "modrinth/pipeline.h"

namespace lumvex::modrinth {

Result<DetailedProject> Client::Get(std::stop_token stop, const std::string& idOrSlug) {
  Request<DetailedProject> request;
  request.path = "project/{id}";
  request.pathParams = {{"id", idOrSlug}};
  return Do(*this, std::move(stop), request);
}

Result<std::vector<Version>> Client::GetVersions(std::stop_token stop, const std::string& idOrSlug,
                                                 const std::optional<GetVersionsReq>& filter) {
  Request<std::vector<Version>> request;
  request.path = "project/{id}/version";
  request.pathParams = {{"id", idOrSlug}};
  if (filter) request.queryEncoder = [&filter] { return filter->Encode(); };
  return Do(*this, std::move(stop), request);
}

Result<Version> Client::GetVersion(std::stop_token stop, const std::string& versionID) {
  Request<Version> request;
  request.path = "version/{id}";
  request.pathParams = {{"id", versionID}};
  return Do(*this, std::move(stop), request);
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
