#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/core/app_theme.h"
#include "src/core/theme_preference.h"

namespace tilvesen {

// What the desktop asks of applications.
struct DesktopAppearance {
  bool dark = false;
  bool highContrast = false;

  bool operator==(const DesktopAppearance&) const = default;
};

// The raw settings the desktop's appearance is read from.
struct DesktopSettings {
  // The settings portal's org.freedesktop.appearance "color-scheme":
  // 0 no preference, 1 prefer dark, 2 prefer light.
  std::optional<uint32_t> colorScheme;
  // Its "contrast": 0 no preference, 1 high contrast.
  std::optional<uint32_t> contrast;
  // GtkSettings.
  bool gtkPreferDark = false;
  std::string gtkThemeName;
};

// The portal's explicit choice wins; without one, GTK's dark preference or a
// dark theme variant ("Adwaita-dark", "Name:dark") means dark. A high-contrast
// theme name or the portal's contrast asks for high contrast.
DesktopAppearance desktopAppearanceFrom(const DesktopSettings& settings);

// `light` and `dark` force their brightness; `system` follows the desktop.
Brightness selectBrightness(ThemePreference preference, const DesktopAppearance& desktop);

// The theme in force: the brightness above, in its high-contrast variant
// whenever the desktop asks for high contrast.
AppTheme selectTheme(ThemePreference preference, const DesktopAppearance& desktop);

}  // namespace tilvesen
