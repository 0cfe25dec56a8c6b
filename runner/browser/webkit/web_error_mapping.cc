/*
 * Turns engine and library failures into the browser's WebErrorStatus in two independent ways.
 * Load errors are looked up by domain and code in a fixed table, with Unknown for anything
 * unlisted. Certificate problems arrive as a set of flags that may be combined, so they are tested
 * in a fixed order and the first match decides.
 */
#include "browser/webkit/web_error_mapping.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <array>

namespace tilvesen::browser {
namespace {

// One table row. Both domain and code have to match, because codes are unique only within their
// domain.
struct ErrorRule {
  std::string_view domain;
  int code;
  WebErrorStatus status;
};

// Domains are compared as text, so these have to equal the strings behind the error quarks
// exactly; a misspelt one would compile and its rows would never match.
constexpr std::string_view kWebKitNetwork = "WebKitNetworkError";
constexpr std::string_view kWebKitPolicy = "WebKitPolicyError";
// Media content that the engine will load again itself; WebKitGTK 4.1 still names the domain after
// plugins.
constexpr std::string_view kWebKitMedia = "WebKitPluginError";
// GLib and libsoup name their domains after the quark function, with dashes and the "-quark"
// ending.
constexpr std::string_view kGio = "g-io-error-quark";
constexpr std::string_view kResolver = "g-resolver-error-quark";
constexpr std::string_view kTls = "g-tls-error-quark";
constexpr std::string_view kSoup = "soup-session-error-quark";

using S = WebErrorStatus;

// Anything not listed is Unknown.
constexpr std::array kRules = {
    // A load that was superseded, stopped or turned away by policy.
    ErrorRule{kWebKitNetwork, WEBKIT_NETWORK_ERROR_CANCELLED, S::OperationCanceled},
    ErrorRule{kWebKitPolicy, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
              S::OperationCanceled},
    ErrorRule{kWebKitMedia, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, S::OperationCanceled},
    ErrorRule{kWebKitNetwork, WEBKIT_NETWORK_ERROR_TRANSPORT, S::CannotConnect},
    ErrorRule{kWebKitNetwork, WEBKIT_NETWORK_ERROR_FAILED, S::UnexpectedError},
    ErrorRule{kWebKitPolicy, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, S::CannotConnect},
    ErrorRule{kGio, G_IO_ERROR_CANCELLED, S::OperationCanceled},
    ErrorRule{kGio, G_IO_ERROR_CONNECTION_REFUSED, S::CannotConnect},
    ErrorRule{kGio, G_IO_ERROR_HOST_UNREACHABLE, S::ServerUnreachable},
    ErrorRule{kGio, G_IO_ERROR_NETWORK_UNREACHABLE, S::ServerUnreachable},
    ErrorRule{kGio, G_IO_ERROR_TIMED_OUT, S::Timeout},
    // Also G_IO_ERROR_BROKEN_PIPE, which has the same value.
    ErrorRule{kGio, G_IO_ERROR_CONNECTION_CLOSED, S::ConnectionReset},
    // The server closed the connection before the whole response came ("Connection terminated
    // unexpectedly"), as when the service goes away during a load.
    ErrorRule{kGio, G_IO_ERROR_PARTIAL_INPUT, S::ConnectionReset},
    ErrorRule{kGio, G_IO_ERROR_NOT_CONNECTED, S::Disconnected},
    ErrorRule{kGio, G_IO_ERROR_PROXY_FAILED, S::CannotConnect},
    ErrorRule{kGio, G_IO_ERROR_PROXY_NOT_ALLOWED, S::CannotConnect},
    ErrorRule{kGio, G_IO_ERROR_PROXY_NEED_AUTH, S::ValidProxyAuthenticationRequired},
    ErrorRule{kGio, G_IO_ERROR_PROXY_AUTH_FAILED, S::ValidProxyAuthenticationRequired},
    ErrorRule{kGio, G_IO_ERROR_INVALID_DATA, S::ErrorHttpInvalidServerResponse},
    ErrorRule{kResolver, G_RESOLVER_ERROR_NOT_FOUND, S::HostNameNotResolved},
    ErrorRule{kResolver, G_RESOLVER_ERROR_TEMPORARY_FAILURE, S::HostNameNotResolved},
    ErrorRule{kResolver, G_RESOLVER_ERROR_INTERNAL, S::HostNameNotResolved},
    ErrorRule{kTls, G_TLS_ERROR_BAD_CERTIFICATE, S::CertificateIsInvalid},
    ErrorRule{kTls, G_TLS_ERROR_CERTIFICATE_REQUIRED, S::ClientCertificateContainsErrors},
    ErrorRule{kTls, G_TLS_ERROR_NOT_TLS, S::ErrorHttpInvalidServerResponse},
    ErrorRule{kTls, G_TLS_ERROR_HANDSHAKE, S::ConnectionAborted},
    ErrorRule{kTls, G_TLS_ERROR_EOF, S::ConnectionAborted},
    ErrorRule{kTls, G_TLS_ERROR_INAPPROPRIATE_FALLBACK, S::ConnectionAborted},
    ErrorRule{kTls, G_TLS_ERROR_MISC, S::ConnectionAborted},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_PARSING, S::ErrorHttpInvalidServerResponse},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_ENCODING, S::ErrorHttpInvalidServerResponse},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, S::RedirectFailed},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_TOO_MANY_RESTARTS, S::RedirectFailed},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION, S::RedirectFailed},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_REDIRECT_BAD_URI, S::RedirectFailed},
    ErrorRule{kSoup, SOUP_SESSION_ERROR_MESSAGE_ALREADY_IN_QUEUE, S::UnexpectedError},
};

}  // namespace

