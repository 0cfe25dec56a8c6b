// Refused addresses receive nothing: every way a page has to reach another host, or a main host
// in a form the rules refuse, ends before its request. The stand-in's request log is the witness.
#include "e2e/host_fixture.h"

namespace tilvesen::e2e {
namespace {

using nlohmann::json;

class RefusalTest : public HostTest {
 protected:
  // Requests the stand-in received for `host` (over any scheme).
  std::vector<json> RequestsTo(const std::string& host) {
    std::vector<json> found;
    for (json& request : service().Requests()) {
      if (request.value("host", std::string()) == host) {
        found.push_back(std::move(request));
      }
    }
    return found;
  }

  bool OpenLinks() {
    if (!Open(hosts().Https("/baglantilar"))) {
      return false;
    }
    return WaitForPageScript("/baglantilar", hosts().main);
  }
};

TEST_F(RefusalTest, TopLevelWaysToAnotherHostAreHandedOutWithoutARequest) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  const std::string other = "https://" + hosts().foreign;
  const std::string port = "https://" + hosts().main + ":8443/baska-port";
  struct Case {
    std::string name;
    std::string script;
    std::string url;  // what reaches the default browser
  };
  const std::vector<Case> cases{
      {"link", "document.getElementById('link-other').click();", other + "/makale"},
      {"location", "location.href = " + json(other + "/konum").dump() + ";", other + "/konum"},
      {"plain http", "location.href = " + json("http://" + hosts().foreign + "/duz").dump() + ";",
       "http://" + hosts().foreign + "/duz"},
      {"form post",
       "var f = document.createElement('form'); f.method = 'post'; f.action = " + json(other + "/form").dump() +
           "; document.body.appendChild(f); f.submit();",
       other + "/form"},
      {"meta refresh",
       "var m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = " +
           json("0;url=" + other + "/yenile").dump() + "; document.head.appendChild(m);",
       other + "/yenile"},
      {"redirect", "location.href = " + json(hosts().Https("/yonlendir?hedef=") + other + "/hedef").dump() + ";",
       other + "/hedef"},
      {"new window", "document.getElementById('link-blank-other').click();", other + "/yeni"},
      {"main host on another port",
       "var a = document.createElement('a'); a.href = " + json(port).dump() +
           "; document.body.appendChild(a); a.click();",
       port},
  };
  const std::size_t start = Mark();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenLinks());
    const std::size_t before = Mark();
    ASSERT_TRUE(Script(c.script));
    EXPECT_TRUE(WaitForEvent(IsEvent("openExternal", WithUrl(c.url)), 20s, before)) << Log(before);
    EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted", WithUrl(c.url))).empty()) << Log(before);
  }
  // Each reached the default browser once: a late second hand-out would show here, after a marker
  // posted behind them all, and then some.
  ASSERT_TRUE(PostMarker("after-the-links"));
  std::this_thread::sleep_for(1s);
  for (const Case& c : cases) {
    EXPECT_EQ(EventsSince(start, IsEvent("openExternal", WithUrl(c.url))).size(), 1u) << c.name;
  }
  EXPECT_EQ(EventsSince(start, IsEvent("openExternal")).size(), cases.size()) << Log(start);
  EXPECT_TRUE(RequestsTo(hosts().foreign).empty()) << RequestsTo(hosts().foreign).front().dump();
  EXPECT_TRUE(RequestsFor("/baska-port").empty());
  EXPECT_EQ(RequestsFor("/yonlendir").size(), 1u);

  // An http link to a main host: loaded as https, with a single request and none over http.
  ASSERT_TRUE(OpenLinks());
  const std::size_t before = Mark();
  const std::size_t earlier = RequestsFor("/gorunum").size();
  ASSERT_TRUE(Script("document.getElementById('link-http').click();"));
  std::optional<json> upgraded = WaitForLoad(hosts().Https("/gorunum"), before);
  ASSERT_TRUE(upgraded);
  EXPECT_TRUE(upgraded->value("success", false)) << Log(before);
  const std::vector<json> requests = RequestsFor("/gorunum");
  ASSERT_EQ(requests.size(), earlier + 1);
  EXPECT_EQ(requests.back().value("scheme", std::string()), "https");
}

