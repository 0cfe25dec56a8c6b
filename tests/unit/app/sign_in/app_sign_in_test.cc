/*
 * Exercises AppSignIn from the request to the outcome, over a real loopback port. FakeBrowser
 * receives the sign-in URL, reads the port and state out of it and, if redirectQuery is set, sends
 * the redirect from another thread. The fixture runs signIn as a task in its scope and writes the
 * outcome into a variable of the test, while RunUntil keeps the main loop turning until it
 * arrives. The counter raised records how often the window callback ran. The last test calls
 * codeFrom directly and needs neither browser nor loop.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/task.h"
#include "unit/app/sign_in/loopback_client.h"
#include "src/sign_in/app_sign_in.h"
#include "src/sign_in/query_parameter.h"
#include "src/web_surface/web_config.h"

namespace tilvesen {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::RunUntil;

std::string QueryOf(const std::string& url) { return url.substr(url.find('?') + 1); }

// Stands in for the desktop and the user's browser: records the page it was asked to open and,
// when told to, follows it to the receiver with a code of its choice.
class FakeBrowser : public UrlLauncher {
 public:
  enum class Answer { kOpens, kRefuses, kThrows };
  Answer answer = Answer::kOpens;
  std::optional<std::string> redirectQuery;  // "{state}" is replaced by the page's state
  std::vector<std::string> opened;
  // Grows only when a redirect is sent, so its indexes need not match those of opened: in the
  // replacement test the first page has no visit. The futures come from std::async, so clearing or
  // destroying the vector waits for exchanges that are still running.
  std::vector<std::future<std::string>> visits;

  // The URL is taken by value so that the coroutine frame owns it for as long as it runs.
  engine::Task<bool> launch(std::string url) override {
    // Recorded before the answer is chosen, so PortOf also works after a refusal or an exception.
    opened.push_back(url);
    if (answer == Answer::kThrows) {
      throw std::runtime_error("no desktop");
    }
    if (answer == Answer::kRefuses) {
      co_return false;
    }
    if (redirectQuery) {
      const std::string query = QueryOf(url);
      std::string redirect = *redirectQuery;
      const auto at = redirect.find("{state}");
      if (at != std::string::npos) {
        // The 7 is the length of "{state}". With the page state S, "state={state}&code=X" becomes
        // "state=S&code=X"; a query without the placeholder goes out as written.
        redirect.replace(at, 7, *singleQueryParameter(query, "state"));
      }
      const int port = std::stoi(*singleQueryParameter(query, "port"));
      const std::string request =
          LoopbackClient::Get("/google-sign-in?" + redirect, "127.0.0.1:" + std::to_string(port));
      // Exchange blocks until the server closes, and that server runs on the main loop this
      // coroutine occupies. A direct call would stall both until the read timeout, hence the extra
      // thread. Port and request are captured by value because the frame may be gone before the
      // thread ends.
      visits.push_back(
          std::async(std::launch::async, [port, request] { return LoopbackClient::Exchange(port, request); }));
    }
    co_return true;
  }

  int PortOf(size_t i) const { return std::stoi(*singleQueryParameter(QueryOf(opened.at(i)), "port")); }
  // Waits for the exchange to finish. A future can be read once, so call this once for each visit.
  LoopbackClient::Reply Visit(size_t i) { return LoopbackClient::Parse(visits.at(i).get()); }
};

class AppSignInTest : public ::testing::Test {
 protected:
  std::unique_ptr<AppSignIn> Make(LoopbackLimits limits = {}) {
    return std::make_unique<AppSignIn>(
        browser,
        [this]() -> engine::Task<void> {
          ++raised;
          co_return;
        },
        limits);
  }
  using Outcome = std::optional<std::optional<SignInResult>>;
  // The outcome has three states: empty while signIn runs, set but holding nullopt when it ended
  // without a code, and holding a result on success. The task keeps references to signIn and out,
  // both locals of the test, so a test has to wait for the outcome before it returns.
  void Run(AppSignIn& signIn, Outcome& out) {
    // The coroutine gets its objects as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone at the end of this statement.
    scope.Spawn([](AppSignIn& s, Outcome& o) -> engine::Task<void> {
      LoopbackPage page = LoopbackPage::forLanguage("en");
      o = co_await s.signIn(std::move(page));
    }(signIn, out));
  }
  // Tells whether nothing listens on the port any more. A connection that does succeed is closed
  // again at once.
  static bool Refused(int port) {
    const int fd = LoopbackClient::Connect(port);
    if (fd >= 0) {
      close(fd);
    }
    return fd < 0;
  }

  FakeBrowser browser;
  int raised = 0;
  // Declared last so that it is destroyed first, while the browser and the counter its tasks can
  // reach still exist.
  engine::TaskScope scope;
};

TEST_F(AppSignInTest, TheRedirectGivesTheCodeAndTheVerifierOfTheChallenge) {
  const std::string code = Pkce::randomToken();
  browser.redirectQuery = "state={state}&code=" + code;
  auto signIn = Make();
  Outcome outcome;
  Run(*signIn, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ((*outcome)->code, code);
  const std::string query = QueryOf(browser.opened.at(0));
  // Challenge, port and state are new in every run, so the expected URL is rebuilt from the values
  // found in the opened one. What this pins is the rest of the address and the place of each
  // value.
  EXPECT_EQ(browser.opened.at(0), WebConfig::signInPage(*singleQueryParameter(query, "code_challenge"),
                                                        browser.PortOf(0), *singleQueryParameter(query, "state")));
  // Hashing the returned verifier again must give the challenge the page was opened with;
  // otherwise the code could not be exchanged.
  EXPECT_EQ(Pkce::challengeFor((*outcome)->codeVerifier), *singleQueryParameter(query, "code_challenge"));
  EXPECT_EQ(*singleQueryParameter(query, "code_challenge_method"), "S256");
  EXPECT_TRUE(Pkce::isToken(*singleQueryParameter(query, "state")));
  // The state travels in the URL, so it must not be the verifier, which has to stay in the app.
  EXPECT_NE(*singleQueryParameter(query, "state"), (*outcome)->codeVerifier);
  EXPECT_EQ(browser.Visit(0).status, 200);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(signIn->waiting());
  EXPECT_TRUE(Refused(browser.PortOf(0)));
}

TEST_F(AppSignInTest, ALauncherThatOpensNothingEndsAtOnceWithNone) {
  for (auto answer : {FakeBrowser::Answer::kRefuses, FakeBrowser::Answer::kThrows}) {
    browser.answer = answer;
    // Needed so that PortOf(0) below reads the port of this round and not that of the round
    // before.
    browser.opened.clear();
    auto signIn = Make();
    Outcome outcome;
    Run(*signIn, outcome);
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_TRUE(Refused(browser.PortOf(0)));
    EXPECT_FALSE(signIn->waiting());
  }
  // Neither a refusal nor an exception runs the window callback, since no browser came to the
  // front.
  EXPECT_EQ(raised, 0);
}

TEST_F(AppSignInTest, MalformedOrMissingCodesGiveNoneAfterThePage) {
  const std::string good = Pkce::randomToken();
  struct Case {
    std::string code;
    // The page and the outcome are decided apart. One non-empty code is enough for the success
    // page, while the form of the code is checked afterwards, so the first five cases show success
    // and still give none. "%2B" decodes to "+", which a token may not contain.
    bool successPage;
  } cases[] = {
      {"code=" + good.substr(0, 42), true},
      {"code=" + good + "A", true},
      {"code=" + good.substr(0, 42) + ".", true},
      {"code=" + good.substr(0, 42) + "~", true},
      {"code=" + good.substr(0, 42) + "%2B", true},
      {"code=" + good + "&code=" + good, false},
      {"code=", false},
      {"other=" + good, false},
  };
  for (const Case& c : cases) {
    browser.redirectQuery = "state={state}&" + c.code;
    browser.visits.clear();
    auto signIn = Make();
    Outcome outcome;
    Run(*signIn, outcome);
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); })) << c.code;
    EXPECT_EQ(*outcome, std::nullopt) << c.code;
    const auto page = browser.Visit(0);
    EXPECT_EQ(page.status, 200) << c.code;
    EXPECT_EQ(page.body, LoopbackPage::forLanguage("en").html(c.successPage)) << c.code;
  }
  // The callback runs once for each case, even though none of them gives a code.
  EXPECT_EQ(raised, static_cast<int>(std::size(cases)));
}

TEST_F(AppSignInTest, ASecondRequestReplacesTheWaitingOne) {
  auto signIn = Make();
  Outcome first;
  Outcome second;
  Run(*signIn, first);
  // The redirect is set only after the first request is waiting, so the first page gets no visit
  // and the code can reach the second request alone.
  ASSERT_TRUE(RunUntil([&] { return signIn->waiting(); }));
  const std::string code = Pkce::randomToken();
  browser.redirectQuery = "state={state}&code=" + code;
  Run(*signIn, second);
  ASSERT_TRUE(RunUntil([&] { return first.has_value() && second.has_value(); }));
  EXPECT_EQ(*first, std::nullopt);
  ASSERT_TRUE(second->has_value());
  EXPECT_EQ((*second)->code, code);
  // The replaced request counts here along with the completed one.
  EXPECT_EQ(raised, 2);
  ASSERT_EQ(browser.opened.size(), 2u);
  EXPECT_NE(*singleQueryParameter(QueryOf(browser.opened[0]), "state"),
            *singleQueryParameter(QueryOf(browser.opened[1]), "state"));
  EXPECT_NE(browser.PortOf(0), browser.PortOf(1));
  EXPECT_TRUE(Refused(browser.PortOf(0)));
}

TEST_F(AppSignInTest, NoRedirectWithinTheLimitGivesNoneAndStillRaisesTheWindow) {
  // With redirectQuery unset the launch succeeds but nobody visits the port, so the time limit
  // alone can end the wait.
  auto signIn = Make({.timeLimit = 150ms});
  Outcome outcome;
  Run(*signIn, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(signIn->waiting());
}

TEST_F(AppSignInTest, GoingAwayWhileWaitingLeavesNothingBehind) {
  auto signIn = Make();
  Outcome outcome;
  Run(*signIn, outcome);
  ASSERT_TRUE(RunUntil([&] { return signIn->waiting(); }));
  const int port = browser.PortOf(0);
  // Destroys the object while its own signIn is suspended. The task must still finish with none,
  // and unlike after a time limit the window stays where it is.
  signIn.reset();
  ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(Refused(port));
}

TEST_F(AppSignInTest, ARequestWhoseAskerWentAwayIsReplacedCleanly) {
  auto signIn = Make();
  {
    // Leaving this block destroys the scope and with it the suspended task, so the request is
    // abandoned without an answer while signIn itself lives on.
    engine::TaskScope asker;
    Outcome lost;
    asker.Spawn([](AppSignIn& s, Outcome& o) -> engine::Task<void> {
      LoopbackPage page = LoopbackPage::forLanguage("en");
      o = co_await s.signIn(std::move(page));
    }(*signIn, lost));
    ASSERT_TRUE(RunUntil([&] { return signIn->waiting(); }));
  }
  const std::string code = Pkce::randomToken();
  browser.redirectQuery = "state={state}&code=" + code;
  Outcome outcome;
  Run(*signIn, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ((*outcome)->code, code);
  // PortOf(0) belongs to the abandoned request, so this shows that its port did not stay open.
  EXPECT_TRUE(Refused(browser.PortOf(0)));
}

// The URL is only parsed and nothing connects, so port 4242 is arbitrary. The pairs may come in
// either order, but state and code must each appear once. "%2E" decodes to ".", which shows that
// the code is checked after decoding.
TEST(AppSignInCodeFrom, ChecksStateAndCodeOnTheUrl) {
  const Pkce pkce = Pkce::generate();
  const std::string state = Pkce::randomToken();
  const std::string code = Pkce::randomToken();
  const std::string base = "http://127.0.0.1:4242/google-sign-in?";
  struct Case {
    std::optional<std::string> url;
    bool gives;
  } cases[] = {
      {base + "state=" + state + "&code=" + code, true},
      {base + "code=" + code + "&state=" + state, true},
      {std::nullopt, false},
      {base + "state=" + Pkce::randomToken() + "&code=" + code, false},
      {base + "state=" + state + "&state=" + state + "&code=" + code, false},
      {base + "state=" + state.substr(1) + "&code=" + code, false},
      {base + "state=" + state, false},
      {base + "state=" + state + "&code=" + code + "&code=" + code, false},
      {base + "state=" + state + "&code=" + code.substr(0, 42) + "%2E", false},
      {std::string("not a url"), false},
  };
  for (const Case& c : cases) {
    const auto result = AppSignIn::codeFrom(c.url, pkce, state);
    EXPECT_EQ(result.has_value(), c.gives) << c.url.value_or("none");
    if (result) {
      // The verifier comes from the pkce passed in, not from the URL.
      EXPECT_EQ(*result, (SignInResult{code, pkce.codeVerifier}));
    }
  }
}

}  // namespace
}  // namespace tilvesen
