#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tilvesen::e2e {

// The stand-in service's control interface, reached over its unix socket from outside the
// sandbox's network namespace.
class ServiceControl {
 public:
  explicit ServiceControl(std::string socketPath) : socketPath_(std::move(socketPath)) {}

  struct Answer {
    int status = 0;  // 0: no answer
    nlohmann::json body;
  };

  Answer Get(const std::string& path) const;
  Answer Post(const std::string& path, const nlohmann::json& body) const;

  bool Healthy() const { return Get("/health").status == 200; }
  // Every request the site received, oldest first.
  std::vector<nlohmann::json> Requests() const;
  // Every report the site's pages posted back (the "report" member is what the page sent).
  std::vector<nlohmann::json> Reports() const;
  std::vector<nlohmann::json> SignIns() const;
  // Chooses the scenario; on refusal `error` holds the service's reason.
  bool SetScenario(const nlohmann::json& scenario, std::string* error = nullptr) const;

 private:
  Answer Send(const char* method, const std::string& path, const std::string* body) const;

  std::string socketPath_;
};

}  // namespace tilvesen::e2e
