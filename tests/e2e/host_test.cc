// The web view host with the real program and the real browser engine: a test app library
// (tests/fixtures/host_app) sends the channel's commands and records every event and reply.
#include "e2e/host_fixture.h"

namespace tilvesen::e2e {
namespace {

using nlohmann::json;

TEST_F(HostTest, MainHostPagesLoadWithTheirHttpStatus) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  std::optional<json> home = WaitForLoad(hosts().Https("/"), mark);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->value("url", std::string()), hosts().Https("/"));
  EXPECT_TRUE(home->value("success", false));
  EXPECT_EQ(home->value("webErrorStatus", -1), 0);
  EXPECT_EQ(home->value("httpStatusCode", -1), 200);

  std::optional<json> request = WaitForRequest("/", 10s);
  ASSERT_TRUE(request);
  const std::string agent = request->at("headers").value("user-agent", "");
  EXPECT_TRUE(agent.size() > kUserAgentSuffix.size() && agent.ends_with(" " + kUserAgentSuffix)) << agent;

  ASSERT_TRUE(WaitForPageScript("/", hosts().main));
  std::this_thread::sleep_for(1s);  // let the page paint
  Screenshot("home");

  const std::size_t before = Mark();
  ASSERT_TRUE(Send("load", {{"url", hosts().Https("/hata/404")}}));
  std::optional<json> missing = WaitForLoad(hosts().Https("/hata/404"), before);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->value("success", false));
  EXPECT_EQ(missing->value("httpStatusCode", -1), 404);
}

TEST_F(HostTest, NetworkFailuresGiveTheirWebErrorStatus) {
  AddHostsEntry(kWrongNameHost);
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create({kUnknownHost, kWrongNameHost}));
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  struct Case {
    std::string url;
    int status;
    bool stopService;
  };
  const std::vector<Case> cases{
      {"https://" + kUnknownHost + "/", kHostNameNotResolved, false},
      {"https://" + kWrongNameHost + "/", kCertificateCommonNameIsIncorrect, false},
      {hosts().Https("/gorunum"), kCannotConnect, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    if (c.stopService) {
      ASSERT_TRUE(StopService());
    }
    const std::size_t before = Mark();
    ASSERT_TRUE(Send("load", {{"url", c.url}}));
    std::optional<json> finished = WaitForLoad(c.url, before);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->value("success", true));
    EXPECT_EQ(finished->value("webErrorStatus", -1), c.status) << Log(before);
  }
}

