/*
 * Checks the translation of library errors and TLS certificate flags into the WebErrorStatus
 * values given to the app side. An error is looked up by its domain name together with its code,
 * while certificate problems arrive as a set of bits from which one status has to be picked. Each
 * half has a table that gtest expands into one test per row, and the plain tests between them
 * cover lookups that must find nothing.
 */
#include "browser/webkit/web_error_mapping.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

namespace tilvesen::browser {
namespace {

// One error and its expected status. The code is a plain int because the rows draw on the separate
// enums of WebKit, GIO and libsoup, whose numbers mean something only together with the domain.
struct ErrorCase {
  GQuark domain;
  int code;
  WebErrorStatus status;
};

class WebErrorMappingTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(WebErrorMappingTest, MapsDomainAndCode) {
  const ErrorCase& c = GetParam();
  // The mapping takes the domain as text, so the quark is turned back into its registered name.
  // The same name and code are printed on failure, because the row's index alone would not tell
  // which error broke.
  EXPECT_EQ(WebErrorStatusForError(g_quark_to_string(c.domain), c.code), c.status)
      << g_quark_to_string(c.domain) << " " << c.code;
}

// The domains come from the libraries' own quarks, so a renamed domain
// fails here rather than silently mapping to Unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, WebErrorMappingTest,
    testing::Values(
        ErrorCase{WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED,
                  WebErrorStatus::OperationCanceled},
        ErrorCase{WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
                  WebErrorStatus::OperationCanceled},
        ErrorCase{WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED,
                  WebErrorStatus::UnexpectedError},
        ErrorCase{WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL,
                  WebErrorStatus::Unknown},
        ErrorCase{WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                  WebErrorStatus::CannotConnect},
        ErrorCase{WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD,
                  WebErrorStatus::OperationCanceled},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, WebErrorStatus::CannotConnect},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_TIMED_OUT, WebErrorStatus::Timeout},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, WebErrorStatus::ServerUnreachable},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, WebErrorStatus::ServerUnreachable},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, WebErrorStatus::ConnectionReset},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, WebErrorStatus::ConnectionReset},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, WebErrorStatus::Disconnected},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_CANCELLED, WebErrorStatus::OperationCanceled},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_PROXY_NEED_AUTH,
                  WebErrorStatus::ValidProxyAuthenticationRequired},
        ErrorCase{G_IO_ERROR, G_IO_ERROR_FAILED, WebErrorStatus::Unknown},
        ErrorCase{G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND,
                  WebErrorStatus::HostNameNotResolved},
        ErrorCase{G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE,
                  WebErrorStatus::HostNameNotResolved},
        ErrorCase{G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, WebErrorStatus::CertificateIsInvalid},
        ErrorCase{G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED,
                  WebErrorStatus::ClientCertificateContainsErrors},
        ErrorCase{G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, WebErrorStatus::ConnectionAborted},
        ErrorCase{SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING,
                  WebErrorStatus::ErrorHttpInvalidServerResponse},
        ErrorCase{SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS,
                  WebErrorStatus::RedirectFailed},
        ErrorCase{SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_REDIRECT_BAD_URI,
                  WebErrorStatus::RedirectFailed}));

// The domain has to match before the code counts. G_IO_ERROR_CONNECTION_REFUSED gives
// CannotConnect in the I/O domain, but here it must give Unknown.
TEST(WebErrorMapping, UnknownDomainIsUnknown) {
  EXPECT_EQ(WebErrorStatusForError("no-such-domain", 0), WebErrorStatus::Unknown);
  EXPECT_EQ(WebErrorStatusForError("", G_IO_ERROR_CONNECTION_REFUSED), WebErrorStatus::Unknown);
}

// In its own domain the same number gives OperationCanceled, so a lookup by code alone would fail
// here.
TEST(WebErrorMapping, SameCodeInAnotherDomainIsNotConfused) {
  // WEBKIT_NETWORK_ERROR_CANCELLED is 302; in the I/O domain 302 means nothing.
  EXPECT_EQ(WebErrorStatusForError(g_quark_to_string(G_IO_ERROR), WEBKIT_NETWORK_ERROR_CANCELLED),
            WebErrorStatus::Unknown);
}

// The flags are held as an int because OR-ing two GTlsCertificateFlags values yields an int in
// C++; the test casts them back for the call.
struct TlsCase {
  int flags;
  WebErrorStatus status;
};

class TlsMappingTest : public testing::TestWithParam<TlsCase> {};

// A certificate can have several problems at once but only one status is reported. The pairs in
// the table fix the order: revoked beats an unknown CA, an unknown CA beats a wrong host name, and
// a wrong host name beats expiry. A failure prints the flags as a number, so BAD_IDENTITY with
// EXPIRED shows as 10, that is 2 + 8.
TEST_P(TlsMappingTest, MostSeriousProblemWins) {
  EXPECT_EQ(WebErrorStatusForTls(static_cast<GTlsCertificateFlags>(GetParam().flags)),
            GetParam().status)
      << GetParam().flags;
}

// Flags without a status of their own, such as NOT_ACTIVATED, fall under CertificateIsInvalid. So
// does an empty set of flags: the function has no result for "no problem", so a caller must not
// use it to ask whether a certificate is good.
INSTANTIATE_TEST_SUITE_P(
    Table, TlsMappingTest,
    testing::Values(
        TlsCase{G_TLS_CERTIFICATE_BAD_IDENTITY, WebErrorStatus::CertificateCommonNameIsIncorrect},
        TlsCase{G_TLS_CERTIFICATE_EXPIRED, WebErrorStatus::CertificateExpired},
        TlsCase{G_TLS_CERTIFICATE_REVOKED, WebErrorStatus::CertificateRevoked},
        TlsCase{G_TLS_CERTIFICATE_UNKNOWN_CA, WebErrorStatus::CertificateIsInvalid},
        TlsCase{G_TLS_CERTIFICATE_INSECURE, WebErrorStatus::CertificateIsInvalid},
        TlsCase{G_TLS_CERTIFICATE_NOT_ACTIVATED, WebErrorStatus::CertificateIsInvalid},
        TlsCase{G_TLS_CERTIFICATE_GENERIC_ERROR, WebErrorStatus::CertificateIsInvalid},
        TlsCase{G_TLS_CERTIFICATE_BAD_IDENTITY | G_TLS_CERTIFICATE_EXPIRED,
                WebErrorStatus::CertificateCommonNameIsIncorrect},
        TlsCase{G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY,
                WebErrorStatus::CertificateIsInvalid},
        TlsCase{G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_UNKNOWN_CA,
                WebErrorStatus::CertificateRevoked},
        TlsCase{0, WebErrorStatus::CertificateIsInvalid}));

}  // namespace
}  // namespace tilvesen::browser
