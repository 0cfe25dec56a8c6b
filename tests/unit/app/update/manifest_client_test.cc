/*
 * Runs ManifestClient against a local TLS server and checks which exchanges end in a response and
 * which in a failure. Each test scripts the server's answers by path, builds a client with small
 * limits, and calls get, which runs the coroutine to its end and folds both endings into one
 * Outcome. A status such as 404 or an unfollowed 302 counts as a response; time, size, redirect
 * count, connection and certificate problems count as failures.
 */
#include "src/update/manifest_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "support/main_loop.h"
#include "support/manifest_server/manifest_server.h"

namespace tilvesen {
namespace {

using namespace std::chrono_literals;
using testing::ManifestServer;

// A response, or the failure's text.
using Outcome = std::variant<ManifestClient::Response, std::string>;

class ManifestClientTest : public ::testing::Test {
 protected:
  // Generous by default: a loaded machine may take a while over a TLS handshake.
  ManifestClient client(std::chrono::milliseconds limit = 10s, bool trustTheServer = true) {
    ManifestClient::Options options;
    options.base = _server.base();
    if (trustTheServer) {
      options.tlsDatabase = engine::RefObject(_server.authorities());
    }
    options.timeLimit = limit;
    // The tests send bodies of 1024 and 1025 bytes and count the requests of a redirect loop, so
    // they depend on these two limits.
    options.maxBody = 1024;
    options.maxRedirects = 3;
    return ManifestClient(std::move(options));
  }

  // Turns the coroutine into a plain call. The client is taken by reference and may be a
  // temporary, since it lives until the caller's full expression ends, after get has returned.
  Outcome get(const ManifestClient& with, const std::string& path) {
    // Declared before the scope, so it is destroyed after the scope whose task writes to it.
    std::optional<Outcome> outcome;
    engine::TaskScope scope;
    scope.Spawn([](const ManifestClient& c, std::string p, std::optional<Outcome>& out) -> engine::Task<void> {
      try {
        out = co_await c.get(p);
      } catch (const ManifestError& error) {
        out = std::string(error.what());
      }
    }(with, path, outcome));
    // Twenty seconds is above the client's default limit of ten, so a client that keeps its limit
    // ends first. If it does not, this check fails, even in tests that expect a failure text and
    // would accept "never finished".
    EXPECT_TRUE(tilvesen::testing::RunUntil([&] { return outcome.has_value(); }, 20s));
    return outcome.value_or(std::string("never finished"));
  }

  ManifestServer _server;
};

TEST_F(ManifestClientTest, AnswersWithTheStatusAndTheBodyOfA200) {
  _server.answer("/indir/minimum.json", {.status = 200, .body = R"({"linux":"6.3"})"});
  _server.answer("/gone", {.status = 404, .body = "missing"});
  _server.answer("/busy", {.status = 503, .body = "busy"});
  struct Case {
    const char* path;
    unsigned status;
    std::string body;
  };
  for (const Case& c : {Case{"/indir/minimum.json", 200, R"({"linux":"6.3"})"}, Case{"/gone", 404, ""},
                        Case{"/busy", 503, ""}}) {
    const Outcome outcome = get(client(), c.path);
    // The failure text is read only when the assertion fails, because the streamed part is not
    // evaluated otherwise; on a Response, std::get<1> would throw.
    ASSERT_TRUE(std::holds_alternative<ManifestClient::Response>(outcome)) << c.path << ": " << std::get<1>(outcome);
    EXPECT_EQ(std::get<0>(outcome).status, c.status) << c.path;
    EXPECT_EQ(std::get<0>(outcome).body, c.body) << c.path;
  }
}

TEST_F(ManifestClientTest, FollowsRedirectsOnlyWithinTheOrigin) {
  _server.answer("/moved", {.status = 301, .location = "/indir/minimum.json"});
  _server.answer("/indir/minimum.json", {.status = 200, .body = "{}"});
  // The first target differs in host, the second in scheme. Both redirects must come back as the
  // 302 itself with an empty body, not as a failure.
  _server.answer("/away", {.status = 302, .location = "https://elsewhere.example/indir/minimum.json"});
  _server.answer("/plain", {.status = 302, .location = "http://127.0.0.1/indir/minimum.json"});
  _server.answer("/loop", {.status = 302, .location = "/loop"});

  const Outcome moved = get(client(), "/moved");
  ASSERT_TRUE(std::holds_alternative<ManifestClient::Response>(moved));
  EXPECT_EQ(std::get<0>(moved).status, 200u);
  EXPECT_EQ(std::get<0>(moved).body, "{}");

  for (const char* path : {"/away", "/plain"}) {
    const Outcome outcome = get(client(), path);
    ASSERT_TRUE(std::holds_alternative<ManifestClient::Response>(outcome)) << path;
    EXPECT_EQ(std::get<0>(outcome).status, 302u) << path;
    EXPECT_EQ(std::get<0>(outcome).body, "") << path;
  }

  // The server has already logged the requests above, so only the difference belongs to the loop.
  const size_t before = _server.requests().size();
  EXPECT_TRUE(std::holds_alternative<std::string>(get(client(), "/loop")));
  EXPECT_EQ(_server.requests().size() - before, 4u);  // the first and three redirects
}

TEST_F(ManifestClientTest, FailsOnTheTimeLimitABodyOverTheLimitADroppedConnectionAndAStrangeCertificate) {
  // The answer comes after 6 seconds and the client gives up after 0.3, so any end before 5
  // seconds shows that the limit cut the wait short.
  _server.answer("/slow", {.body = "{}", .delayMs = 6000});
  _server.answer("/large", {.body = std::string(1025, ' ')});
  // A chunked body announces no length, so the limit has to be applied to the bytes as they
  // arrive. 1024 bytes is exactly the limit and must pass.
  _server.answer("/large-chunked", {.body = std::string(5000, ' '), .chunked = true});
  _server.answer("/fits", {.body = std::string(1024, ' '), .chunked = true});
  _server.answer("/drop", {.drop = true});

  const auto started = std::chrono::steady_clock::now();
  const Outcome slow = get(client(300ms), "/slow");
  ASSERT_TRUE(std::holds_alternative<std::string>(slow));
  EXPECT_EQ(std::get<std::string>(slow), "time limit reached");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5000ms);  // cut short, not answered

  EXPECT_TRUE(std::holds_alternative<std::string>(get(client(), "/large")));
  EXPECT_TRUE(std::holds_alternative<std::string>(get(client(), "/large-chunked")));
  EXPECT_TRUE(std::holds_alternative<ManifestClient::Response>(get(client(), "/fits")));
  EXPECT_TRUE(std::holds_alternative<std::string>(get(client(), "/drop")));

  // Without the test authority, the system's authorities do not know the server's certificate.
  _server.answer("/indir/minimum.json", {.status = 200, .body = "{}"});
  // The path has a good answer by now, which leaves the certificate as the cause of the failure.
  EXPECT_TRUE(std::holds_alternative<std::string>(get(client(10s, false), "/indir/minimum.json")));
}

TEST_F(ManifestClientTest, FailsWhenNothingListens) {
  // Only the base is set, so the failure has to come within get's 20 seconds under the default
  // limits.
  ManifestClient::Options options;
  options.base = "https://127.0.0.1:1";
  EXPECT_TRUE(std::holds_alternative<std::string>(get(ManifestClient(options), "/indir/minimum.json")));
}

}  // namespace
}  // namespace tilvesen
