// Path parameters are escaped into single path segments: no "/", only the
// bytes a segment may hold, and decoding gives the value back. Query entries
// decode back too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "modrinth/request.h"

using lumvex::fuzz::Require;
namespace modrinth = lumvex::modrinth;

namespace {

constexpr std::string_view kBase = "https://api.example.test/v2";
constexpr std::string_view kSegmentBytes =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~$&+:=@%";

// Lower-case digits give -1 too, so percentDecode accepts "%2F" but stops the run on "%2f".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses percent-encoding (upper-case hex, as written); "+" stands for a
// space where `plusIsSpace`.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In a path segment a plus is a literal byte, so checkSegment passes false; the query checks
    // pass true.
    if (text[i] == '+' && plusIsSpace) {
      out += ' ';
    } else if (text[i] == '%') {
      // The length test comes first, so for "%4" at the end of the text, where i + 2 equals the
      // size, no byte past the end is read.
      Require(i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0,
              "a percent sign starts an escape of two upper-case hex digits");
      // "%2F" gives 2 * 16 + 15 = 47, the slash.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void checkSegment(std::string_view segment, std::string_view value) {
  Require(segment.find('/') == std::string_view::npos, "an escaped path segment has no slash");
  // The set holds the percent sign, so this check alone would pass a stray one; the decoding below
  // rejects it.
  Require(segment.find_first_not_of(kSegmentBytes) == std::string_view::npos,
          "an escaped path segment holds only segment bytes");
  Require(percentDecode(segment, false) == value, "an escaped path segment decodes to its value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string id = provider.ConsumeRandomLengthString();
  const std::string version = provider.ConsumeRandomLengthString();
  const std::string key = provider.ConsumeRandomLengthString();
  // Takes whatever the three strings before it left, so it has to come last.
  const std::string value = provider.ConsumeRemainingBytesAsString();

  modrinth::RequestData request;
  request.path = "/project/{id}/version/{version}";
  request.pathParams = {{"id", id}, {"version", version}};
  request.query[key] = {value};

  auto url = modrinth::buildURL(request, kBase);
  Require(url.has_value(), "a request with all its path parameters builds");
  const std::string idSegment = modrinth::escapePathSegment(id);
  const std::string versionSegment = modrinth::escapePathSegment(version);
  checkSegment(idSegment, id);
  checkSegment(versionSegment, version);

  const std::string expectedPath = std::string(kBase) + "/project/" + idSegment + "/version/" + versionSegment;
  // This view and the query cut from it point into the text held by url, which must outlive them.
  const std::string_view built = *url;
  Require(built.starts_with(expectedPath), "the URL is the base, then the escaped path");
  const std::string_view query = built.substr(expectedPath.size());
  Require(query.starts_with("?"), "the query follows the path after one question mark");
  // The first equals sign is taken as the separator, so one inside the key must arrive escaped or
  // the key check fails. For "?a=b" it is at 2, giving "a" and "b"; for an empty key it is at 1.
  const std::size_t equals = query.find('=');
  Require(equals != std::string_view::npos && query.find('&') == std::string_view::npos,
          "one query entry is one key=value pair");
  Require(percentDecode(query.substr(1, equals - 1), true) == key, "the query key decodes back");
  Require(percentDecode(query.substr(equals + 1), true) == value, "the query value decodes back");
  return 0;
}
