/*
 * Checks the two readers of update manifests with tables of JSON texts and addresses.
 * MinimumVersion takes the version field that belongs to an edition, and WindowsRelease takes a
 * version together with a download address that passes isAcceptableDownload. Malformed input must
 * give an empty optional and never an exception, which would fail the test. The host comes from
 * the build, so the addresses are put together at run time.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/update/minimum_version.h"
#include "src/update/windows_release.h"

namespace tilvesen {
namespace {

// Set by the build; the expectations below hold for this host and its www form.
const std::string kHost = TILVESEN_MAIN_HOST;

TEST(MinimumVersion, ReadsTheEditionsFieldOfTheVersionForm) {
  struct Case {
    std::string json;
    std::optional<std::string> windows;
    std::optional<std::string> linux;
  };
  const Case cases[] = {
      {R"({"windows":"6.3","linux":"6.2.1"})", "6.3", "6.2.1"},
      {R"({"windows":"6.3.0.0.1","linux":"v6.2"})", std::nullopt, std::nullopt},  // five groups; a letter in front
      {R"({"windows":6.3,"linux":["6.2"]})", std::nullopt, std::nullopt},          // not texts
      {R"({"linux":null,"other":"1"})", std::nullopt, std::nullopt},
      {R"(["6.3"])", std::nullopt, std::nullopt},
      {R"("6.3")", std::nullopt, std::nullopt},
      {"{\"windows\":\"6.3\"", std::nullopt, std::nullopt},  // cut short
      {"", std::nullopt, std::nullopt},
      {"<html>windows</html>", std::nullopt, std::nullopt},
      {"{\"linux\":\"6.3\xff\"}", std::nullopt, std::nullopt},  // not UTF-8
  };
  // Each text is read once per edition, so the first row shows that the editions do not pick up
  // each other's field.
  for (const auto& c : cases) {
    EXPECT_EQ(MinimumVersion::fromJson(c.json, kWindowsEdition), c.windows) << c.json;
    EXPECT_EQ(MinimumVersion::fromJson(c.json, kLinuxEdition), c.linux) << c.json;
  }
}

TEST(MinimumVersion, DeepNestingAndHugeInputGiveNone) {
  // 60,000 nested arrays in valid JSON. The reader has to get through them without running out of
  // stack, and finds no object at the top.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  EXPECT_EQ(MinimumVersion::fromJson(deep), std::nullopt);
  // Size alone is no reason to refuse: 4 << 20 is 4,194,304 characters of padding, and the field
  // behind them must still be read.
  const std::string huge = R"({"pad":")" + std::string(4 << 20, 'x') + R"(","linux":"1.2"})";
  EXPECT_EQ(MinimumVersion::fromJson(huge, kLinuxEdition), "1.2");
}

// An accepted address is https on the host or its www form, with no port or 443, no user, no query
// or fragment, and a path of /indir/ plus one file name with the given extension. Scheme and host
// ignore case, path and extension do not. Even a bare "?" with nothing behind it is refused.
TEST(WindowsRelease, AcceptsOnlyTheServicesDownloads) {
  const std::string base = "https://" + kHost;
  struct Case {
    std::string url;
    bool expected;
  };
  const Case cases[] = {
      {base + "/indir/Tilvesen-6.3.1.exe", true},
      {"https://www." + kHost + "/indir/a.exe", true},
      {"HTTPS://" + kHost + ":443/indir/a.exe", true},
      {"https://WWW." + kHost + "/indir/a.exe", true},
      {"https://elsewhere.example/indir/a.exe", false},
      {"https://cdn." + kHost + "/indir/a.exe", false},
      {"https://" + kHost + ".elsewhere.example/indir/a.exe", false},
      {"http://" + kHost + "/indir/a.exe", false},
      {"ftp://" + kHost + "/indir/a.exe", false},
      {"file:///indir/a.exe", false},
      {base + ":8443/indir/a.exe", false},
      {"https://user@" + kHost + "/indir/a.exe", false},
      {"https://elsewhere.example\\@" + kHost + "/indir/a.exe", false},
      {base + "/indir/a.exe?x=1", false},
      {base + "/indir/a.exe?", false},
      {base + "/indir/a.exe#top", false},
      {base + "/indir/sub/a.exe", false},  // three segments
      {base + "/a.exe", false},
      {base + "/dosyalar/a.exe", false},
      {base + "/INDIR/a.exe", false},
      {base + "/indir/a.EXE", false},  // the extension in capitals
      {base + "/indir/a.exe.zip", false},
      {base + "/indir/a exe.exe", false},
      {base + "/indir/", false},
      // What the URL parser would rewrite: escapes in the host, dot segments in the path.
      {"https://www%2E" + kHost + "/indir/a.exe", false},
      {base + ":443/indir/x/../a.exe", false},
      {base + "/indir/./a.exe", false},
      {base + "/dosyalar/../indir/a.exe", false},
      {"", false},
      {"/indir/a.exe", false},
  };
  // The text is judged as written, not as it would resolve: ":443/indir/x/../a.exe" comes down to
  // "/indir/a.exe", which is accepted when written that way, and is still refused here.
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsRelease::isAcceptableDownload(c.url, ".exe"), c.expected) << c.url;
  }
}

TEST(WindowsRelease, TakesTheInstallerElseTheArchive) {
  const std::string base = "https://" + kHost + "/indir/";
  struct Case {
    std::string json;
    // A reference, so the table can hold only editions that outlive it, as the two named constants
    // do.
    const UpdateEdition& edition;
    std::optional<std::string> version;
    std::optional<std::string> download;
  };
  auto manifest = [](const std::string& fields) { return "{" + fields + "}"; };
  const std::string v = R"("version":"6.3.1")";
  const Case cases[] = {
      {manifest(v + R"(,"installer":")" + base + R"(a.exe","url":")" + base + R"(a.zip")"), kWindowsEdition, "6.3.1",
       base + "a.exe"},
      {manifest(v + R"(,"url":")" + base + R"(a.zip")"), kWindowsEdition, "6.3.1", base + "a.zip"},
      // The installer is not acceptable; the archive stands in.
      {manifest(v + R"(,"installer":")" + base + R"(a.exe?x","url":")" + base + R"(a.zip")"), kWindowsEdition,
       "6.3.1", base + "a.zip"},
      {manifest(v + R"(,"installer":")" + base + R"(x/a.exe","url":")" + base + R"(a.zip")"), kWindowsEdition,
       "6.3.1", base + "a.zip"},
      {manifest(v + R"(,"installer":")" + base + R"(a.EXE","url":")" + base + R"(a.zip")"), kWindowsEdition,
       "6.3.1", base + "a.zip"},
      // Another host and no archive: nothing to offer.
      {manifest(v + R"(,"installer":"https://elsewhere.example/indir/a.exe")"), kWindowsEdition, std::nullopt,
       std::nullopt},
      // Each edition takes only its own kinds.
      {manifest(v + R"(,"installer":")" + base + R"(a.exe")"), kLinuxEdition, std::nullopt, std::nullopt},
      {manifest(v + R"(,"installer":")" + base + R"(a.deb","url":")" + base + R"(a.tar.gz")"), kLinuxEdition,
       "6.3.1", base + "a.deb"},
      {manifest(v + R"(,"installer":")" + base + R"(a.DEB","url":")" + base + R"(a.tar.gz")"), kLinuxEdition,
       "6.3.1", base + "a.tar.gz"},
      {manifest(v + R"(,"url":")" + base + R"(a.tgz")"), kLinuxEdition, std::nullopt, std::nullopt},
      {manifest(v + R"(,"installer":")" + base + R"(a.deb")"), kWindowsEdition, std::nullopt, std::nullopt},
      // The version must have the version form and be a text.
      {manifest(R"("version":"6.3.0.0.1","installer":")" + base + R"(a.exe")"), kWindowsEdition, std::nullopt,
       std::nullopt},
      {manifest(R"("version":"v6.3","installer":")" + base + R"(a.exe")"), kWindowsEdition, std::nullopt,
       std::nullopt},
      {manifest(R"("version":631,"installer":")" + base + R"(a.exe")"), kWindowsEdition, std::nullopt,
       std::nullopt},
      {manifest(R"("installer":")" + base + R"(a.exe")"), kWindowsEdition, std::nullopt, std::nullopt},
      {manifest(v + R"(,"installer":42,"url":{"href":")" + base + R"(a.zip"})"), kWindowsEdition, std::nullopt,
       std::nullopt},
      {"[" + manifest(v + R"(,"installer":")" + base + R"(a.exe")") + "]", kWindowsEdition, std::nullopt,
       std::nullopt},
      {"not json", kWindowsEdition, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A release is whole or absent: a good address with a bad version, or the reverse, must give
    // none. That is why each failing row expects both values to be empty.
    const std::optional<WindowsRelease> release = WindowsRelease::fromJson(c.json, c.edition);
    // Lifts the field into an optional, so a missing release compares equal to an expected nullopt
    // without being dereferenced.
    EXPECT_EQ(release ? std::optional(release->version) : std::nullopt, c.version) << c.json;
    EXPECT_EQ(release ? std::optional(release->downloadUrl) : std::nullopt, c.download) << c.json;
  }
}

}  // namespace
}  // namespace tilvesen
