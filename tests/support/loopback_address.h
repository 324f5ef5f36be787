#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace lumvex::testing {

// 127.0.0.1 and `port`, as the tests' own sockets bind and connect.
inline sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace lumvex::testing
