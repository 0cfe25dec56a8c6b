#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <string>

#include "support/main_loop.h"

namespace tilvesen::testing {

// A plain socket client for the receiver's tests: the bytes go out exactly as written, which an
// HTTP library would not allow for the hostile cases.
class LoopbackClient {
 public:
  struct Reply {
    bool connected = false;
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };

  // Opens a connection; -1 when refused.
  static int Connect(int port, int timeoutSeconds = 5) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      close(fd);
      return -1;
    }
    timeval timeout{timeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
  }

  // Sends the bytes and reads until the server closes; blocking, so run it off the main loop.
  static std::string Exchange(int port, const std::string& request, int timeoutSeconds = 5) {
    const int fd = Connect(port, timeoutSeconds);
    if (fd < 0) {
      return {};
    }
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw = "connected\n";
    char buffer[4096];
    for (;;) {
      const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
      if (got <= 0) {
        break;
      }
      raw.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return raw;
  }

  // Sends one request while the main loop keeps serving.
  static Reply Send(int port, const std::string& request) {
    auto pending = std::async(std::launch::async, [port, request] { return Exchange(port, request); });
    RunUntil([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
             std::chrono::seconds(10));
    return Parse(pending.get());
  }

  static std::string Get(const std::string& target, const std::string& host) {
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  }

  static Reply Parse(const std::string& raw) {
    Reply reply;
    const std::string marker = "connected\n";
    if (raw.rfind(marker, 0) != 0) {
      return reply;
    }
    reply.connected = true;
    const std::string text = raw.substr(marker.size());
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos || text.size() < 12) {
      return reply;
    }
    reply.status = std::stoi(text.substr(9, 3));
    size_t line = text.find("\r\n") + 2;
    while (line < end) {
      const size_t next = text.find("\r\n", line);
      const std::string header = text.substr(line, next - line);
      const size_t colon = header.find(':');
      if (colon != std::string::npos) {
        std::string name = header.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        reply.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
      }
      line = next + 2;
    }
    reply.body = text.substr(end + 4);
    return reply;
  }
};

}  // namespace tilvesen::testing
