/*
 * Checks how buildURL turns a path template, its parameters and a query into a URL, and how the
 * search and version filters encode themselves into that query. The filters get there through
 * queryEncoder, which searchURL sets to their Encode method, so their tests compare finished URLs.
 * Errors from the encoder and from buildURL come back by the same route.
 */
#include "modrinth/request.h"

#include <gtest/gtest.h>

#include "modrinth/params.h"

namespace lumvex::modrinth {
namespace {

struct UrlCase {
  std::string name;
  std::string base;
  std::string path;
  std::map<std::string, std::string> pathParams;
  QuerySet query;
  std::string want;  // the URL, or the error message
};

TEST(BuildURL, Table) {
  // Values are escaped before they fill a placeholder, so a brace inside a value becomes %7B and
  // isn't taken for an unfilled one. Escaping works on UTF-8 bytes: é becomes %C3%A9. A space is
  // %20 in the path but + in the query. The message for an unfilled placeholder quotes the path
  // after substitution, hence "x/{b}".
  const std::vector<UrlCase> cases = {
      {"joins with one slash", "http://h/v2/", "/project/{id}", {{"id", "x"}}, {}, "http://h/v2/project/x"},
      {"many slashes", "http://h/v2//", "//search", {}, {}, "http://h/v2/search"},
      {"escapes a segment", "http://h/v2", "project/{id}", {{"id", "a/b c"}}, {}, "http://h/v2/project/a%2Fb%20c"},
      {"keeps the segment-safe characters",
       "http://h",
       "{v}",
       {{"v", "aZ09-_.~$&+:=@"}},
       {},
       "http://h/aZ09-_.~$&+:=@"},
      {"escapes the others", "http://h", "{v}", {{"v", ";,?%{}#\"é"}}, {}, "http://h/%3B%2C%3F%25%7B%7D%23%22%C3%A9"},
      {"replaces every occurrence", "http://h", "a/{id}/b/{id}", {{"id", "x"}}, {}, "http://h/a/x/b/x"},
      {"unknown parameter",
       "http://h",
       "project/{id}",
       {{"id", "x"}, {"zz", "1"}},
       {},
       "path parameter \"zz\" not found in \"project/{id}\""},
      {"unfilled placeholder",
       "http://h",
       "project/{id}",
       {},
       {},
       "not all path parameters were provided: \"project/{id}\""},
      {"unfilled after substitution",
       "http://h",
       "{a}/{b}",
       {{"a", "x"}},
       {},
       "not all path parameters were provided: \"x/{b}\""},
      {"query in key order", "http://h", "s", {}, {{"b", {"1"}}, {"a", {"2"}}}, "http://h/s?a=2&b=1"},
      {"query escaping",
       "http://h",
       "s",
       {},
       {{"q", {"x y"}}, {"r", {"a&b=c/é~"}}},
       "http://h/s?q=x+y&r=a%26b%3Dc%2F%C3%A9~"},
      {"repeated values", "http://h", "s", {}, {{"k", {"1", "2"}}}, "http://h/s?k=1&k=2"},
      {"empty query", "http://h", "s", {}, {}, "http://h/s"},
      {"key without values", "http://h", "s", {}, {{"k", {}}}, "http://h/s"},
  };
  for (const UrlCase& c : cases) {
    RequestData request{.path = c.path, .pathParams = c.pathParams, .query = c.query};
    Result<std::string> url = buildURL(request, c.base);
    EXPECT_EQ(url ? *url : url.error().Message(), c.want) << c.name;
  }
}

TEST(BuildURL, EncoderEntriesReplaceQueryEntries) {
  RequestData request{.path = "s", .query = {{"a", {"old"}}, {"z", {"keep"}}}};
  // The encoder's entries win key by key: "old" is dropped and z survives. Of several values from
  // the encoder only the last is kept, so a={x,y} becomes a=y, whereas values set directly in
  // query are all sent.
  request.queryEncoder = [] { return Result<QuerySet>(QuerySet{{"a", {"x", "y"}}, {"b", {"new"}}}); };
  EXPECT_EQ(buildURL(request, "http://h").value_or("error"), "http://h/s?a=y&b=new&z=keep");

  // The encoder's error is passed on with its message unchanged.
  request.queryEncoder = [] { return Result<QuerySet>(Fail("encoder broke")); };
  Result<std::string> url = buildURL(request, "http://h");
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().Message(), "encoder broke");
}

template <class Params>
std::string searchURL(const Params& params) {
  RequestData request{.path = "search"};
  // Captures params by reference, which is fine because buildURL runs the encoder before this
  // function returns.
  request.queryEncoder = [&] { return params.Encode(); };
  Result<std::string> url = buildURL(request, "https://api.modrinth.com/v2");
  return url ? *url : "error: " + url.error().Message();
}

TEST(SearchPar, Encode) {
  const std::string base = "https://api.modrinth.com/v2/search";
  struct Case {
    SearchPar params;
    std::string want;
  };
  // An offset or limit left unset doesn't appear in the URL. Facets become nested JSON arrays, so
  // the longest case is [["a","b"],["c"]] before escaping. The last case breaks two rules and
  // shows that the empty query is reported before the limit.
  const std::vector<Case> cases = {
      {{.Query = "sodium"}, base + "?query=sodium"},
      {{.Query = "fabric api"}, base + "?query=fabric+api"},
      {{.Query = "sodium", .Limit = 100}, base + "?limit=100&query=sodium"},
      {{.Query = "sodium", .Limit = 101}, "error: limit must be <=100"},
      {{.Query = "sodium", .Offset = 20}, base + "?offset=20&query=sodium"},
      {{.Query = "sodium", .Facets = {{"versions:1.20.1"}}},
       base + "?facets=%5B%5B%22versions%3A1.20.1%22%5D%5D&query=sodium"},
      {{.Query = "q", .Facets = {{"a", "b"}, {"c"}}, .Index = "downloads", .Offset = 7, .Limit = 10},
       base + "?facets=%5B%5B%22a%22%2C%22b%22%5D%2C%5B%22c%22%5D%5D&index=downloads&limit=10&offset=7&query=q"},
      {{.Query = "", .Limit = 101}, "error: empty query"},
  };
  for (const Case& c : cases) EXPECT_EQ(searchURL(c.params), c.want) << c.params.Query;
}

TEST(GetVersionsReq, Encode) {
  const std::string base = "https://api.modrinth.com/v2/search";
  // With nothing set there are no parameters and no question mark. The flags below are sent once
  // they are set, whether true or false.
  EXPECT_EQ(searchURL(GetVersionsReq{}), base);
  EXPECT_EQ(searchURL(GetVersionsReq{.IncludeChangelog = true}), base + "?include_changelog=true");
  EXPECT_EQ(searchURL(GetVersionsReq{.GameVersions = {"1.20.1"}, .IncludeChangelog = false}),
            base + "?game_versions=%5B%221.20.1%22%5D&include_changelog=false");
  EXPECT_EQ(searchURL(GetVersionsReq{.Loaders = {"fabric", "quilt"}, .Featured = false}),
            base + "?featured=false&loaders=%5B%22fabric%22%2C%22quilt%22%5D");
}

}  // namespace
}  // namespace lumvex::modrinth
