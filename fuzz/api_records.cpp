// An answer body decodes the same whichever way it is cut into chunks, and
// decoding it into a record never crashes. The first byte picks the record
// type and the chunk size; the rest is the body.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "modrinth/api_error.h"
#include "modrinth/decode_json.h"
#include "modrinth/json_body.h"
#include "modrinth/records.h"

using lumvex::fuzz::Require;
namespace modrinth = lumvex::modrinth;

namespace {

// Boost.JSON 1.81 does not round every long number correctly, and not
// always the same way when it arrives in pieces: it may differ in the last
// places, and 0e400 reads as NaN.
bool closeEnough(double a, double b) {
  if (a == b || (std::isnan(a) && std::isnan(b))) return true;
  return std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b));
}

// Same shape, texts, integers and booleans; floating-point numbers close.
bool alike(const boost::json::value& a, const boost::json::value& b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_double()) return closeEnough(a.get_double(), b.get_double());
  if (const auto* array = a.if_array()) {
    const auto& other = b.get_array();
    if (array->size() != other.size()) return false;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!alike((*array)[i], other[i])) return false;
    }
    return true;
  }
  if (const auto* object = a.if_object()) {
    const auto& other = b.get_object();
    if (object->size() != other.size()) return false;
    for (auto left = object->begin(), right = other.begin(); left != object->end(); ++left, ++right) {
      if (left->key() != right->key() || !alike(left->value(), right->value())) return false;
    }
    return true;
  }
  return a == b;
}

lumvex::Result<boost::json::value> readBody(std::string_view body, std::size_t chunkSize) {
  modrinth::JsonBodyReader reader;
  for (std::size_t at = 0; at < body.size(); at += chunkSize) {
    if (!reader.Write(body.substr(at, chunkSize))) break;
  }
  return reader.Finish();
}

template <class T>
void decodeRecord(std::string_view body, std::size_t chunkSize) {
  auto whole = readBody(body, std::max<std::size_t>(body.size(), 1));
  auto chunked = readBody(body, chunkSize);
  Require(whole.has_value() == chunked.has_value(), "chunking does not change whether a body parses");
  // The parser may name a different fault of the same bad body when it
  // arrives in pieces, so only the outcome is compared.
  if (!whole) return;
  Require(alike(*whole, *chunked), "chunking does not change the parsed value");
  auto record = modrinth::decodeJSON<T>(*chunked);
  if (!record) Require(!record.error().Message().empty(), "a decoding failure has a message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t chunkSize = (data[0] >> 3) + 1;
  switch (data[0] % 6) {
    case 0: decodeRecord<modrinth::APIError>(body, chunkSize); break;
    case 1: decodeRecord<modrinth::DetailedProject>(body, chunkSize); break;
    case 2: decodeRecord<modrinth::Version>(body, chunkSize); break;
    case 3: decodeRecord<std::vector<modrinth::Version>>(body, chunkSize); break;
    case 4: decodeRecord<modrinth::SearchRes>(body, chunkSize); break;
    case 5: decodeRecord<modrinth::GetFileByHashResp>(body, chunkSize); break;
  }
  return 0;
}
