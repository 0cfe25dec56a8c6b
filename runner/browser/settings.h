// The browser settings the host applies.
#pragma once

#include <string>

namespace tilvesen::browser {

// Applied one by one; a setting the engine has no equivalent for is accepted
// and has no effect (docs/browser.md lists them).
class Settings {
 public:
  virtual ~Settings() = default;
  virtual void SetIsScriptEnabled(bool value) = 0;
  virtual void SetIsWebMessageEnabled(bool value) = 0;
  virtual void SetAreDefaultScriptDialogsEnabled(bool value) = 0;
  virtual void SetAreDefaultContextMenusEnabled(bool value) = 0;
  virtual void SetIsZoomControlEnabled(bool value) = 0;
  virtual void SetIsStatusBarEnabled(bool value) = 0;
  virtual void SetIsBuiltInErrorPageEnabled(bool value) = 0;
  virtual void SetAreHostObjectsAllowed(bool value) = 0;
  virtual void SetAreDevToolsEnabled(bool value) = 0;
  // Empty when the current user agent cannot be read.
  virtual std::string UserAgent() const = 0;
  virtual void SetUserAgent(const std::string& value) = 0;
  virtual void SetAreBrowserAcceleratorKeysEnabled(bool value) = 0;
  virtual void SetIsPasswordAutosaveEnabled(bool value) = 0;
  virtual void SetIsGeneralAutofillEnabled(bool value) = 0;
  virtual void SetIsReputationCheckingRequired(bool value) = 0;
};

}  // namespace tilvesen::browser
