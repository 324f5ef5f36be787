#pragma once

#include <string>
#include <string_view>

namespace lumvex::http {

// The reason phrase of a status line such as "HTTP/1.1 404 Not Found";
// empty for lines of another shape or a reason phrase with bytes the
// protocol does not allow there (such as terminal control codes).
std::string ReasonPhrase(std::string_view statusLine);

// "404 Not Found": the status code and the server's reason phrase, or the
// standard phrase where the server sent none (as HTTP/2 never does).
std::string StatusText(long statusCode, std::string_view reasonPhrase);

}  // namespace lumvex::http
