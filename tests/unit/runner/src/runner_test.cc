/*
 * Checks two conversions of outside input: program arguments to UTF-8 strings, and a desktop's
 * colour scheme to a dark or light title bar. Input that cannot be converted becomes an empty
 * string in the first and no value in the second.
 */
#include <gtest/gtest.h>

#include "src/arguments.h"
#include "src/title_bar.h"

namespace tilvesen::runner {
namespace {

TEST(ConvertArguments, DropsTheProgramAndBlanksInvalidItemsInPlace) {
  std::string invalid = "bad\xff\xfe";
  std::string truncated = "\xc3";  // the first byte of a two-byte sequence
  std::vector<char*> argv = {const_cast<char*>("/usr/bin/tilvesen"), const_cast<char*>("--x"), invalid.data(),
                             const_cast<char*>("Çalış"), truncated.data(), const_cast<char*>("")};
  // Six entries give five results: the program's name goes, and an invalid item leaves an empty
  // string behind so that the arguments after it keep their positions.
  EXPECT_EQ(ConvertArguments(static_cast<int>(argv.size()), argv.data()),
            (std::vector<std::string>{"--x", "", "Çalış", "", ""}));
  EXPECT_TRUE(ConvertArguments(1, argv.data()).empty());
  EXPECT_TRUE(ConvertArguments(0, nullptr).empty());
}

TEST(TitleBar, FollowsTheDesktopColourScheme) {
  struct Case {
    std::optional<uint32_t> scheme;
    std::optional<bool> dark;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt}, {0u, false}, {1u, true}, {2u, false}, {3u, std::nullopt},
  };
  for (const auto& c : cases) {
    // 99 appears only in the failure message, for a scheme that is absent.
    EXPECT_EQ(TitleBarDarkFromColorScheme(c.scheme), c.dark) << (c.scheme ? *c.scheme : 99);
  }
  EXPECT_EQ(TitleBarDarkFromGnomeColorScheme("prefer-dark"), true);
  EXPECT_EQ(TitleBarDarkFromGnomeColorScheme("prefer-light"), false);
  EXPECT_EQ(TitleBarDarkFromGnomeColorScheme("default"), false);
  EXPECT_EQ(TitleBarDarkFromGnomeColorScheme("Prefer-Dark"), std::nullopt);
}

}  // namespace
}  // namespace tilvesen::runner
