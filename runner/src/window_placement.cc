/*
 * Fits a saved window placement to the screens present now, and converts it to and from JSON text.
 * Parse checks the kind and range of the values; FitTo then replaces a size out of range, picks a
 * screen and moves the frame inside it. Throughout, a position counts only when x and y are both
 * there.
 */
#include "src/window_placement.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace tilvesen::runner {
namespace {

// Beyond any screen there is; keeps every sum below in range.
constexpr int kLargestCoordinate = 1 << 20;

long long OverlapArea(const ScreenArea& a, const ScreenArea& b) {
  long long width = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  long long height = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Both sides must be positive: for areas apart in both directions, two negatives would multiply
  // to a positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

bool SizeInRange(int width, int height) {
  return width >= WindowPlacement::kMinimumSide && height >= WindowPlacement::kMinimumSide &&
         width <= kLargestCoordinate && height <= kLargestCoordinate;
}

std::optional<int> ReadInt(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  // A number with a fraction, even 800.0, is not an integer here and reads as missing.
  if (it == object.end() || !it->is_number_integer()) {
    return std::nullopt;
  }
  auto value = it->get<long long>();
  if (value < -kLargestCoordinate || value > kLargestCoordinate) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

WindowPlacement WindowPlacement::FitTo(const std::vector<ScreenArea>& screens, int fallbackWidth,
                                       int fallbackHeight) const {
  WindowPlacement fitted = *this;
  if (!SizeInRange(width, height)) {
    fitted.width = fallbackWidth;
    fitted.height = fallbackHeight;
  }
  if (!x || !y) {
    fitted.x.reset();
    fitted.y.reset();
  }
  std::vector<ScreenArea> usable;
  std::copy_if(screens.begin(), screens.end(), std::back_inserter(usable),
               [](const ScreenArea& s) { return s.width > 0 && s.height > 0; });
  if (usable.empty()) {
    return fitted;
  }
  const ScreenArea* target = nullptr;
  if (fitted.x) {
    ScreenArea frame{*fitted.x, *fitted.y, fitted.width, fitted.height};
    long long best = 0;
    for (const auto& screen : usable) {
      // Only a larger area wins, so on a tie the earlier screen stays. A frame that merely touches
      // a screen's edge has area 0 and does not match it.
      if (long long area = OverlapArea(frame, screen); area > best) {
        best = area;
        target = &screen;
      }
    }
    if (target == nullptr) {
      fitted.x.reset();
      fitted.y.reset();
    }
  }
  if (target == nullptr) {
    target = &*std::max_element(usable.begin(), usable.end(), [](const ScreenArea& a, const ScreenArea& b) {
      return static_cast<long long>(a.width) * a.height < static_cast<long long>(b.width) * b.height;
    });
  }
  // The size shrinks before the position moves, because std::clamp needs an upper bound that is
  // not below the lower. On a screen at x 0 that is 1920 wide, an 800 wide frame at 1500 moves to
  // 1920 - 800 = 1120.
  fitted.width = std::min(fitted.width, target->width);
  fitted.height = std::min(fitted.height, target->height);
  if (fitted.x) {
    fitted.x = std::clamp(*fitted.x, target->x, target->x + target->width - fitted.width);
    fitted.y = std::clamp(*fitted.y, target->y, target->y + target->height - fitted.height);
  }
  return fitted;
}

std::string WindowPlacement::Serialize() const {
  nlohmann::json object = {{"width", width}, {"height", height}, {"maximized", maximized}};
  if (x && y) {
    object["x"] = *x;
    object["y"] = *y;
  }
  return object.dump();
}

std::optional<WindowPlacement> WindowPlacement::Parse(const std::string& text) {
  // With exceptions off, broken text gives a discarded value, which is not an object and so
  // returns nothing below.
  nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) {
    return std::nullopt;
  }
  auto width = ReadInt(object, "width");
  auto height = ReadInt(object, "height");
  if (!width || !height) {
    return std::nullopt;
  }
  WindowPlacement placement;
  placement.width = *width;
  placement.height = *height;
  placement.x = ReadInt(object, "x");
  placement.y = ReadInt(object, "y");
  if (!placement.x || !placement.y) {
    placement.x.reset();
    placement.y.reset();
  }
  auto maximized = object.find("maximized");
  placement.maximized = maximized != object.end() && maximized->is_boolean() && maximized->get<bool>();
  return placement;
}

}  // namespace tilvesen::runner
