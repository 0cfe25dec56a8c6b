/*
 * Forwards page settings to the engine and keeps no copy, so the getters read back what the view's
 * WebKitSettings hold at that moment.
 */
#include "browser/webkit/page_settings.h"

namespace tilvesen::browser {

void PageSettings::SetIsScriptEnabled(bool value) {
  webkit_settings_set_enable_javascript(Engine(), value);
}

void PageSettings::SetAreDevToolsEnabled(bool value) {
  webkit_settings_set_enable_developer_extras(Engine(), value);
}

bool PageSettings::dev_tools_enabled() const {
  return webkit_settings_get_enable_developer_extras(Engine()) != FALSE;
}

std::string PageSettings::UserAgent() const {
  // The engine owns this string, so it is copied out, and null becomes an empty string.
  const char* agent = webkit_settings_get_user_agent(Engine());
  return agent != nullptr ? agent : "";
}

void PageSettings::SetUserAgent(const std::string& value) {
  webkit_settings_set_user_agent(Engine(), value.c_str());
}

// HTTP authentication credentials kept by the profile's data manager.
void PageSettings::SetIsPasswordAutosaveEnabled(bool value) {
  // The switch belongs to the data manager, so other views that share the manager are affected
  // too.
  webkit_website_data_manager_set_persistent_credential_storage_enabled(manager_, value);
}

}  // namespace tilvesen::browser
