/*
 * Checks the version helpers and the decision that rests on them. compareVersions is lenient and
 * gives any text an order, isVersionForm is strict about what counts as a version, and
 * UpdateCheck::isRequired weighs the current, minimum and offered versions against each other.
 */
#include "src/update/versions.h"

#include <gtest/gtest.h>

#include "src/update/update_check.h"

namespace tilvesen {
namespace {

struct Comparison {
  const char* a;
  const char* b;
  int expected;
};

TEST(CompareVersions, ComparesGroupByGroupAsNumbers) {
  // Missing, empty and non-numeric groups count as zero, so "1..2" equals "1.0.2". In the last row
  // both second groups are 2^64 or more, and a parser that clamped them to 64 bits would call them
  // equal.
  const Comparison cases[] = {
      {"6.3.0", "6.3", 0},          {"6.3", "6.3.0.0", 0},     {"1.10", "1.9", 1},
      {"1.9", "1.10", -1},          {"6.3.1", "6.3.0", 1},     {"6.2.9", "6.3", -1},
      {"2", "10", -1},              {"007.1", "7.1", 0},       {"1.2.3.4", "1.2.3.5", -1},
      {"1.x", "1.0", 0},            {"1..2", "1.0.2", 0},      {"", "0", 0},
      // Groups longer than any machine integer are still compared by value.
      {"99999999999999999999", "99999999999999999998", 1},
      {"1.18446744073709551617", "1.18446744073709551616", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // The swapped order must give the opposite sign, so each row tests both directions.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(IsVersionForm, OneToFourGroupsOfDigits) {
  // Only ASCII digits count, and nothing may stand before or after them, not even a line end.
  const std::pair<const char*, bool> cases[] = {
      {"6", true},        {"6.3", true},       {"6.3.0.1", true},   {"6.3.0.0.1", false}, {"v6.3", false},
      {"6.3a", false},    {"", false},         {"6..3", false},     {".6", false},        {"6.", false},
      {" 6.3", false},    {"6.3\n", false},    {"-6.3", false},     {"+6", false},        {"٦.٣", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(isVersionForm(text), expected) << '"' << text << '"';
  }
}

TEST(IsRequired, OnlyWhenBelowTheMinimumAndTheOfferReachesIt) {
  struct Case {
    const char* current;
    std::optional<std::string> minimum;
    const char* offered;
    bool expected;
  };
  const Case cases[] = {
      {"6.3.0", std::string("6.3"), "6.3.1", false},    // equal to the minimum: only a suggestion
      {"6.2.0", std::string("6.3.0"), "6.3.0", true},   // below, the offer reaches it
      {"6.2.0", std::string("6.4.0"), "6.3.0", false},  // the offer would not reach the minimum
      {"6.2.0", std::nullopt, "9.0", false},            // no minimum known
      {"6.2.0", std::string("6.3"), "7", true},
  };
  // In the last row 6.2.0 is below 6.3 and the offered 7 reaches it, so the update is required
  // although the three have different numbers of groups.
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateCheck::isRequired(c.current, c.minimum, c.offered), c.expected)
        << c.current << " " << c.minimum.value_or("-") << " " << c.offered;
  }
}

}  // namespace
}  // namespace tilvesen
