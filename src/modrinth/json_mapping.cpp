/*
 * Decodes single JSON values into C++ fields and holds the helpers that the list, map and record
 * templates call. A decoder that meets a value it cannot take writes the reason into the
 * DecodeState and returns false; the templates then add one path step each on the way out, and
 * ToError turns both into a message. Apart from the raw JSON copy, null succeeds and leaves the
 * target as it was.
 */
#include "modrinth/json_mapping.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/quote.h"

namespace lumvex::modrinth::mapping {
namespace {

// Long texts are cut in messages: a hostile answer must not flood the console.
constexpr std::size_t kMaxQuotedText = 64;

std::string_view kindName(const boost::json::value& json) {
  switch (json.kind()) {
    case boost::json::kind::null:
      return "null";
    case boost::json::kind::bool_:
      return "boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
      return "number";
    case boost::json::kind::string:
      return "string";
    case boost::json::kind::array:
      return "array";
    case boost::json::kind::object:
      return "object";
  }
  return "value";
}

// Returns false so that a decoder can record the problem and leave in one return statement.
bool fail(std::string problem, DecodeState& state) {
  state.problem = std::move(problem);
  return false;
}

// A JSON number as an integer of type I. Fractions and values beyond the
// range of I fail; a whole number written as 1.0 or 1e3 is taken.
template <class I>
bool decodeInteger(const boost::json::value& json, I& out, std::string_view typeName, DecodeState& state) {
  using Limits = std::numeric_limits<I>;
  // Generic because the number may arrive as int64, uint64 or double, and the message shows it in
  // that form.
  auto outOfRange = [&](const auto& number) {
    return fail(fmt::format("{} is out of range for {}", number, typeName), state);
  };
  // Boost.JSON holds whole numbers as int64, as uint64 above the int64 maximum, and as double when
  // written with a fraction or exponent, so one target type has to accept all three.
  switch (json.kind()) {
    case boost::json::kind::null:
      return true;
    case boost::json::kind::int64: {
      std::int64_t n = json.get_int64();
      if constexpr (Limits::is_signed) {
        out = n;
      } else {
        if (n < 0) return outOfRange(n);
        out = static_cast<I>(n);
      }
      return true;
    }
    case boost::json::kind::uint64: {
      std::uint64_t n = json.get_uint64();
      // For a signed target 9223372036854775808 fails here; for an unsigned one the test is never
      // true.
      if (n > static_cast<std::uint64_t>(Limits::max())) return outOfRange(n);
      out = static_cast<I>(n);
      return true;
    }
    case boost::json::kind::double_: {
      double d = json.get_double();
      // NaN fails here too, as it differs from itself. Infinity passes and is stopped by the range
      // check below.
      if (std::trunc(d) != d) return fail(fmt::format("{} is not an integer", d), state);
      // 2^63 and 2^64 are exact doubles; Limits::max() is not.
      constexpr double kUpperBound = Limits::is_signed ? 9223372036854775808.0 : 18446744073709551616.0;
      // Must come before the cast, since converting a double outside the target's range is
      // undefined behaviour.
      if (!(d >= static_cast<double>(Limits::min()) && d < kUpperBound)) return outOfRange(d);
      out = static_cast<I>(d);
      return true;
    }
    default:
      return wrongKind("integer", json, state);
  }
}

}  // namespace

Error DecodeState::ToError() const {
  // No steps means that the outermost value itself did not fit.
  if (reversedPath.empty()) return Error(fmt::format("cannot decode response: {}", problem));
  std::string path;
  // The steps "size", "[0]", "files" are read backwards and give files[0].size; an index joins
  // without a dot.
  for (auto step = reversedPath.rbegin(); step != reversedPath.rend(); ++step) {
    if (!path.empty() && !step->starts_with('[')) path += '.';
    path += *step;
  }
  return Error(fmt::format("cannot decode member {}: {}", path, problem));
}

bool wrongKind(std::string_view want, const boost::json::value& json, DecodeState& state) {
  return fail(fmt::format("want {}, got {}", want, kindName(json)), state);
}

bool reserveElements(std::size_t count, std::size_t elementSize, DecodeState& state) {
  // Tested first: with count bounded, the multiplication below stays far from overflow.
  if (count > kMaxListElements) {
    return fail(fmt::format("list of {} elements is longer than {}", count, kMaxListElements), state);
  }
  if (count * elementSize > state.recordBytesLeft) {
    return fail(fmt::format("answer maps to more than {} MiB of records", kMaxRecordBytes >> 20), state);
  }
  // Never given back, so nested and sibling lists share one budget. With elements of 1000 bytes,
  // 67108 of them fit into the 64 MiB.
  state.recordBytesLeft -= count * elementSize;
  return true;
}

std::string indexStep(std::size_t index) { return fmt::format("[{}]", index); }

// The pointer leads into the object and is valid only as long as that is. For key "sha1", an
// object with both "SHA1" and "sha1" yields the latter.
const boost::json::value* findMember(const boost::json::object& object, std::string_view key) {
  if (const boost::json::value* exact = object.if_contains(key)) return exact;
  for (const boost::json::key_value_pair& entry : object) {
    if (AsciiEqualFold(entry.key(), key)) return &entry.value();
  }
  return nullptr;
}

bool decodeValue(const boost::json::value& json, std::string& out, DecodeState& state) {
  if (json.is_null()) return true;
  const boost::json::string* text = json.if_string();
  if (text == nullptr) return wrongKind("string", json, state);
  out.assign(text->data(), text->size());
  return true;
}

bool decodeValue(const boost::json::value& json, std::optional<std::string>& out, DecodeState& state) {
  if (json.is_null()) return true;
  const boost::json::string* text = json.if_string();
  if (text == nullptr) return wrongKind("string or null", json, state);
  // "" gives an engaged, empty optional.
  out.emplace(text->data(), text->size());
  return true;
}

bool decodeValue(const boost::json::value& json, bool& out, DecodeState& state) {
  if (json.is_null()) return true;
  const bool* flag = json.if_bool();
  if (flag == nullptr) return wrongKind("boolean", json, state);
  out = *flag;
  return true;
}

bool decodeValue(const boost::json::value& json, std::int64_t& out, DecodeState& state) {
  return decodeInteger(json, out, "signed 64-bit integer", state);
}

bool decodeSize(const boost::json::value& json, std::int64_t& out, DecodeState& state) {
  if (!decodeValue(json, out, state)) return false;
  // The negative number is already in out by now; decode drops the whole record on failure.
  if (out < 0) return fail(fmt::format("size {} is negative", out), state);
  return true;
}

bool decodeValue(const boost::json::value& json, std::uint64_t& out, DecodeState& state) {
  return decodeInteger(json, out, "unsigned 64-bit integer", state);
}

bool decodeValue(const boost::json::value& json, Timestamp& out, DecodeState& state) {
  if (json.is_null()) return true;
  const boost::json::string* text = json.if_string();
  if (text == nullptr) return wrongKind("RFC 3339 timestamp", json, state);
  std::optional<Timestamp> parsed = parseRFC3339(*text);
  if (!parsed) {
    std::string_view shown(text->data(), std::min(text->size(), kMaxQuotedText));
    return fail(
        fmt::format("want RFC 3339 timestamp, got {}{}", quote(shown), text->size() > kMaxQuotedText ? "..." : ""),
        state);
  }
  out = *parsed;
  return true;
}

bool decodeValue(const boost::json::value& json, boost::json::value& out, DecodeState&) {
  // The default storage_ptr puts the copy on the default memory resource, so it can outlive the
  // one behind json. Null is copied like the rest, and nothing here fails.
  out = boost::json::value(json, boost::json::storage_ptr());
  return true;
}

}  // namespace lumvex::modrinth::mapping