// A page's new windows open nowhere but here or outside: a main-host page in the same view, another
// host and mail in the default browser, a local file not at all; each once. The page's script runs
// as a user's action, as a click does.
TEST_F(RefusalTest, NewWindowsOpenHereOrOutsideOnce) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));

  struct Source {
    std::string name;
    std::string (*script)(const std::string& target);
    std::string mailSuffix;  // what the engine adds to a mail address: a posted form's body
  };
  const std::vector<Source> sources{
      {"window.open from a click handler",
       [](const std::string& t) {
         return "var b = document.createElement('button'); b.onclick = function () { window.open(" + json(t).dump() +
                "); }; document.body.appendChild(b); b.click();";
       },
       ""},
      {"window.open from a timer the click set",
       [](const std::string& t) {
         return "var b = document.createElement('button'); b.onclick = function () { setTimeout(function () {"
                " window.open(" + json(t).dump() + "); }, 100); }; document.body.appendChild(b); b.click();";
       },
       ""},
      {"a link with target=_blank",
       [](const std::string& t) {
         return "var a = document.createElement('a'); a.target = '_blank'; a.href = " + json(t).dump() +
                "; document.body.appendChild(a); a.click();";
       },
       ""},
      {"a form with target=_blank",
       [](const std::string& t) {
         return "var f = document.createElement('form'); f.target = '_blank'; f.method = 'post'; f.action = " +
                json(t).dump() + "; document.body.appendChild(f); f.submit();";
       },
       "?body="},
  };
  const std::string file = "file:///etc/hostname";
  std::vector<std::string> handedOut;
  std::size_t opened = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    const std::string n = std::to_string(i);
    const std::string here = hosts().Https("/gorunum?pencere=" + n);
    const std::string other = "https://" + hosts().foreign + "/pencere-" + n;
    const std::string mail = "mailto:pencere-" + n + "@" + hosts().main;
    for (const std::string& target : {here, other, mail, file}) {
      SCOPED_TRACE(source.name + " to " + target);
      ASSERT_TRUE(OpenLinks());
      const std::size_t before = Mark();
      ASSERT_TRUE(Script(source.script(target)));
      if (target == here) {
        std::optional<json> finished = WaitForLoad(here, before);
        ASSERT_TRUE(finished);
        EXPECT_TRUE(finished->value("success", false)) << Log(before);
        ++opened;
        continue;
      }
      if (target != file) {
        const std::string url = target == mail ? mail + source.mailSuffix : target;
        EXPECT_TRUE(WaitForEvent(IsEvent("openExternal", WithUrl(url)), 20s, before)) << Log(before);
        handedOut.push_back(url);
      }
      // The timer has run by then.
      ASSERT_TRUE(Script("setTimeout(function () { window.chrome.webview.postMessage('later'); }, 300);"));
      ASSERT_TRUE(WaitForEvent(IsEvent("webMessage"), 20s, before));
      EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted")).empty()) << Log(before);
      EXPECT_TRUE(PageIs(hosts().Https("/baglantilar")));
    }
  }
  // Each once: a late second hand-out or load would show here, after a marker behind them all.
  ASSERT_TRUE(PostMarker("after-the-windows"));
  std::this_thread::sleep_for(1s);
  for (const std::string& url : handedOut) {
    EXPECT_EQ(EventsSince(mark, IsEvent("openExternal", WithUrl(url))).size(), 1u) << url;
  }
  EXPECT_EQ(EventsSince(mark, IsEvent("openExternal")).size(), handedOut.size()) << Log(mark);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string here = hosts().Https("/gorunum?pencere=" + std::to_string(i));
    EXPECT_EQ(EventsSince(mark, IsEvent("loadStarted", WithUrl(here))).size(), 1u) << here;
  }
  EXPECT_EQ(opened, sources.size());
  EXPECT_TRUE(RequestsTo(hosts().foreign).empty()) << RequestsTo(hosts().foreign).front().dump();
}

