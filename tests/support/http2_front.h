#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lumvex::testing {

// An HTTP/2 front over TLS (nghttpx) on a free port of 127.0.0.1, as the
// live service is reached, passing every request on to the HTTP/1.1 server
// on `backendPort`. It offers h2 and http/1.1 and logs what each request
// was answered over. Its certificate, made for localhost and 127.0.0.1, is
// its own authority and trusted by nobody.
class Http2Front {
 public:
  explicit Http2Front(int backendPort);
  Http2Front(const Http2Front&) = delete;
  Http2Front& operator=(const Http2Front&) = delete;

  // "https://localhost:PORT"
  std::string BaseURL() const;

  struct Request {
    std::string protocol;  // as ALPN names it: "h2" or "http/1.1"
    int clientPort = 0;    // one per connection
    std::string path;
  };
  // The requests answered so far, in the order they ended.
  std::vector<Request> Requests() const;

 private:
  TempDir dir_;
  int port_ = 0;
  std::unique_ptr<LumvexProcess> server_;
};

}  // namespace lumvex::testing
