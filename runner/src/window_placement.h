#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tilvesen::runner {

// A rectangle in the desktop's logical pixels.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where and how big the window was when it was last closed: its normal (not maximised) size,
// the top-left corner of its frame where the desktop lets a window know it, and whether it was
// maximised. Logical pixels.
struct WindowPlacement {
  static constexpr int kMinimumSide = 200;

  int width = 0;
  int height = 0;
  std::optional<int> x;
  std::optional<int> y;
  bool maximized = false;

  // The placement made to fit `screens`: a size out of range becomes `fallbackWidth` ×
  // `fallbackHeight`; the window goes on the screen it overlaps most (a position on no screen is
  // dropped, for the desktop to choose), shrinks to fit that screen and moves fully onto it.
  // Without a position the size fits the largest screen.
  WindowPlacement FitTo(const std::vector<ScreenArea>& screens, int fallbackWidth, int fallbackHeight) const;

  // The stored form, a small JSON object; Parse gives nothing for text that is not one.
  std::string Serialize() const;
  static std::optional<WindowPlacement> Parse(const std::string& text);

  bool operator==(const WindowPlacement&) const = default;
};

}  // namespace tilvesen::runner
