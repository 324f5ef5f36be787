#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "modrinth/timestamp.h"

// Maps a parsed JSON value onto records. A record takes part by declaring a
// table of its members next to it, one line per member:
//
//   constexpr auto membersOf(std::type_identity<FileHashes>) {
//     return std::to_array({member<&FileHashes::Sha1>("sha1"), member<&FileHashes::Sha512>("sha512")});
//   }
//
// Rules: a JSON member matches a key exactly or, failing that, ignoring ASCII
// case; unknown members are ignored; an absent member or null leaves the field
// empty; a wrong JSON type, a fraction or an out-of-range number fails.
namespace lumvex::modrinth::mapping {

// An answer maps to at most this many elements in any one list, and to at
// most kMaxRecordBytes of list elements in all, so that a body of small
// values ("[null,null,...]") cannot grow into gigabytes of records.
inline constexpr std::size_t kMaxListElements = 100'000;
inline constexpr std::size_t kMaxRecordBytes = std::size_t{64} << 20;

// What one decoding carries along: the room left for list elements and,
// once a value does not fit, why and where. Path steps are added while the
// failure travels up, so they are collected innermost first.
struct DecodeState {
  std::size_t recordBytesLeft = kMaxRecordBytes;
  std::string problem;
  std::vector<std::string> reversedPath;

  Error ToError() const;
};

bool decodeValue(const boost::json::value& json, std::string& out, DecodeState& state);
// An optional text keeps "absent or null" apart from "".
bool decodeValue(const boost::json::value& json, std::optional<std::string>& out, DecodeState& state);
bool decodeValue(const boost::json::value& json, bool& out, DecodeState& state);
bool decodeValue(const boost::json::value& json, std::int64_t& out, DecodeState& state);
bool decodeValue(const boost::json::value& json, std::uint64_t& out, DecodeState& state);
bool decodeValue(const boost::json::value& json, Timestamp& out, DecodeState& state);
// Any JSON value, copied out of the parser's memory.
bool decodeValue(const boost::json::value& json, boost::json::value& out, DecodeState& state);

template <class R>
concept MappedRecord = requires {
  membersOf(std::type_identity<R>{});
};

template <class E>
bool decodeValue(const boost::json::value& json, std::vector<E>& out, DecodeState& state);
// An object from text keys to values.
template <class E>
bool decodeValue(const boost::json::value& json, std::map<std::string, E>& out, DecodeState& state);
template <MappedRecord R>
bool decodeValue(const boost::json::value& json, R& out, DecodeState& state);

template <class R>
struct Member {
  std::string_view key;
  bool (*decode)(const boost::json::value& json, R& record, DecodeState& state);
};

template <class>
struct MemberPointer;
template <class R, class F>
struct MemberPointer<F R::*> {
  using Record = R;
};

// The table entry for the field `Field` under the JSON key `key`.
template <auto Field>
constexpr Member<typename MemberPointer<decltype(Field)>::Record> member(std::string_view key) {
  using R = typename MemberPointer<decltype(Field)>::Record;
  return {key, [](const boost::json::value& json, R& record, DecodeState& state) {
            return decodeValue(json, record.*Field, state);
          }};
}

// A byte count: a whole number that is not negative.
bool decodeSize(const boost::json::value& json, std::int64_t& out, DecodeState& state);

// The table entry for a byte count `Field` under the JSON key `key`.
template <auto Field>
constexpr Member<typename MemberPointer<decltype(Field)>::Record> sizeMember(std::string_view key) {
  using R = typename MemberPointer<decltype(Field)>::Record;
  return {key, [](const boost::json::value& json, R& record, DecodeState& state) {
            return decodeSize(json, record.*Field, state);
          }};
}

bool wrongKind(std::string_view want, const boost::json::value& json, DecodeState& state);
// Takes room for `count` list elements of `elementSize` bytes from the
// state, or fails when the list or the answer would be too large.
bool reserveElements(std::size_t count, std::size_t elementSize, DecodeState& state);
// The path step of a list element: "[3]".
std::string indexStep(std::size_t index);
// The member named `key`: exact match first, then ignoring ASCII case.
const boost::json::value* findMember(const boost::json::object& object, std::string_view key);

template <class E>
bool decodeValue(const boost::json::value& json, std::vector<E>& out, DecodeState& state) {
  if (json.is_null()) return true;
  const boost::json::array* array = json.if_array();
  if (array == nullptr) return wrongKind("array", json, state);
  if (!reserveElements(array->size(), sizeof(E), state)) return false;
  out.resize(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    if (!decodeValue((*array)[i], out[i], state)) {
      state.reversedPath.push_back(indexStep(i));
      return false;
    }
  }
  return true;
}

template <class E>
bool decodeValue(const boost::json::value& json, std::map<std::string, E>& out, DecodeState& state) {
  if (json.is_null()) return true;
  const boost::json::object* object = json.if_object();
  if (object == nullptr) return wrongKind("object", json, state);
  if (!reserveElements(object->size(), sizeof(E), state)) return false;
  for (const auto& entry : *object) {
    if (!decodeValue(entry.value(), out[std::string(entry.key())], state)) {
      state.reversedPath.emplace_back(entry.key());
      return false;
    }
  }
  return true;
}

template <MappedRecord R>
bool decodeValue(const boost::json::value& json, R& out, DecodeState& state) {
  if (json.is_null()) return true;
  const boost::json::object* object = json.if_object();
  if (object == nullptr) return wrongKind("object", json, state);
  static constexpr auto kMembers = membersOf(std::type_identity<R>{});
  for (const Member<R>& field : kMembers) {
    const boost::json::value* value = findMember(*object, field.key);
    if (value != nullptr && !field.decode(*value, out, state)) {
      state.reversedPath.emplace_back(field.key);
      return false;
    }
  }
  return true;
}

// Decodes `json` into a fresh T.
template <class T>
Result<T> decode(const boost::json::value& json) {
  T out{};
  DecodeState state;
  if (!decodeValue(json, out, state)) return Fail(state.ToError());
  return out;
}

}  // namespace lumvex::modrinth::mapping
