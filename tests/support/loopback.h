#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace lumvex::testing {

// The address of `port` on 127.0.0.1 (0: any free port, when bound).
inline sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace lumvex::testing
