#include "modrinth/json_body.h"

#include <boost/json/error.hpp>
#include <boost/json/monotonic_resource.hpp>

#include <fmt/format.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace lumvex::modrinth {
namespace {

// The memory of one parse, values and the parser's own stacks together:
// allocations beyond JsonBodyReader::kMaxValueBytes throw std::bad_alloc.
// Each block remembers its size in front of it: Boost.JSON does not always
// free with the size it asked for.
class CappedResource final : public boost::json::memory_resource {
 private:
  static constexpr std::size_t kHeader = alignof(std::max_align_t);

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (alignment > kHeader || bytes > JsonBodyReader::kMaxValueBytes - used_) throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(::operator new(kHeader + bytes));
    std::memcpy(block, &bytes, sizeof bytes);
    used_ += bytes;
    return block + kHeader;
  }
  void do_deallocate(void* data, std::size_t, std::size_t) override {
    unsigned char* block = static_cast<unsigned char*>(data) - kHeader;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    used_ -= bytes;
    ::operator delete(block);
  }
  bool do_is_equal(const boost::json::memory_resource& other) const noexcept override { return this == &other; }

  std::size_t used_ = 0;
};

// The arena's first block, as the arena's default.
constexpr std::size_t kFirstArenaBlock = 1024;

boost::json::parse_options parseOptions() {
  boost::json::parse_options options;
  options.max_depth = JsonBodyReader::kMaxDepth;
  return options;
}

Error invalidJSON(const boost::json::error_code& error) {
  if (error == boost::json::error::incomplete) return Error("invalid JSON response: unexpected end of input");
  if (error == boost::json::error::too_deep) {
    return Error(fmt::format("invalid JSON response: nested deeper than {} levels", JsonBodyReader::kMaxDepth));
  }
  return Error(fmt::format("invalid JSON response: {}", error.message()));
}

}  // namespace

// The value lives in a monotonic arena: answers are mapped into records and
// then dropped whole, so per-node frees would be wasted work. The arena and
// the parser's stacks share one capped resource, which the value keeps
// alive after the reader is gone.
JsonBodyReader::JsonBodyReader() : JsonBodyReader(boost::json::make_shared_resource<CappedResource>()) {}

JsonBodyReader::JsonBodyReader(boost::json::storage_ptr capped) : parser_(capped, parseOptions()) {
  parser_.reset(boost::json::make_shared_resource<boost::json::monotonic_resource>(kFirstArenaBlock, capped));
}

bool JsonBodyReader::Write(std::string_view chunk) {
  received_ += chunk.size();
  if (Overflowed()) return false;
  if (state_ == State::Parsing) {
    parse([&] { parser_.write_some(chunk.data(), chunk.size(), error_); });
    if (state_ == State::Parsing && parser_.done()) state_ = State::Done;
  }
  return true;
}

template <class Step>
void JsonBodyReader::parse(Step step) {
  try {
    step();
    if (error_) state_ = State::Failed;
  } catch (const std::bad_alloc&) {
    state_ = State::OutOfRoom;
  }
}

Result<boost::json::value> JsonBodyReader::Finish() {
  if (state_ == State::Parsing) {
    // A number at the very end is only complete once the input is.
    parse([&] { parser_.finish(error_); });
    if (state_ == State::Parsing) state_ = State::Done;
  }
  if (state_ == State::OutOfRoom) {
    return Fail(fmt::format("invalid JSON response: takes more than {} MiB to hold", kMaxValueBytes >> 20));
  }
  if (state_ == State::Failed) return Fail(invalidJSON(error_));
  return parser_.release();
}

}  // namespace lumvex::modrinth
