#include "modrinth/json_body.h"

#include <boost/json/error.hpp>
#include <boost/json/monotonic_resource.hpp>

#include <fmt/format.h>

namespace lumvex::modrinth {
namespace {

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
// then dropped whole, so per-node frees would be wasted work.
JsonBodyReader::JsonBodyReader() : parser_(boost::json::storage_ptr(), parseOptions()) {
  parser_.reset(boost::json::make_shared_resource<boost::json::monotonic_resource>());
}

bool JsonBodyReader::Write(std::string_view chunk) {
  received_ += chunk.size();
  if (Overflowed()) return false;
  if (state_ == State::Parsing) {
    parser_.write_some(chunk.data(), chunk.size(), error_);
    if (error_) {
      state_ = State::Failed;
    } else if (parser_.done()) {
      state_ = State::Done;
    }
  }
  return true;
}

Result<boost::json::value> JsonBodyReader::Finish() {
  if (state_ == State::Parsing) {
    // A number at the very end is only complete once the input is.
    parser_.finish(error_);
    state_ = error_ ? State::Failed : State::Done;
  }
  if (state_ == State::Failed) return Fail(invalidJSON(error_));
  return parser_.release();
}

}  // namespace lumvex::modrinth