TEST_F(HostTest, LinksGetTheVerdictOfTheirUrl) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  const std::string links = hosts().Https("/baglantilar");
  ASSERT_TRUE(Open(links));
  ASSERT_TRUE(WaitForPageScript("/baglantilar", hosts().main));

  auto click = [&](const std::string& id) {
    return Script("document.getElementById(" + json(id).dump() + ").click();");
  };

  // Refused without a word: nothing reaches the app, and the page stays.
  std::size_t before = Mark();
  for (const char* id : {"link-file", "link-data", "link-javascript"}) {
    ASSERT_TRUE(click(id));
    // A navigation the page starts is judged when its load begins; a later click would replace it.
    std::this_thread::sleep_for(1500ms);
  }
  // Handed out: one "openExternal" each, and the page stays.
  const std::vector<std::pair<std::string, std::string>> external{
      {"link-other", "https://" + hosts().foreign + "/makale"},
      {"link-mailto", "mailto:destek@" + hosts().main + "?subject=Merhaba"},
      {"link-tel", "tel:+902120000000"},
      {"link-sms", "sms:+905550000000"},
      {"link-blank-other", "https://" + hosts().foreign + "/yeni"},
  };
  for (const auto& [id, url] : external) {
    SCOPED_TRACE(id);
    const std::size_t at = Mark();
    ASSERT_TRUE(click(id));
    EXPECT_TRUE(WaitForEvent(IsEvent("openExternal", WithUrl(url)), 20s, at)) << Log(at);
  }
  std::this_thread::sleep_for(2s);  // room for anything the refused links might still cause
  EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted")).empty()) << Log(before);
  EXPECT_EQ(EventsSince(before, IsEvent("openExternal")).size(), external.size()) << Log(before);
  EXPECT_TRUE(PageIs(links));

  // An http link to a main host: cancelled, then opened as https.
  before = Mark();
  ASSERT_TRUE(click("link-http"));
  std::optional<json> upgraded = WaitForLoad(hosts().Https("/gorunum"), before);
  ASSERT_TRUE(upgraded);
  EXPECT_TRUE(upgraded->value("success", false));
  EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted", WithUrl("http://" + hosts().main + "/gorunum"))).empty());
  const Match cancelled = [](const json& args) {
    return !args.value("success", true) && args.value("webErrorStatus", -1) == kOperationCanceled;
  };
  EXPECT_FALSE(EventsSince(before, IsEvent("loadFinished", cancelled)).empty())
      << Log(before);

  // Same view: the www host is a main host, and so is a link that asks for a new window.
  for (const auto& [id, url] :
       std::vector<std::pair<std::string, std::string>>{{"link-main", "https://" + hosts().www + "/gorunum"},
                                                        {"link-blank-main", hosts().Https("/gorunum?yeni=1")}}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(Open(links));
    ASSERT_TRUE(WaitForPageScript("/baglantilar", hosts().main));
    before = Mark();
    ASSERT_TRUE(click(id));
    std::optional<json> opened = WaitForLoad(url, before);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->value("success", false));
    EXPECT_EQ(opened->value("url", std::string()), url);
    EXPECT_TRUE(EventsSince(before, IsEvent("openExternal")).empty()) << Log(before);
  }
}

TEST_F(HostTest, FramesLoadOnlyFromFrameHostsAndCannotPostToTheApp) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  ASSERT_TRUE(Open(hosts().Https("/cerceveler")));

  EXPECT_TRUE(WaitForPageScript("/cerceve", hosts().accounts));
  EXPECT_TRUE(WaitForPageScript("/cerceve", hosts().auth));
  // A frame on another host never runs (refusal_test.cc shows it is never requested either).
  std::this_thread::sleep_for(2s);
  for (const json& entry : service().Reports()) {
    EXPECT_NE(entry.value("host", std::string()), hosts().foreign) << entry.dump();
  }
  for (const json& request : RequestsFor("/static/site.js")) {
    EXPECT_NE(request.value("host", std::string()), hosts().foreign) << request.dump();
  }

  // A frame of the page's own document loads.
  ASSERT_TRUE(
      Script("var f = document.createElement('iframe');"
             "f.srcdoc = '<script>parent.tilvesenReport({kind: \"srcdoc\"});<\\/script>';"
             "document.body.appendChild(f);"));
  EXPECT_TRUE(WaitForReport([](const json& report) { return report.value("kind", std::string()) == "srcdoc"; }, 20s));

  // A frame on a frame host tries every way to post to the app.
  const std::size_t before = Mark();
  ASSERT_TRUE(
      Script("var f = document.createElement('iframe');"
             "f.src = " +
             json("https://" + hosts().accounts + "/cerceve/mesaj").dump() +
             ";"
             "document.body.appendChild(f);"));
  std::optional<json> tried =
      WaitForReport([](const json& report) { return report.value("kind", std::string()) == "frame-post"; }, 30s);
  ASSERT_TRUE(tried);
  // Its own document's bridge event is the one attempt that always goes out.
  EXPECT_EQ(tried->at("attempts").value("ownEvent", std::string()), "sent") << tried->dump();
  ASSERT_TRUE(PostMarker("after-the-frame"));
  std::this_thread::sleep_for(1s);
  const std::vector<json> messages = EventsSince(before, IsEvent("webMessage"));
  EXPECT_EQ(messages.size(), 1u) << "the frame's attempts: " << tried->dump() << "\n" << Log(before);
}

