// The settings of one page, applied one by one. Where the engine has no equivalent the value is
// accepted and changes nothing (docs/browser.md); the flags the engine has no setting for are
// kept here for the page to read.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "browser/settings.h"

namespace tilvesen::browser {

class PageSettings final : public Settings {
 public:
  PageSettings(WebKitWebView* view, WebKitWebsiteDataManager* manager)
      : view_(view), manager_(manager) {}

  void SetIsScriptEnabled(bool value) override;
  void SetIsWebMessageEnabled(bool value) override { web_message_enabled_ = value; }
  void SetAreDefaultScriptDialogsEnabled(bool value) override { script_dialogs_enabled_ = value; }
  void SetAreDefaultContextMenusEnabled(bool value) override { context_menus_enabled_ = value; }
  void SetIsZoomControlEnabled(bool value) override { zoom_control_enabled_ = value; }
  void SetIsStatusBarEnabled(bool) override {}
  void SetIsBuiltInErrorPageEnabled(bool value) override { error_page_enabled_ = value; }
  void SetAreHostObjectsAllowed(bool) override {}
  void SetAreDevToolsEnabled(bool value) override;
  std::string UserAgent() const override;
  void SetUserAgent(const std::string& value) override;
  void SetAreBrowserAcceleratorKeysEnabled(bool value) override {
    accelerator_keys_enabled_ = value;
  }
  void SetIsPasswordAutosaveEnabled(bool value) override;
  void SetIsGeneralAutofillEnabled(bool) override {}
  void SetIsReputationCheckingRequired(bool) override {}

  bool web_message_enabled() const { return web_message_enabled_; }
  bool script_dialogs_enabled() const { return script_dialogs_enabled_; }
  bool context_menus_enabled() const { return context_menus_enabled_; }
  bool error_page_enabled() const { return error_page_enabled_; }
  bool zoom_control_enabled() const { return zoom_control_enabled_; }
  bool accelerator_keys_enabled() const { return accelerator_keys_enabled_; }
  bool dev_tools_enabled() const;

 private:
  WebKitSettings* Engine() const { return webkit_web_view_get_settings(view_); }

  WebKitWebView* view_;  // both owned by the page
  WebKitWebsiteDataManager* manager_;
  bool web_message_enabled_ = true;
  bool script_dialogs_enabled_ = true;
  bool context_menus_enabled_ = true;
  bool error_page_enabled_ = true;
  bool zoom_control_enabled_ = true;
  bool accelerator_keys_enabled_ = true;
};

}  // namespace tilvesen::browser
