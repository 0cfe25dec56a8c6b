#include <gtest/gtest.h>

#include <string>

#include "host/url_rules.h"

namespace tilvesen::host {
namespace {

struct EmptyEntryCase {
  const char* url;
  UrlDisposition main;
  bool frame;
};

class EmptyHostEntryTest : public testing::TestWithParam<EmptyEntryCase> {};

// A host list with an empty entry (an item that was not valid UTF-8 reads as "") used to let in
// every https URL without a host, such as "https:elsewhere.example", which a browser loads from
// elsewhere.example.
TEST_P(EmptyHostEntryTest, MatchesNoUrlWithoutAHost) {
  const HostSet hosts = MakeHostSet({"", "tilvesen.example"});
  EXPECT_EQ(ClassifyMainUrl(GetParam().url, hosts), GetParam().main);
  EXPECT_EQ(IsAllowedFrameUrl(GetParam().url, hosts), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EmptyHostEntryTest,
    testing::Values(EmptyEntryCase{"https:elsewhere.example", UrlDisposition::Block, false},
                    EmptyEntryCase{"https:/elsewhere.example", UrlDisposition::Block, false},
                    EmptyEntryCase{"https://", UrlDisposition::Block, false},
                    EmptyEntryCase{"https:///path", UrlDisposition::Block, false},
                    EmptyEntryCase{"http:elsewhere.example", UrlDisposition::Block, false},
                    EmptyEntryCase{"https://tilvesen.example/", UrlDisposition::Allow, true},
                    EmptyEntryCase{"http://tilvesen.example/", UrlDisposition::UpgradeToHttps, false}));

}  // namespace
}  // namespace tilvesen::host
