// The version comparison on up to three texts (the input split at line breaks): the result is -1, 0
// or 1, a text equals itself, swapping two turns the result round, the order is transitive, a
// trailing ".0" group or a leading zero in a group changes nothing, and texts of the version form
// that compare equal have the same groups once zeros are dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "src/update/versions.h"

namespace {

using tilvesen::compareVersions;

// The groups' values as digits without leading zeros, trailing zero groups left out.
std::vector<std::string> Canonical(std::string_view text) {
  std::vector<std::string> groups;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    std::string group(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    group.erase(0, std::min(group.find_first_not_of('0'), group.size()));
    groups.push_back(group);
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  while (!groups.empty() && groups.back().empty()) {
    groups.pop_back();
  }
  return groups;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> texts;
  for (int i = 0; i < 2; ++i) {
    const std::size_t split = input.find('\n');
    texts.push_back(input.substr(0, split));
    input = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  }
  texts.push_back(input);
  const std::string_view a = texts[0], b = texts[1], c = texts[2];

  const int ab = compareVersions(a, b), bc = compareVersions(b, c), ac = compareVersions(a, c);
  FUZZ_CHECK(ab == -1 || ab == 0 || ab == 1);
  FUZZ_CHECK(compareVersions(b, a) == -ab);
  FUZZ_CHECK(compareVersions(a, a) == 0);
  if (ab <= 0 && bc <= 0) {
    FUZZ_CHECK(ac <= 0);
    FUZZ_CHECK(ac < 0 || (ab == 0 && bc == 0));
  }
  if (ab == 0) {
    FUZZ_CHECK(ac == bc);
  }
  FUZZ_CHECK(compareVersions(std::string(a) + ".0", b) == ab);
  FUZZ_CHECK(compareVersions("0" + std::string(a), b) == ab);
  if (tilvesen::isVersionForm(a)) {
    FUZZ_CHECK(!a.empty() && a.front() != '.' && a.back() != '.');
    if (tilvesen::isVersionForm(b)) {
      FUZZ_CHECK((ab == 0) == (Canonical(a) == Canonical(b)));
    }
  }
  return 0;
}