TEST_F(HostTest, CameraIsAllowedAndGeolocationDenied) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  ASSERT_TRUE(Open(hosts().Https("/kamera")));
  std::optional<json> camera =
      WaitForReport([](const json& report) { return report.value("feature", std::string()) == "camera"; }, 30s);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->value("outcome", std::string()), "granted");

  ASSERT_TRUE(Open(hosts().Https("/konum")));
  std::optional<json> location =
      WaitForReport([](const json& report) { return report.value("feature", std::string()) == "geolocation"; }, 30s);
  ASSERT_TRUE(location);
  // 1 is PERMISSION_DENIED; a position that is merely unavailable would be 2.
  EXPECT_EQ(location->value("outcome", std::string()), "error:1");
}

TEST_F(HostTest, PageMessagesReachTheAppUpToTheLimitAndRepliesReachThePage) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  ASSERT_TRUE(WaitForPageScript("/", hosts().main));

  std::size_t before = Mark();
  ASSERT_TRUE(Script("window.chrome.webview.postMessage({selam: 'dünya', sayı: 1});"));
  std::optional<json> message = WaitForEvent(IsEvent("webMessage"), 30s, before);
  ASSERT_TRUE(message) << Log(before);
  EXPECT_EQ(json::parse(message->at("args").value("json", std::string()), nullptr, false),
            (json{{"selam", "dünya"}, {"sayı", 1}}));

  // Lengths of the JSON text (the string and its two quotes), in UTF-16 code units: "ş" is one
  // unit (two UTF-8 bytes), "😀" is two (one code point).
  struct Case {
    std::string name;
    std::string expression;
    std::size_t units;
  };
  const std::vector<Case> cases{
      {"ascii-at-limit", "'a'.repeat(1048574)", kMessageLimit},
      {"two-byte-at-limit", "'\\u015f'.repeat(1048574)", kMessageLimit},
      {"ascii-over-limit", "'a'.repeat(1048575)", kMessageLimit + 1},
      {"surrogates-over-limit", "'\\ud83d\\ude00'.repeat(524287) + 'a'", kMessageLimit + 1},
  };
  before = Mark();
  for (const Case& c : cases) {
    ASSERT_TRUE(Script("window.chrome.webview.postMessage(" + c.expression + ");"));
  }
  ASSERT_TRUE(PostMarker("after-the-long-messages"));
  std::vector<std::size_t> arrived;
  for (const json& line : EventsSince(before, IsEvent("webMessage"))) {
    arrived.push_back(Utf16Units(line.at("args").value("json", std::string())));
  }
  const std::size_t markerUnits = json("after-the-long-messages").dump().size();
  EXPECT_EQ(arrived, (std::vector<std::size_t>{kMessageLimit, kMessageLimit, markerUnits}));

  ASSERT_TRUE(
      Script("window.chrome.webview.addEventListener('message', function (e) {"
             "  window.tilvesenReport({kind: 'message', data: e.data}); });"));
  std::this_thread::sleep_for(500ms);  // the listener is in place before the reply is posted
  ASSERT_TRUE(Send("postMessage", {{"json", R"({"id":7,"result":{"ok":true,"metin":"çğü"}})"}}));
  std::optional<json> delivered =
      WaitForReport([](const json& report) { return report.value("kind", std::string()) == "message"; }, 30s);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->at("data"), (json{{"id", 7}, {"result", {{"ok", true}, {"metin", "çğü"}}}}));
}

TEST_F(HostTest, AKilledWebProcessIsReportedAndTheNextLoadWorks) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  const std::size_t before = Mark();
  ASSERT_TRUE(KillWebProcess());
  std::optional<json> failed = WaitForEvent(IsEvent("processFailed"), 30s, before);
  ASSERT_TRUE(failed) << Log(before);
  EXPECT_EQ(failed->at("args").value("kind", -1), 1);

  ASSERT_TRUE(Open(hosts().Https("/gorunum")));
  EXPECT_TRUE(WaitForPageScript("/gorunum", hosts().main));
  EXPECT_EQ(EventsSince(before, IsEvent("processFailed")).size(), 1u) << Log(before);
}

}  // namespace
}  // namespace tilvesen::e2e
