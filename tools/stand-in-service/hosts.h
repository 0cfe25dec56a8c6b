#pragma once

#include <string>
#include <string_view>

namespace tilvesen::stand_in {

// The host names the stand-in answers for. The deployment values come from the build.
struct Hosts {
  std::string main = TILVESEN_MAIN_HOST;
  std::string www = std::string("www.") + TILVESEN_MAIN_HOST;
  std::string accounts = TILVESEN_ACCOUNTS_HOST;
  std::string auth = TILVESEN_AUTH_DOMAIN;
  // A web host that belongs to nobody the app trusts: links and frames to "somewhere else".
  std::string foreign = "elsewhere.example";

  bool IsMain(std::string_view host) const { return host == main || host == www; }
  bool IsFrameOnly(std::string_view host) const { return host == accounts || host == auth; }
};

}  // namespace tilvesen::stand_in
