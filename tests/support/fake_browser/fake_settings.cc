/*
 * Writes settings to the shared log as name=value lines, with switches spelled true or false.
 */
#include "support/fake_browser/fake_settings.h"

namespace tilvesen::browser::fake {

void FakeSettings::Record(const char* name, bool value) {
  log_->push_back(std::string(name) + "=" + (value ? "true" : "false"));
}

void FakeSettings::SetUserAgent(const std::string& value) {
  user_agent = value;
  log_->push_back("UserAgent=" + value);
}

}  // namespace tilvesen::browser::fake
