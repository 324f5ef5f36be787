#pragma once

#include <boost/json/stream_parser.hpp>

#include <cstddef>
#include <string_view>

#include "base/error.h"

namespace lumvex::modrinth {

// Decodes a response body while it arrives: the chunks feed a streaming
// parser until one complete JSON value has been read; what follows it is
// received but not examined. Bodies above kMaxBodyBytes, values nested
// deeper than kMaxDepth and values that take more than kMaxValueBytes to
// hold while parsed are refused, so a hostile server cannot exhaust memory
// or stack.
class JsonBodyReader {
 public:
  static constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
  static constexpr std::size_t kMaxDepth = 512;
  // Two bytes of body ("0,") become a 16-byte value: the parser's room is
  // a small multiple of the body limit.
  static constexpr std::size_t kMaxValueBytes = 4 * kMaxBodyBytes;

  JsonBodyReader();

  // Takes the next chunk. Returns false once the body has grown beyond
  // kMaxBodyBytes; the transfer should then be abandoned.
  bool Write(std::string_view chunk);
  bool Overflowed() const { return received_ > kMaxBodyBytes; }

  // The value, or the decoder's error: a syntax error, a body that ends
  // before the value does (an empty one included), or nesting too deep.
  Result<boost::json::value> Finish();

 private:
  enum class State { Parsing, Done, Failed, OutOfRoom };

  explicit JsonBodyReader(boost::json::storage_ptr capped);
  // Runs one step of the parser; a syntax error or running out of room
  // ends the parse.
  template <class Step>
  void parse(Step step);

  boost::json::stream_parser parser_;
  State state_ = State::Parsing;
  boost::json::error_code error_;
  std::size_t received_ = 0;
};

// The message of a body that exceeds JsonBodyReader::kMaxBodyBytes.
inline constexpr std::string_view kBodyTooLarge = "response body larger than 64 MiB";

}  // namespace lumvex::modrinth
