#pragma once

#include "gobject_ptr.h"
#include "service_state.h"

#include <libsoup/soup.h>

#include <string>

namespace tilvesen::stand_in {

// Plain HTTP with JSON on loopback (and optionally a unix socket, reachable from outside the
// network namespace): tests choose the scenario and read what the service received.
class ControlServer {
 public:
  explicit ControlServer(ServiceState& state) : state_(state) {}
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  bool Listen(const std::string& address, int port, const std::string& socketPath, std::string& error);

 private:
  static void OnRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                        gpointer self);
  void Handle(SoupServerMessage* message, const std::string& path);
  void Post(SoupServerMessage* message, const std::string& path);
  nlohmann::json HostList() const;

  ServiceState& state_;
  GObjectPtr<SoupServer> server_;
};

}  // namespace tilvesen::stand_in
