#pragma once

#include "gobject_ptr.h"
#include "service_state.h"

#include <libsoup/soup.h>

#include <string>

namespace tilvesen::stand_in {

// The service's web site: https for every host it stands in for, and plain http that sends
// visitors on to https, as a real site does.
class SiteServer {
 public:
  explicit SiteServer(ServiceState& state) : state_(state) {}
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  bool Listen(GTlsCertificate* certificate, const std::string& address, int httpsPort, int httpPort,
              std::string& error);

 private:
  static void OnRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                        gpointer self);
  void Handle(SoupServerMessage* message, const std::string& path, GHashTable* query);
  void Record(SoupServerMessage* message, const std::string& host, const std::string& path);
  Page Route(SoupServerMessage* message, const std::string& host, const std::string& path, GHashTable* query);
  Page MainHostPage(SoupServerMessage* message, const std::string& path, GHashTable* query);
  Page RedirectTo(const std::string& target);
  Page SignInPage(GHashTable* query);
  Page CompleteSignIn(SoupServerMessage* message);
  Page AcceptReport(SoupServerMessage* message, const std::string& host);
  void Delay(SoupServerMessage* message, int delayMs, Page page);

  ServiceState& state_;
  GObjectPtr<SoupServer> server_;
};

// Ends a request's connection with a TCP reset instead of an answer.
void ResetConnection(SoupServerMessage* message);

}  // namespace tilvesen::stand_in
