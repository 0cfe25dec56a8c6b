// Settings that record each value set.
#pragma once

#include <memory>
#include <string>

#include "browser/settings.h"
#include "support/fake_browser/call_log.h"

namespace tilvesen::browser::fake {

// Setters pass Record the property name without the "Set" prefix, so an expectation reads
// "IsScriptEnabled" and not "SetIsScriptEnabled". The boolean values have no field here; a test
// sees them through the log. FakeWebView hands over the same log it writes to itself, which keeps
// settings and commands in one sequence.
class FakeSettings : public Settings {
 public:
  explicit FakeSettings(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

  void SetIsScriptEnabled(bool value) override { Record("IsScriptEnabled", value); }
  void SetIsWebMessageEnabled(bool value) override { Record("IsWebMessageEnabled", value); }
  void SetAreDefaultScriptDialogsEnabled(bool value) override {
    Record("AreDefaultScriptDialogsEnabled", value);
  }
  void SetAreDefaultContextMenusEnabled(bool value) override {
    Record("AreDefaultContextMenusEnabled", value);
  }
  void SetIsZoomControlEnabled(bool value) override { Record("IsZoomControlEnabled", value); }
  void SetIsStatusBarEnabled(bool value) override { Record("IsStatusBarEnabled", value); }
  void SetIsBuiltInErrorPageEnabled(bool value) override {
    Record("IsBuiltInErrorPageEnabled", value);
  }
  void SetAreHostObjectsAllowed(bool value) override { Record("AreHostObjectsAllowed", value); }
  void SetAreDevToolsEnabled(bool value) override { Record("AreDevToolsEnabled", value); }
  // Reads the public field, so a test picks what the code under test sees by assigning user_agent
  // beforehand.
  std::string UserAgent() const override { return user_agent; }
  void SetUserAgent(const std::string& value) override;
  void SetAreBrowserAcceleratorKeysEnabled(bool value) override {
    Record("AreBrowserAcceleratorKeysEnabled", value);
  }
  void SetIsPasswordAutosaveEnabled(bool value) override {
    Record("IsPasswordAutosaveEnabled", value);
  }
  void SetIsGeneralAutofillEnabled(bool value) override {
    Record("IsGeneralAutofillEnabled", value);
  }
  void SetIsReputationCheckingRequired(bool value) override {
    Record("IsReputationCheckingRequired", value);
  }

  // Public and writable on purpose of the test; this value stands until something assigns another.
  std::string user_agent = "Mozilla/5.0 (X11; Linux x86_64) Fake/1.0";

 private:
  void Record(const char* name, bool value);
  // Shared ownership keeps the log alive as long as these settings, even if the test lets go of
  // its own pointer.
  std::shared_ptr<CallLog> log_;
};

}  // namespace tilvesen::browser::fake