// Documents that need no request (the request guard never sees them): asked for by the page, none
// replaces it, none is reported as started and none as loaded.
TEST_F(RefusalTest, DocumentsWithoutARequestNeverReplaceThePage) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"about:blank", "location = 'about:blank';"},
      {"about:blank from a link",
       "var a = document.createElement('a'); a.href = 'about:blank#top'; document.body.appendChild(a); a.click();"},
      {"data:", "location = 'data:text/html,<p>veri</p>';"},
      {"blob:", "location = URL.createObjectURL(new Blob(['<p>blob</p>'], {type: 'text/html'}));"},
      {"view-source:", "location = 'view-source:' + location.href;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenLinks());
    const std::size_t before = Mark();
    ASSERT_TRUE(Script(c.script));
    ASSERT_TRUE(Script("setTimeout(function () { window.chrome.webview.postMessage('later'); }, 300);"));
    EXPECT_TRUE(WaitForEvent(IsEvent("webMessage"), 20s, before)) << Log(before);
    EXPECT_TRUE(PageIs(hosts().Https("/baglantilar")));
    EXPECT_TRUE(EventsSince(before, IsEvent("loadStarted")).empty()) << Log(before);
    EXPECT_TRUE(EventsSince(before, IsEvent("loadFinished", [](const json& args) {
                  return args.value("success", false);
                })).empty())
        << Log(before);
    EXPECT_TRUE(EventsSince(before, IsEvent("openExternal")).empty()) << Log(before);
  }
  Screenshot("page-kept");
}

TEST_F(RefusalTest, FramesFromElsewhereMakeNoRequestAndAllowedFramesLoad) {
  ASSERT_TRUE(StartRunner());
  const std::size_t mark = Mark();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(WaitForLoad(hosts().Https("/"), mark));
  ASSERT_TRUE(Open(hosts().Https("/cerceveler")));

  // The page's frames on the two sign-in hosts load; its frame elsewhere is never requested.
  EXPECT_TRUE(WaitForPageScript("/cerceve", hosts().accounts));
  EXPECT_TRUE(WaitForPageScript("/cerceve", hosts().auth));

  // A main-host frame over http, a data: frame that would report, and a srcdoc frame that does.
  const std::string http_frame = "http://" + hosts().main + "/cerceve-http";
  ASSERT_TRUE(
      Script("window.addEventListener('message', function (e) {"
             "  window.tilvesenReport({kind: 'frame-message', data: String(e.data)}); });"
             "var h = document.createElement('iframe'); h.src = " +
             json(http_frame).dump() +
             ";"
             "document.body.appendChild(h);"
             "var d = document.createElement('iframe');"
             "d.src = 'data:text/html,<script>parent.postMessage(\"data-ran\", \"*\");<\\/script>';"
             "document.body.appendChild(d);"
             "var s = document.createElement('iframe');"
             "s.srcdoc = '<script>parent.postMessage(\"srcdoc-ran\", \"*\");<\\/script>';"
             "document.body.appendChild(s);"));
  EXPECT_TRUE(
      WaitForReport([](const json& report) { return report.value("data", std::string()) == "srcdoc-ran"; }, 20s));
  ASSERT_TRUE(PostMarker("after-the-frames"));
  std::this_thread::sleep_for(2s);

  EXPECT_TRUE(RequestsTo(hosts().foreign).empty()) << RequestsTo(hosts().foreign).front().dump();
  EXPECT_TRUE(RequestsFor("/cerceve-http").empty());
  for (const json& entry : service().Reports()) {
    EXPECT_NE(entry.value("host", std::string()), hosts().foreign) << entry.dump();
    EXPECT_NE(entry.at("report").value("data", std::string()), "data-ran") << entry.dump();
  }
}

}  // namespace
}  // namespace tilvesen::e2e
