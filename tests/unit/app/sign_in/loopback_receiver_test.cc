/*
 * Tests LoopbackReceiver with real sockets: which request it accepts, what it answers to the rest,
 * and how its wait ends. Start opens the port and spawns a task that awaits result() and stores
 * the answer in the fixture. Get and Send run the client on another thread while the main loop
 * serves it, and RunUntil then waits for the stored result. The receiver gives one result, either
 * the URL of the accepted redirect or none after a time limit or cancel, and closes its port
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/task.h"
#include "unit/app/sign_in/loopback_client.h"
#include "src/sign_in/loopback_receiver.h"
#include "src/sign_in/pkce.h"
#include "src/sign_in/query_parameter.h"

namespace tilvesen {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::RunUntil;

constexpr const char* kPath = "/google-sign-in";

class LoopbackReceiverTest : public ::testing::Test {
 protected:
  // A second call in one test replaces the receiver, so the earlier one must have given its result
  // by then, and the test must have reset that result.
  void Start(LoopbackLimits limits = {}) {
    receiver = std::make_unique<LoopbackReceiver>(state, LoopbackPage::forLanguage("en"), limits);
    // The port is known once start() returns, so Host() and Get() are useful only after this.
    port = receiver->start();
    // Receiver and result are passed as parameters because a coroutine's parameters are kept in
    // its frame, while a lambda's captures would go with the temporary lambda.
    scope.Spawn([](LoopbackReceiver& r, std::optional<std::optional<std::string>>& out) -> engine::Task<void> {
      out = co_await r.result();
    }(*receiver, result));
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
  LoopbackClient::Reply Get(const std::string& target) {
    return LoopbackClient::Send(port, LoopbackClient::Get(target, Host()));
  }
  static void ExpectStandardHeaders(const LoopbackClient::Reply& reply, const std::string& what) {
    // The count comes first because at() throws on a missing key; a missing header is compared as
    // "" and fails with a readable message. The names are in lower case because Parse stores them
    // so.
    EXPECT_EQ(reply.headers.count("cache-control") ? reply.headers.at("cache-control") : "", "no-store") << what;
    EXPECT_EQ(reply.headers.count("referrer-policy") ? reply.headers.at("referrer-policy") : "", "no-referrer") << what;
    EXPECT_EQ(reply.headers.count("content-security-policy") ? reply.headers.at("content-security-policy") : "",
              "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'")
        << what;
    EXPECT_EQ(reply.headers.count("x-content-type-options") ? reply.headers.at("x-content-type-options") : "",
              "nosniff")
        << what;
  }
  bool Refused() const {
    const int fd = LoopbackClient::Connect(port);
    if (fd >= 0) {
      close(fd);
    }
    return fd < 0;
  }

  const std::string state = Pkce::randomToken();
  const std::string code = Pkce::randomToken();
  std::unique_ptr<LoopbackReceiver> receiver;
  // Empty while the receiver waits, holding nullopt when it ended without a redirect, and holding
  // the URL otherwise.
  std::optional<std::optional<std::string>> result;
  engine::TaskScope scope;  // its waiting tasks go before the receiver they wait on
  int port = 0;
};

TEST_F(LoopbackReceiverTest, TheRedirectGetsThePageAndGivesItsUrl) {
  Start();
  ASSERT_GT(port, 0);
  const std::string target = std::string(kPath) + "?state=" + state + "&code=" + code;
  const auto reply = Get(target);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(reply.body, LoopbackPage::forLanguage("en").html(true));
  ExpectStandardHeaders(reply, "accepted");
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  // The result is the full URL with its query, so the caller can check state and code again for
  // itself.
  EXPECT_EQ(*result, "http://" + Host() + target);
  // One-shot: closed once the answer is out.
  EXPECT_TRUE(Refused());
}

// Odd pairs beside the state and the code (a flag without "=", an empty pair, a value not in
// UTF-8) are the service's or the browser's business: the redirect is still accepted. (A request
// line with a malformed escape never reaches the receiver: the HTTP server answers it 400.)
TEST_F(LoopbackReceiverTest, OddPairsBesideTheStateDoNotSpoilTheRedirect) {
  Start();
  const std::string target = std::string(kPath) + "?state=" + state + "&code=" + code + "&flag&&y=%E7";
  EXPECT_EQ(Get(target).status, 200);
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  // The query must come back exactly as sent, with "&&" and "%E7" intact, which shows that it is
  // not decoded and rebuilt on the way.
  EXPECT_EQ(*result, "http://" + Host() + target);
}

// Each pair is split at its first "=" and decoded alone, so "state=a=b" gives "a=b" and a broken
// "x=%zz" does no harm to state. Names are decoded too: "st%61te" counts as state.
TEST(SingleQueryParameterTest, ReadsEachPairOnItsOwn) {
  const struct {
    const char* query;
    // An empty string means the name is there without a value; nullopt means it is absent,
    // repeated or unreadable. A bare "state" counts as an occurrence, so "state=abc&state" is a
    // repeat and gives nullopt.
    std::optional<std::string> state;
  } cases[] = {
      {"state=abc&code=1", "abc"},
      {"code=1&state=abc", "abc"},
      {"state=abc&code=1&flag", "abc"},
      {"flag&state=abc", "abc"},
      {"state=abc&x=%zz", "abc"},
      {"x=%E7&state=abc", "abc"},
      {"&&state=abc&", "abc"},
      {"state=a%2Bb%20c", "a+b c"},
      {"st%61te=abc", "abc"},
      {"state=a=b", "a=b"},
      {"state", ""},
      {"state=", ""},
      // The state itself must be one, and readable.
      {"state=abc&state=abc", std::nullopt},
      {"state=abc&state", std::nullopt},
      {"state=%zz", std::nullopt},
      {"state=a%00b", std::nullopt},
      {"code=1", std::nullopt},
      {"", std::nullopt},
      {"states=abc", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(singleQueryParameter(c.query, "state"), c.state) << c.query;
  }
}

TEST_F(LoopbackReceiverTest, EveryOtherRequestGets404AndTheWaitGoesOn) {
  Start();
  const std::string good = std::string(kPath) + "?state=" + state + "&code=" + code;
  const std::string host = Host();
  // Keeps the number in the valid range: 50000 gives 50001, but 65535 has no successor and gives
  // 1.
  const std::string otherPort = "127.0.0.1:" + std::to_string(port == 65535 ? 1 : port + 1);
  // Every case differs from the good request in one respect. The host must match to the letter,
  // port included, because a page on another site can get a browser to call this port, but then
  // its own name stands in the Host header. Even "localhost", which leads to the same machine, is
  // refused.
  struct Case {
    const char* what;
    std::string request;
  } cases[] = {
      {"localhost host", LoopbackClient::Get(good, "localhost:" + std::to_string(port))},
      {"other port", LoopbackClient::Get(good, otherPort)},
      {"host without port", LoopbackClient::Get(good, "127.0.0.1")},
      {"doubled host", "GET " + good + " HTTP/1.1\r\nHost: " + host + "\r\nHost: " + host + "\r\n\r\n"},
      {"POST", "POST " + good + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 0\r\n\r\n"},
      {"HEAD", "HEAD " + good + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"},
      {"site icon", LoopbackClient::Get("/favicon.ico", host)},
      {"trailing slash", LoopbackClient::Get(std::string(kPath) + "/?state=" + state + "&code=" + code, host)},
      {"wrong state",
       LoopbackClient::Get(std::string(kPath) + "?state=" + Pkce::randomToken() + "&code=" + code, host)},
      {"missing state", LoopbackClient::Get(std::string(kPath) + "?code=" + code, host)},
      {"no query", LoopbackClient::Get(kPath, host)},
      {"doubled state", LoopbackClient::Get(good + "&state=" + state, host)},
      {"truncated state",
       LoopbackClient::Get(std::string(kPath) + "?state=" + state.substr(0, 42) + "&code=" + code, host)},
      {"longer state", LoopbackClient::Get(std::string(kPath) + "?state=" + state + "x&code=" + code, host)},
  };
  for (const Case& c : cases) {
    const auto reply = LoopbackClient::Send(port, c.request);
    EXPECT_EQ(reply.status, 404) << c.what;
    EXPECT_EQ(reply.body, "") << c.what;
    ExpectStandardHeaders(reply, c.what);
    // A bad request must not use up the single result, or any local program could end a sign-in by
    // calling the port first.
    EXPECT_FALSE(receiver->finished()) << c.what;
  }
  // After all the refusals the same receiver still accepts the good request, so none of them
  // changed its state.
  EXPECT_EQ(Get(good).status, 200);
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(result->has_value());
}

// A matching state is enough to end the wait. The missing or empty code changes only the page; the
// URL is still handed over, and judging it is left to the caller.
TEST_F(LoopbackReceiverTest, TheRightStateWithoutACodeShowsTheFailureTexts) {
  for (const std::string& query : {"?state=" + state, "?state=" + state + "&code="}) {
    // Without this the second round's RunUntil would return at once on the result of the first.
    result.reset();
    Start();
    const auto reply = Get(kPath + query);
    EXPECT_EQ(reply.status, 200) << query;
    EXPECT_EQ(reply.body, LoopbackPage::forLanguage("en").html(false)) << query;
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, "http://" + Host() + kPath + query);
  }
}

TEST_F(LoopbackReceiverTest, ARequestAfterTheResultGetsNothingMore) {
  Start();
  const std::string target = std::string(kPath) + "?state=" + state + "&code=" + code;
  ASSERT_EQ(Get(target).status, 200);
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  const auto again = Get(target);
  // Parse leaves the status at 0 when the connection was refused or no full reply came, so this
  // holds whether the port is closed or the request is turned away.
  EXPECT_NE(again.status, 200);
  EXPECT_EQ(*result, "http://" + Host() + target);
}

TEST_F(LoopbackReceiverTest, TheTimeLimitEndsWithNoneAndClosesThePort) {
  Start({.timeLimit = 150ms});
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_TRUE(Refused());
  EXPECT_NE(Get(std::string(kPath) + "?state=" + state + "&code=" + code).status, 200);
}

TEST_F(LoopbackReceiverTest, CancelEndsWithNoneAnyNumberOfTimes) {
  Start();
  // Called twice before the result is read and once after it, to show that repeated calls neither
  // fail nor change the answer.
  receiver->cancel();
  receiver->cancel();
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::nullopt);
  receiver->cancel();
  EXPECT_TRUE(Refused());
  // A receiver can't be started again after it ended; a new attempt needs a new object.
  EXPECT_THROW(receiver->start(), std::runtime_error);
}

TEST_F(LoopbackReceiverTest, SilentAndTricklingSendersAreCutOff) {
  Start({.requestDeadline = 300ms});
  const int silent = LoopbackClient::Connect(port, 3);
  const int trickle = LoopbackClient::Connect(port, 3);
  ASSERT_GE(silent, 0);
  ASSERT_GE(trickle, 0);
  // Four bytes of a request line that never ends. This sender has shown some activity, yet the
  // deadline must cut it off like the silent one.
  ASSERT_EQ(send(trickle, "GET ", 4, MSG_NOSIGNAL), 4);
  // Both see the server close long before their own three-second read timeout.
  auto ended = [](int fd) {
    // The read blocks, so it runs off the main loop, which has to keep turning for the deadline to
    // fire.
    return std::async(std::launch::async, [fd] {
      char byte;
      const auto begun = std::chrono::steady_clock::now();
      const ssize_t got = recv(fd, &byte, 1, 0);
      close(fd);
      // recv gives 0 when the server closed, but a value below 0 may also be the client's own
      // timeout. The elapsed time tells them apart: the deadline comes after about 300 ms and the
      // read timeout after 3 s, so 2500 ms lies between.
      return got <= 0 && std::chrono::steady_clock::now() - begun < 2500ms;
    });
  };
  auto silentEnd = ended(silent);
  auto trickleEnd = ended(trickle);
  ASSERT_TRUE(RunUntil([&] {
    return silentEnd.wait_for(0s) == std::future_status::ready && trickleEnd.wait_for(0s) == std::future_status::ready;
  }));
  EXPECT_TRUE(silentEnd.get());
  EXPECT_TRUE(trickleEnd.get());
  // Dropping slow connections must not end the wait for the real redirect.
  EXPECT_FALSE(receiver->finished());
}

TEST_F(LoopbackReceiverTest, ConnectionsBeyondTheLimitPushOutTheOldest) {
  // The deadline of 60 s is far longer than the test, so a closed connection can be put down to
  // the limit of 4 alone.
  Start({.requestDeadline = 60s, .maxConnections = 4});
  std::vector<int> holders;
  for (int i = 0; i < 10; ++i) {
    holders.push_back(LoopbackClient::Connect(port, 3));
    ASSERT_GE(holders.back(), 0);
    // Lets the receiver take in each connection before the next one is made, so that their order
    // is settled.
    testing::Drain();
  }
  testing::Drain();
  int closedByServer = 0;
  for (int fd : holders) {
    char byte;
    // MSG_DONTWAIT makes this a glance: 0 means the server closed the connection, while one still
    // open with nothing to read gives -1.
    if (recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
      ++closedByServer;
    }
  }
  // Ten connections with room for four leave 10 - 4 = 6 closed.
  EXPECT_EQ(closedByServer, 6);
  // The idle holders still occupy the places at this point, and a genuine redirect must get
  // through all the same.
  EXPECT_EQ(Get(std::string(kPath) + "?state=" + state + "&code=" + code).status, 200);
  for (int fd : holders) {
    close(fd);
  }
}

}  // namespace
}  // namespace tilvesen