// Scans the table from the top and returns the first match, so a duplicate row further down would
// have no effect. Code 1 shows why the domain counts: under the resolver it is a temporary failure
// and gives HostNameNotResolved, under TLS it is the miscellaneous error and gives
// ConnectionAborted.
WebErrorStatus WebErrorStatusForError(std::string_view domain, int code) {
  for (const ErrorRule& rule : kRules) {
    if (rule.domain == domain && rule.code == code) {
      return rule.status;
    }
  }
  // For example G_IO_ERROR_FAILED, which has no row, ends here.
  return WebErrorStatus::Unknown;
}

// Reduces a set of certificate flags to one status. The order of the tests is the order of
// precedence, so moving one changes the answer for certificates with several faults.
WebErrorStatus WebErrorStatusForTls(GTlsCertificateFlags flags) {
  // Revocation outranks the rest: a revoked certificate that has also expired gives
  // CertificateRevoked.
  if ((flags & G_TLS_CERTIFICATE_REVOKED) != 0) {
    return WebErrorStatus::CertificateRevoked;
  }
  // These four share one status and come before the name and the date. An expired certificate from
  // an unknown issuer therefore gives CertificateIsInvalid, not CertificateExpired.
  if ((flags & (G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_INSECURE |
                G_TLS_CERTIFICATE_GENERIC_ERROR | G_TLS_CERTIFICATE_NOT_ACTIVATED)) != 0) {
    return WebErrorStatus::CertificateIsInvalid;
  }
  // With a wrong host name and an expired date together, the name is what gets reported.
  if ((flags & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0) {
    return WebErrorStatus::CertificateCommonNameIsIncorrect;
  }
  // Reached only when none of the faults above is set, so expiry is reported when it is the sole
  // known problem.
  if ((flags & G_TLS_CERTIFICATE_EXPIRED) != 0) {
    return WebErrorStatus::CertificateExpired;
  }
  // Flags not tested above end here, and so does an empty set: there is no result for a good
  // certificate, so call this only after verification has failed.
  return WebErrorStatus::CertificateIsInvalid;
}

}  // namespace tilvesen::browser
