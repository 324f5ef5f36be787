/*
 * Takes the reason phrase out of a raw status line, and joins a status code and a phrase into
 * readable text. The two halves meet in the empty string: parsing returns it for whatever it
 * cannot use, and formatting takes it as the cue to consult the table of standard phrases. Neither
 * keeps any state between calls.
 */
#include "http/status_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/utf8.h"

namespace lumvex::http {

namespace {

// The size must match the rows: one too many fails to compile, one too few leaves a {0, ""} pair
// at the end.
constexpr std::array<std::pair<long, std::string_view>, 63> kStandardPhrases{{
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {509, "Bandwidth Limit Exceeded"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
}};

// reason-phrase = *( HTAB / SP / VCHAR / obs-text )
bool allowedInReason(char c) {
  // Where char is signed, a byte such as 0xE9 would be negative and fail the 0x20 test, though
  // obs-text allows it.
  const auto byte = static_cast<unsigned char>(c);
  return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

}  // namespace

std::string ReasonPhrase(std::string_view statusLine) {
  statusLine = utf8::TrimSpace(statusLine, utf8::IsAsciiSpace);
  // "HTTP/1.1 404 Not Found": skip the version and the code.
  const auto codeStart = statusLine.find(' ');
  if (!statusLine.starts_with("HTTP/") || codeStart == std::string_view::npos) return {};
  // In "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, so the reason starts at 13 and
  // keeps its own spaces. "HTTP/2 200" has no second one and yields an empty phrase.
  const auto reasonStart = statusLine.find(' ', codeStart + 1);
  if (reasonStart == std::string_view::npos) return {};
  const std::string_view reason = utf8::TrimSpace(statusLine.substr(reasonStart + 1), utf8::IsAsciiSpace);
  // A single refused byte drops the whole phrase, so StatusText() falls back to the standard one.
  if (!std::ranges::all_of(reason, allowedInReason)) return {};
  return std::string(reason);
}

std::string StatusText(long statusCode, std::string_view reasonPhrase) {
  if (reasonPhrase.empty()) {
    const auto* known = std::ranges::find(kStandardPhrases, statusCode, &std::pair<long, std::string_view>::first);
    // The view stays valid, as it points at a string literal.
    if (known != kStandardPhrases.end()) reasonPhrase = known->second;
  }
  // Still empty for a code outside the table: 599 without a phrase gives "599", with no trailing
  // space.
  if (reasonPhrase.empty()) return fmt::format("{}", statusCode);
  return fmt::format("{} {}", statusCode, reasonPhrase);
}

}  // namespace lumvex::http
