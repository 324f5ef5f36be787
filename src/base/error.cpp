/*
 * Builds error values and answers questions about them. The factories make an Error from its
 * message and then fill in one extra at most: a code, a cause, an API payload or an HTTP status.
 * Wrapping links errors through cause_, and the queries walk that chain from the outermost error
 * inwards, stopping at the first one that answers.
 */
#include "base/error.h"

#include <cstring>

namespace lumvex {
namespace {

// The text of a system error. The C library of Windows has none for some
// POSIX codes that lumvex reports ("Unknown error"): those get the words
// they have on Linux, so a message reads the same on every platform.
std::string messageOf(std::error_code code) {
  std::string message = code.message();
  // Codes of other categories keep their own text, and so do generic ones the library can name;
  // the switch sees just the rest.
  if (code.category() != std::generic_category() || !message.starts_with("Unknown error")) return message;
  switch (static_cast<std::errc>(code.value())) {
    case std::errc::operation_canceled:
      return "Operation canceled";
    case std::errc::connection_refused:
      return "Connection refused";
    case std::errc::connection_reset:
      return "Connection reset by peer";
    case std::errc::timed_out:
      return "Connection timed out";
    case std::errc::too_many_symbolic_link_levels:
      return "Too many levels of symbolic links";
    default:
      return message;
  }
}

}  // namespace

Error Error::System(const std::string& context, std::error_code code) {
  const std::string message = messageOf(code);
  Error error(context.empty() ? message : context + ": " + message);
  error.code_ = code;
  return error;
}

Error Error::FromErrno(const std::string& context, int errnum) {
  return System(context, std::error_code(errnum, std::generic_category()));
}

Error Error::WithCode(std::string message, std::error_code code) {
  Error error(std::move(message));
  error.code_ = code;
  return error;
}

Error Error::WithCause(std::string message, Error cause) {
  Error error(std::move(message));
  // The cause is shared and const, so copies of this error point to the same chain instead of
  // duplicating it.
  error.cause_ = std::make_shared<const Error>(std::move(cause));
  return error;
}

Error Error::Wrap(const std::string& context, Error cause) {
  // The text must be composed before the next line moves the cause away.
  std::string message = context + ": " + cause.Message();
  return WithCause(std::move(message), std::move(cause));
}

Error Error::Api(ApiErrorPayload payload, std::string message) {
  Error error(std::move(message));
  error.api_ = std::move(payload);
  return error;
}

Error Error::Http(long long statusCode, std::string message) {
  Error error(std::move(message));
  error.httpStatus_ = statusCode;
  return error;
}

const ApiErrorPayload* Error::FindApiError() const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    if (e->api_) return &*e->api_;
  }
  return nullptr;
}

std::optional<long long> Error::HttpStatus() const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    // The outermost status wins, and within one error the payload goes before the bare status: a
    // 404 wrapped around a 500 reports 404.
    if (e->api_) return e->api_->statusCode;
    if (e->httpStatus_) return e->httpStatus_;
  }
  return std::nullopt;
}

bool Error::Is(std::errc condition) const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    // A code of value 0 counts as unset. The comparison goes through error conditions, so a
    // system-category code can match as well as a generic one.
    if (e->code_ && e->code_ == condition) return true;
  }
  return false;
}

bool Error::IsNotExist() const { return Is(std::errc::no_such_file_or_directory); }

}  // namespace lumvex
