#include "src/update/versions.h"

#include <algorithm>
#include <vector>

namespace tilvesen {
namespace {

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> groups(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) {
      return parts;
    }
    start = dot + 1;
  }
}

// A group's number as its digits without leading zeros; any length, so no group overflows.
std::string_view magnitude(std::string_view group) {
  if (!allDigits(group)) {
    return {};
  }
  const size_t first = group.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : group.substr(first);
}

int compareMagnitudes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return a.size() > b.size() ? 1 : -1;
  }
  const int order = a.compare(b);
  return order == 0 ? 0 : (order > 0 ? 1 : -1);
}

}  // namespace

bool isVersionForm(std::string_view text) {
  const std::vector<std::string_view> parts = groups(text);
  return parts.size() <= 4 && std::all_of(parts.begin(), parts.end(), allDigits);
}

int compareVersions(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> left = groups(a);
  const std::vector<std::string_view> right = groups(b);
  const size_t count = std::max(left.size(), right.size());
  for (size_t i = 0; i < count; ++i) {
    const std::string_view x = i < left.size() ? magnitude(left[i]) : std::string_view{};
    const std::string_view y = i < right.size() ? magnitude(right[i]) : std::string_view{};
    if (const int order = compareMagnitudes(x, y); order != 0) {
      return order;
    }
  }
  return 0;
}

}  // namespace tilvesen
