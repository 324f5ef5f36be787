#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace lumvex {

// The service's own error report: its JSON error body plus the HTTP status
// of the response that carried it.
struct ApiErrorPayload {
  std::string code;
  std::string description;
  long long statusCode = 0;
};

// An error value: a message, and optionally a wrapped cause, an operating
// system error code, an API error payload or a bare HTTP status. Wrapping
// keeps the cause reachable, so callers can ask the whole chain.
class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // An operating-system failure: "context: strerror".
  static Error System(const std::string& context, std::error_code code);
  static Error FromErrno(const std::string& context, int errnum);
  // A failure told in a library's own words that still answers Is() for
  // the operating-system condition behind it.
  static Error WithCode(std::string message, std::error_code code);

  // "message" with the cause kept in the chain. The message is the full text
  // shown to users; callers put the cause's message where the format wants it.
  static Error WithCause(std::string message, Error cause);
  // "context: cause".
  static Error Wrap(const std::string& context, Error cause);

  static Error Api(ApiErrorPayload payload, std::string message);
  // An error that reports an HTTP status without an API error body.
  static Error Http(long long statusCode, std::string message);

  const std::string& Message() const { return message_; }
  const Error* Cause() const { return cause_.get(); }
  std::error_code Code() const { return code_; }

  // Chain queries: they look at this error and every error it wraps.
  const ApiErrorPayload* FindApiError() const;
  std::optional<long long> HttpStatus() const;
  bool IsNotExist() const;
  bool Is(std::errc condition) const;

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
  std::error_code code_;
  std::optional<ApiErrorPayload> api_;
  std::optional<long long> httpStatus_;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> Fail(std::string message) { return std::unexpected(Error(std::move(message))); }
inline std::unexpected<Error> Fail(Error error) { return std::unexpected(std::move(error)); }

}  // namespace lumvex

#define LUMVEX_CONCAT_INNER(a, b) a##b
#define LUMVEX_CONCAT(a, b) LUMVEX_CONCAT_INNER(a, b)

// Returns the error of a failed Result from the enclosing function.
#define LUMVEX_TRY(expr)                                            \
  do {                                                              \
    auto&& lumvexTryResult = (expr);                                \
    if (!lumvexTryResult) {                                         \
      return ::std::unexpected(std::move(lumvexTryResult).error()); \
    }                                                               \
  } while (false)

// Declares `decl` from the value of a Result, or returns its error.
#define LUMVEX_TRY_ASSIGN(decl, expr) LUMVEX_TRY_ASSIGN_IMPL(LUMVEX_CONCAT(lumvexTryValue, __LINE__), decl, expr)
#define LUMVEX_TRY_ASSIGN_IMPL(tmp, decl, expr)       \
  auto tmp = (expr);                                  \
  if (!tmp) {                                         \
    return ::std::unexpected(std::move(tmp).error()); \
  }                                                   \
  decl = std::move(*tmp)
