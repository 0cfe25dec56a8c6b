// The desktop's appearance preferences, read by one reader for the whole process: the title bar
// and the app's theme follow the same values, and the settings portal is asked in one way.
//
// Source: the settings portal's "org.freedesktop.appearance" keys "color-scheme" (0 no
// preference, 1 prefer dark, 2 prefer light) and "contrast" (0 no preference, 1 high); where no
// portal answers, GNOME's "color-scheme" setting. The portal may be started by the bus to answer;
// a read that gets no answer within two seconds counts as no portal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tilvesen::engine {

struct DesktopAppearancePreferences {
  std::optional<uint32_t> colorScheme;
  std::optional<uint32_t> contrast;
  friend bool operator==(const DesktopAppearancePreferences&, const DesktopAppearancePreferences&) = default;
};

// GNOME's "color-scheme" value as the portal's number; nothing for an unknown value.
std::optional<uint32_t> ColorSchemeFromGnome(const std::string& value);

class DesktopAppearanceReader {
 public:
  // The process's reader; the first call starts reading (on the GLib main loop).
  static DesktopAppearanceReader& Get();

  const DesktopAppearancePreferences& current() const { return current_; }
  // `changed` runs on the main loop after each change of current(). Returns the listener's id.
  int AddListener(std::function<void()> changed);
  void RemoveListener(int id);

  // The reader's steps, on the main loop.
  void Apply(const char* key, std::optional<uint32_t> value);
  void FallBackToGnome();

 private:
  DesktopAppearanceReader() = default;
  void Start();

  DesktopAppearancePreferences current_;
  std::map<int, std::function<void()>> listeners_;
  int nextId_ = 1;
  bool gnome_ = false;
};

}  // namespace tilvesen::engine
