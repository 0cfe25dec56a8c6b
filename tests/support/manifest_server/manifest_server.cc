/*
 * Serves canned HTTPS answers on the loopback address and notes the paths asked for. The first
 * server makes a small certificate authority with the openssl program, and later ones in the
 * process reuse it. Requests arrive in _handle on the main context, which looks up the answer by
 * path and passes it to _respond, at once or from a timer. The main loop must therefore run for a
 * client to get a reply. Timers still waiting are tracked in _pending, so that the destructor can
 * cancel them.
 */
#include "support/manifest_server/manifest_server.h"

#include <glib/gstdio.h>

#include <stdexcept>

namespace tilvesen::testing {
namespace {

// Runs the command to its end and throws if it cannot start or exits with a failure. The argument
// array borrows the strings of the command and needs the closing null. The error text names the
// second element, such as "req", so a command must have at least two.
void run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) {
    argv.push_back(const_cast<char*>(part.c_str()));
  }
  argv.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, &error) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    g_clear_error(&error);
    throw std::runtime_error("openssl failed: " + command.at(1));
  }
}

// A CA and a server certificate for 127.0.0.1, made once per process.
struct Pki {
  std::string folder;
  std::string ca, serverCert, serverKey;

  Pki() {
    char* made = g_dir_make_tmp("tilvesen-update-pki-XXXXXX", nullptr);
    if (made == nullptr) {
      throw std::runtime_error("no temporary folder");
    }
    folder = made;
    g_free(made);
    ca = folder + "/ca.pem";
    serverCert = folder + "/server.pem";
    serverKey = folder + "/server.key";
    const std::string caKey = folder + "/ca.key", csr = folder + "/server.csr", ext = folder + "/ext.cnf";
    // The address goes into the certificate as a subject alternative name, because TLS clients
    // match an IP address against that. It is handed over when the authority signs, through
    // -extfile.
    g_file_set_contents(ext.c_str(), "subjectAltName=IP:127.0.0.1\n", -1, nullptr);
    // The authority comes first, as its key signs the server's request below. -nodes leaves the
    // keys unencrypted, so nothing asks for a passphrase.
    run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
         "2", "-subj", "/CN=Tilvesen test CA", "-keyout", caKey, "-out", ca});
    run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
         "/CN=127.0.0.1", "-keyout", serverKey, "-out", csr});
    run({"openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-days", "2",
         "-extfile", ext, "-out", serverCert});
  }
  ~Pki() {
    // g_rmdir removes only an empty folder, so a new file made above must be added here. ca.srl
    // comes from -CAcreateserial.
    for (const char* name : {"ca.pem", "ca.key", "ca.srl", "server.pem", "server.key", "server.csr", "ext.cnf"}) {
      g_remove((folder + "/" + name).c_str());
    }
    g_rmdir(folder.c_str());
  }
};

const Pki& pki() {
  // Built on first use and removed at process exit. If making it throws, the next call tries
  // again.
  static const Pki made;
  return made;
}

}  // namespace

// What a waiting answer needs when its timer fires: a counted reference to the message, its own
// copy of the answer, and a plain pointer to the server, which holds because the destructor
// removes waiting timers.
struct ManifestServer::Delayed {
  ManifestServer* server;
  guint source;
  SoupServerMessage* message;
  ManifestServer::Answer answer;
};

ManifestServer::ManifestServer() {
  const Pki& files = pki();
  GError* error = nullptr;
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files(files.serverCert.c_str(), files.serverKey.c_str(), &error);
  if (certificate == nullptr) {
    g_clear_error(&error);
    throw std::runtime_error("server certificate unreadable");
  }
  _server = soup_server_new("tls-certificate", certificate, nullptr);
  g_object_unref(certificate);
  _authorities = g_tls_file_database_new(files.ca.c_str(), &error);
  if (_authorities == nullptr) {
    g_clear_error(&error);
    throw std::runtime_error("authority unreadable");
  }
  // A null path makes this the handler for any path.
  soup_server_add_handler(_server, nullptr, &ManifestServer::_handle, this, nullptr);
  // Port 0 lets the system pick a free port, so servers in parallel tests don't collide.
  if (!soup_server_listen_local(_server, 0, static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS |
                                                                                   SOUP_SERVER_LISTEN_IPV4_ONLY),
                                &error)) {
    g_clear_error(&error);
    throw std::runtime_error("cannot listen");
  }
  GSList* uris = soup_server_get_uris(_server);
  // The chosen port is read back from the listening address. The host is written as the number the
  // certificate names.
  _base = "https://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ManifestServer::~ManifestServer() {
  // Removing a source runs its destroy callback, which frees the Delayed. That callback leaves
  // _pending alone, so the loop stays valid.
  for (const guint source : _pending) {
    g_source_remove(source);
  }
  soup_server_disconnect(_server);
  g_object_unref(_server);
  g_object_unref(_authorities);
}

void ManifestServer::_respond(SoupServerMessage* message, const Answer& answer) {
  // Dropping wins over the other fields. A stolen connection belongs to the caller, who closes and
  // releases it.
  if (answer.drop) {
    GIOStream* connection = soup_server_message_steal_connection(message);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  if (!answer.location.empty()) {
    soup_message_headers_replace(headers, "Location", answer.location.c_str());
  }
  if (answer.chunked) {
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(headers, "application/json", nullptr);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    soup_message_body_append(body, SOUP_MEMORY_COPY, answer.body.data(), answer.body.size());
    soup_message_body_complete(body);
    soup_server_message_set_status(message, answer.status, nullptr);
    return;
  }
  soup_server_message_set_status(message, answer.status, nullptr);
  soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, answer.body.data(),
                                   answer.body.size());
}

void ManifestServer::_handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  auto* self = static_cast<ManifestServer*>(data);
  // Noted before the lookup, so unknown, delayed and dropped requests count too. The path comes
  // without its query.
  self->_requests.emplace_back(path);
  const auto found = self->_answers.find(path);
  // A copy, so a later answer() for the same path does not change a reply already waiting. An
  // unknown path gets 404.
  const Answer answer = found != self->_answers.end() ? found->second : Answer{.status = 404};
  if (answer.delayMs <= 0) {
    _respond(message, answer);
    return;
  }
  // Pausing keeps libsoup from sending a reply when this handler returns; the extra reference
  // keeps the message alive until the timer is done.
  soup_server_message_pause(message);
  g_object_ref(message);
  auto* delayed = new Delayed{self, 0, message, answer};
  // The first callback answers, the second frees. GLib runs the second both after firing and after
  // g_source_remove, so cleanup happens once either way.
  delayed->source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(answer.delayMs),
      [](gpointer pending) -> gboolean {
        auto* late = static_cast<Delayed*>(pending);
        // A fired source must leave the set, or the destructor would remove an id that no longer
        // exists.
        late->server->_pending.erase(late->source);
        soup_server_message_unpause(late->message);
        _respond(late->message, late->answer);
        return G_SOURCE_REMOVE;
      },
      delayed,
      [](gpointer pending) {
        auto* late = static_cast<Delayed*>(pending);
        g_object_unref(late->message);
        delete late;
      });
  self->_pending.insert(delayed->source);
}

}  // namespace tilvesen::testing
