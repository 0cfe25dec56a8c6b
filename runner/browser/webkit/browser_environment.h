// One profile's engine state (browser_context.h), which makes the browsers placed in the window.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "browser/webkit/browser_context.h"
#include "browser/environment.h"
#include "engine/gobject_ptr.h"

namespace tilvesen::browser {

// Must be owned by a shared_ptr before CreateController is called, since shared_from_this() throws
// std::bad_weak_ptr otherwise.
class BrowserEnvironment final : public Environment,
                                 public std::enable_shared_from_this<BrowserEnvironment> {
 public:
  BrowserEnvironment(GtkOverlay* overlay, std::shared_ptr<BrowserContext> context);

  // Returns kOk before done has run; the controller arrives later, from the main loop.
  ResultCode CreateController(ControllerDone done) override;
  void SetRequestRules(const RequestRules& rules) override { context_->SetRules(rules); }
  void SetSpellCheckingLanguage(const std::string& language) override {
    context_->SetSpellCheckingLanguage(language);
  }

 private:
  engine::GObjectPtr<GtkOverlay> overlay_;
  // Shared with the page of each controller made here, so the context outlives this object while
  // such a page remains.
  std::shared_ptr<BrowserContext> context_;
};

}  // namespace tilvesen::browser
