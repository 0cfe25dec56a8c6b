// The URL rules' case table, shared by their unit test and by the test that runs it through the
// real browser's request guard.
#pragma once

#include <string>
#include <vector>

#include "host/url_rules.h"

namespace tilvesen::host::cases {

// M is a main host as stored, W the same name with "www." in front (not a
// main host), O any other host.
inline const HostSet kMain = MakeHostSet({"m.example", "second.example"});
// Mixed case is deliberate: MakeHostSet lower-cases its entries, and the frame cases match
// accounts.example against this one. second.example is left out, so it is a main host that may not
// be framed.
inline const HostSet kFrames = MakeHostSet({"m.example", "Accounts.Example"});

// One address and what the main page's navigation to it should lead to when kMain is the list of
// main hosts.
struct ClassifyCase {
  std::string url;
  UrlDisposition verdict;
};

inline const std::vector<ClassifyCase> kMainCases{
    ClassifyCase{"https://M.EXAMPLE/path", UrlDisposition::Allow},
    ClassifyCase{"HTTPS://m.example/path", UrlDisposition::Allow},
    ClassifyCase{"https://second.example", UrlDisposition::Allow},
    ClassifyCase{"https://m.example:443/", UrlDisposition::Allow},
    ClassifyCase{"https://m.example:+443/", UrlDisposition::Allow},
    ClassifyCase{"https://m.example:/", UrlDisposition::Allow},
    ClassifyCase{"https://m.example:8443/", UrlDisposition::OpenExternally},
    ClassifyCase{"https://m.example:x/", UrlDisposition::OpenExternally},
    ClassifyCase{"https://m.example:4294967739/", UrlDisposition::OpenExternally},
    ClassifyCase{"http://m.example:8080/x", UrlDisposition::UpgradeToHttps},
    ClassifyCase{"http://m.example/", UrlDisposition::UpgradeToHttps},
    ClassifyCase{"HtTp://M.example/", UrlDisposition::UpgradeToHttps},
    ClassifyCase{"https://name@m.example/", UrlDisposition::Allow},
    ClassifyCase{"https://m.example@o.example/", UrlDisposition::OpenExternally},
    ClassifyCase{"https://www.m.example/", UrlDisposition::OpenExternally},
    ClassifyCase{"https://m.example./", UrlDisposition::OpenExternally},
    ClassifyCase{"http://o.example/", UrlDisposition::OpenExternally},
    ClassifyCase{"https:m.example", UrlDisposition::Block},
    ClassifyCase{"https:///x", UrlDisposition::Block},
    ClassifyCase{"http://", UrlDisposition::Block},
    ClassifyCase{"mailto:name", UrlDisposition::OpenExternally},
    ClassifyCase{"MAILTO:name@o.example", UrlDisposition::OpenExternally},
    ClassifyCase{"tel:+905551112233", UrlDisposition::OpenExternally},
    ClassifyCase{"sms:+905551112233", UrlDisposition::OpenExternally},
    ClassifyCase{"about:blank", UrlDisposition::Block},
    ClassifyCase{"data:text/html,hi", UrlDisposition::Block},
    ClassifyCase{"javascript:alert(1)", UrlDisposition::Block},
    ClassifyCase{"file:///etc/passwd", UrlDisposition::Block},
    ClassifyCase{"blob:https://m.example/1234", UrlDisposition::Block},
    ClassifyCase{"ftp://m.example/", UrlDisposition::Block},
    ClassifyCase{"m.example/path", UrlDisposition::Block},
    ClassifyCase{"", UrlDisposition::Block},
    ClassifyCase{":https://m.example/", UrlDisposition::Block},
};

// Frames get a plain yes or no: there is no upgrade and no external opening as for main pages.
struct FrameCase {
  std::string url;
  bool allowed;
};

// The two about pages must match exactly, including case, so "about:blank#top" and "ABOUT:BLANK"
// are refused although hosts ignore case. An http address on a listed host is refused too, where a
// main page would be upgraded.
inline const std::vector<FrameCase> kFrameCases{
    FrameCase{"about:blank", true},
    FrameCase{"about:srcdoc", true},
    FrameCase{"about:blank#top", false},
    FrameCase{"ABOUT:BLANK", false},
    FrameCase{"about:srcdoc?x", false},
    FrameCase{"https://accounts.example/login", true},
    FrameCase{"https://ACCOUNTS.example:443/", true},
    FrameCase{"https://m.example/", true},
    FrameCase{"https://m.example:8443/", false},
    FrameCase{"http://m.example/", false},
    FrameCase{"https://second.example/", false},
    FrameCase{"https://www.accounts.example/", false},
    FrameCase{"data:text/html,hi", false},
    FrameCase{"", false},
    FrameCase{":x", false},
};

}  // namespace tilvesen::host::cases
