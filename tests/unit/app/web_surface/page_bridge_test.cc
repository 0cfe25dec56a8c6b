/*
 * Follows requests from a web page through the bridge, from raw text to the posted reply. The
 * first half tests the pure steps: PageState::fromBridge, PageBridge::decode, the reply builders
 * and the announcer script. The second half sends the same kind of text as webMessage events to a
 * live state object and compares what it posts back. Text that does not decode gets no reply; a
 * decoded request gets its id back with a result or an error.
 */
#include "src/web_surface/page_bridge.h"

#include <gtest/gtest.h>

#include "src/web_surface/page_scripts.h"
#include "unit/app/web_surface/web_view_fixture.h"

namespace tilvesen::testing {
namespace {

using Json = nlohmann::json;

struct StateCase {
  const char* name;
  Json value;
  std::optional<PageState> state;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// case.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class FromBridgeTest : public ::testing::TestWithParam<StateCase> {};

// An empty optional means the value was no object at all. An object with nothing usable in it
// gives a PageState with both parts empty instead.
TEST_P(FromBridgeTest, ReadsTheThemeAndTheLanguagePart) { EXPECT_EQ(PageState::fromBridge(GetParam().value), GetParam().state); }

// The language is the part before the dash in lower case, so "AR-eg" gives "ar", while "english"
// is not shortened to "en". Theme names must match in case. Each part is dropped on its own: an
// unsupported "de" leaves the light theme in place.
INSTANTIATE_TEST_SUITE_P(
    Values, FromBridgeTest,
    ::testing::Values(
        StateCase{"DarkBritishEnglish", {{"theme", "dark"}, {"lang", "en-GB"}}, PageState{ThemePreference::dark, "en"}},
        StateCase{"UnsupportedLanguage", {{"theme", "light"}, {"lang", "de"}}, PageState{ThemePreference::light, {}}},
        StateCase{"UpperCaseLanguage", {{"theme", "system"}, {"lang", "AR-eg"}}, PageState{ThemePreference::system, "ar"}},
        StateCase{"ThemeInAnotherCase", {{"theme", "Dark"}, {"lang", "tr"}}, PageState{std::nullopt, "tr"}},
        StateCase{"ThemeNotAText", {{"theme", true}, {"lang", 5}}, PageState{}},
        StateCase{"EmptyLanguage", {{"lang", ""}}, PageState{}},
        StateCase{"LanguageWithoutItsDash", {{"lang", "english"}}, PageState{}},
        StateCase{"EmptyObject", Json::object(), PageState{}},
        StateCase{"NotAnObject", Json::array({"dark"}), std::nullopt}, StateCase{"Null", Json(), std::nullopt},
        StateCase{"Text", Json("dark"), std::nullopt}));

struct RequestCase {
  const char* name;
  std::string json;
  bool decodes;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(DecodeTest, OnlyObjectsWithAnIntegerIdAndAStringName) {
  EXPECT_EQ(PageBridge::decode(GetParam().json).has_value(), GetParam().decodes);
}

// The id may be negative but not fractional or a text, and args may be absent. A JSON string that
// contains a request is not unwrapped, and text after the closing brace spoils the whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeTest,
    ::testing::Values(RequestCase{"Complete", R"({"id":1,"name":"pageState","args":[{}]})", true},
                      RequestCase{"WithoutArgs", R"({"id":7,"name":"x"})", true},
                      RequestCase{"NegativeId", R"({"id":-3,"name":"x","args":[]})", true},
                      RequestCase{"NotJson", "{id:1", false}, RequestCase{"Empty", "", false},
                      RequestCase{"JsonString", R"("{\"id\":1,\"name\":\"x\"}")", false},
                      RequestCase{"Array", R"([1,"x"])", false},
                      RequestCase{"FractionalId", R"({"id":1.5,"name":"x"})", false},
                      RequestCase{"IdAsText", R"({"id":"1","name":"x"})", false},
                      RequestCase{"NoId", R"({"name":"x"})", false},
                      RequestCase{"NameNotAText", R"({"id":1,"name":3})", false},
                      RequestCase{"TrailingGarbage", R"({"id":1,"name":"x"} x)", false}));

TEST(PageBridgeTest, ArgsThatAreNotAnArrayAreNone) {
  // Wrong args do not spoil the request: it still decodes, with an empty array in their place.
  EXPECT_EQ(PageBridge::decode(R"({"id":1,"name":"x","args":{"a":1}})")->args, Json::array());
}

TEST(PageBridgeTest, RepliesPutTheIdFirst) {
  EXPECT_EQ(PageBridge::resultReply(4, nullptr), R"({"id":4,"result":null})");
  // The keys inside the result come out sorted, whatever order they were given in. The id still
  // leads the reply, even before "error", which would sort ahead of it.
  EXPECT_EQ(PageBridge::resultReply(5, {{"code_verifier", "v"}, {"code", "c"}}),
            R"({"id":5,"result":{"code":"c","code_verifier":"v"}})");
  EXPECT_EQ(PageBridge::errorReply(6), R"({"id":6,"error":"handler_failed"})");
}

TEST(PageScriptsTest, TheAnnouncedTextEntersAsAJsonString) {
  // The quote, the backslash and the line end must arrive escaped, or the text would break out of
  // the script's string literal.
  const std::string script = PageScripts::announcer("a\"b\\c\n</script>");
  EXPECT_NE(script.find(R"(const text = "a\"b\\c\n</script>";)"), std::string::npos) << script;
}

// The same requests through the channel, as the runner forwards them.
class BridgeRequestTest : public WebViewStateTest {
 protected:
  // Returns only what was posted between the send and the end of the drain. A handler that is
  // still waiting gives an empty list, and its later reply has to be looked up in Posted().
  std::vector<std::string> Request(const std::string& json) {
    const size_t before = Posted().size();
    SendEvent("webMessage", Map(json));
    Drain();
    const auto posted = Posted();
    return std::vector<std::string>(posted.begin() + static_cast<long>(before), posted.end());
  }
  static EncodableValue Map(const std::string& json) {
    return EncodableValue(EncodableMap{{EncodableValue("json"), EncodableValue(json)}});
  }
};

TEST_F(BridgeRequestTest, MalformedRequestsGetNoReply) {
  // Kept in a variable because the state must be alive to answer; without it the missing replies
  // would prove nothing.
  auto state = MakeState();
  for (const char* json : {"not json", "null", R"({"id":1.0,"name":"pageState"})", R"({"name":"pageState"})",
                           R"({"id":2,"name":null})", R"([{"id":3,"name":"pageState"}])"}) {
    EXPECT_TRUE(Request(json).empty()) << json;
  }
  SendEvent("webMessage", EncodableValue());
  EXPECT_TRUE(Posted().empty());
}

TEST_F(BridgeRequestTest, PageStateReachesTheRootAndAnswersNull) {
  auto state = MakeState();
  EXPECT_EQ(Request(R"({"id":1,"name":"pageState","args":[{"theme":"dark","lang":"en-GB"}]})"),
            std::vector<std::string>{R"({"id":1,"result":null})"});
  // Empty args are answered with null as well but carry no page state, so the count below stays at
  // one.
  EXPECT_EQ(Request(R"({"id":2,"name":"pageState","args":[]})"), std::vector<std::string>{R"({"id":2,"result":null})"});
  ASSERT_EQ(pageStates.size(), 1u);
  EXPECT_EQ(pageStates[0], (PageState{ThemePreference::dark, "en"}));
}

TEST_F(BridgeRequestTest, AnUnknownHandlerAnswersNull) {
  auto state = MakeState();
  // The id is 2^53 + 1, which a double cannot hold; passing through one would return it as
  // 9007199254740992.
  EXPECT_EQ(Request(R"({"id":9007199254740993,"name":"nothingLikeThis","args":[1,2]})"),
            std::vector<std::string>{R"({"id":9007199254740993,"result":null})"});
}

TEST_F(BridgeRequestTest, AFailingHandlerAnswersHandlerFailed) {
  auto state = MakeState();
  pageStateThrows = true;
  EXPECT_EQ(Request(R"({"id":3,"name":"pageState","args":[{"theme":"light"}]})"),
            std::vector<std::string>{R"({"id":3,"error":"handler_failed"})"});
  // The lambda contains no co_return or co_await, so it throws at the call itself, before there is
  // a task. That must give the same reply as a failing handler, and the exception's text must not
  // appear in it.
  state->setGoogleSignIn([]() -> engine::Task<Json> { throw std::runtime_error("no receiver"); });
  EXPECT_EQ(Request(R"({"id":4,"name":"googleSignIn"})"), std::vector<std::string>{R"({"id":4,"error":"handler_failed"})"});
}

TEST_F(BridgeRequestTest, GoogleSignInAnswersNullUntilItIsWiredAndThenItsResult) {
  auto state = MakeState();
  // Before setGoogleSignIn is called, the request is answered like one for an unknown handler.
  EXPECT_EQ(Request(R"({"id":1,"name":"googleSignIn","args":[]})"), std::vector<std::string>{R"({"id":1,"result":null})"});
  state->setGoogleSignIn([]() -> engine::Task<Json> { co_return Json{{"code", "c"}, {"code_verifier", "v"}}; });
  EXPECT_EQ(Request(R"({"id":2,"name":"googleSignIn","args":[]})"),
            std::vector<std::string>{R"({"id":2,"result":{"code":"c","code_verifier":"v"}})"});
}

TEST_F(BridgeRequestTest, RequestsFinishOutOfOrderAndAGoneSurfaceRepliesNothing) {
  auto state = MakeState();
  bool release = false;
  // Polls the flag, so the test decides when the sign-in finishes and can slip another request in
  // between.
  state->setGoogleSignIn([&release]() -> engine::Task<Json> {
    while (!release) {
      co_await engine::Delay(std::chrono::milliseconds(1));
    }
    co_return Json{{"code", "late"}};
  });
  EXPECT_TRUE(Request(R"({"id":1,"name":"googleSignIn"})").empty());
  EXPECT_EQ(Request(R"({"id":2,"name":"pageState"})"), std::vector<std::string>{R"({"id":2,"result":null})"});
  release = true;
  ASSERT_TRUE(RunUntil([&] { return Posted().size() == 2; }));
  // Request 2 was answered first, so the reply to request 1 comes second; the page has to match
  // replies by id, not by order.
  EXPECT_EQ(Posted()[1], R"({"id":1,"result":{"code":"late"}})");

  release = false;
  EXPECT_TRUE(Request(R"({"id":3,"name":"googleSignIn"})").empty());
  // Request 3 is still waiting when the state goes away. The flag is raised afterwards, so a
  // handler that was still running would now finish and post.
  state.reset();
  release = true;
  // The condition never holds, so this just gives a stray reply 50 ms to show up.
  RunUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(Posted().size(), 2u);
}

TEST_F(BridgeRequestTest, DeepAndHugeValuesAreAnsweredWithoutHarm) {
  auto state = MakeState();
  // As an argument, this closed nest is valid JSON but no object, so it gets a null answer and
  // records no page state. The unclosed one below does not decode and gets no reply.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(Request(R"({"id":1,"name":"pageState","args":[)" + deep + "]}"),
            std::vector<std::string>{R"({"id":1,"result":null})"});
  EXPECT_TRUE(Request(R"({"id":2,"name":"pageState","args":[)" + std::string(200000, '[')).empty());
  // About a million characters of language are dropped while the theme beside them is kept, so
  // this request alone adds a page state.
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(Request(R"({"id":3,"name":"pageState","args":[{"theme":"dark","lang":")" + huge + "\"}]}"),
            std::vector<std::string>{R"({"id":3,"result":null})"});
  ASSERT_EQ(pageStates.size(), 1u);
  EXPECT_EQ(pageStates[0], (PageState{ThemePreference::dark, std::nullopt}));
}

}  // namespace
}  // namespace tilvesen::testing
