#pragma once

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tilvesen::testing {

// An HTTPS server on 127.0.0.1 with a certificate from a throw-away authority, answering each
// path as told; it runs on the default main context.
class ManifestServer {
 public:
  struct Answer {
    unsigned status = 200;
    std::string body{};
    std::string location{};  // sent as Location when set
    int delayMs = 0;       // waits this long before answering
    bool drop = false;     // closes the connection instead of answering
    bool chunked = false;  // no Content-Length
  };

  ManifestServer();
  ~ManifestServer();
  ManifestServer(const ManifestServer&) = delete;
  ManifestServer& operator=(const ManifestServer&) = delete;

  // "https://127.0.0.1:PORT".
  const std::string& base() const { return _base; }
  // The authority that signed the server's certificate, alone.
  GTlsDatabase* authorities() const { return _authorities; }

  void answer(const std::string& path, Answer answer) { _answers[path] = std::move(answer); }
  // The paths asked for, in order.
  const std::vector<std::string>& requests() const { return _requests; }

 private:
  static void _handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                      gpointer self);
  static void _respond(SoupServerMessage* message, const Answer& answer);

  SoupServer* _server = nullptr;
  GTlsDatabase* _authorities = nullptr;
  std::string _base;
  std::map<std::string, Answer> _answers;
  std::vector<std::string> _requests;
  // Answers waiting for their delay.
  struct Delayed;
  std::set<guint> _pending;
};

}  // namespace tilvesen::testing
