/*
 * Builds the root frame and keeps stylesheet, text direction and translations in step with the
 * page's reports and the desktop. Both sources of change call _rebuild(), which applies theme and
 * language first and runs the listeners afterwards, so listeners read the new values. Unmounting
 * the state turns any later _rebuild() into a no-op, which is why destruction begins with it.
 */
#include "src/core/tilvesen_app.h"

#include "src/core/language.h"
#include "src/presentation/unexpected_error_view.h"
#include "src/core/theme_selection.h"

namespace tilvesen {
namespace {

std::string transitionsCss() {
  const std::string duration = std::to_string(TilvesenApp::kThemeAnimationMs) + "ms";
  return ".tilvesen-root, .tilvesen-screen, .tilvesen-screen label, button.filled, button.outlined, button.text "
         "{ transition: background-color " +
         duration + " ease-in-out, color " + duration + " ease-in-out, border-color " + duration +
         " ease-in-out; }\n";
}

}  // namespace

GtkWidget* buildOrFallback(const std::function<GtkWidget*()>& build, const AppLocalizations* localizations) {
  GtkWidget* built = nullptr;
  try {
    built = build ? build() : nullptr;
  } catch (...) {
    built = nullptr;
  }
  if (built == nullptr) {
    return UnexpectedErrorView::create(localizations);
  }
  return built;
}

TilvesenApp::TilvesenApp(std::unique_ptr<AppPreferences> preferences, ScreenBuilder buildScreen)
    : _preferences(std::move(preferences)) {
  // The state keeps a reference to the preferences, so _preferences must be set before it and
  // outlive it.
  _state = std::make_unique<TilvesenAppState>(*_preferences, [this] { _rebuild(); });
  _desktop = std::make_unique<DesktopAppearanceMonitor>([this] { _rebuild(); });
  // A new widget's reference is floating. Sinking it makes this object an owner, so a window that
  // takes the frame adds its own reference.
  _frame.reset(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))));
  gtk_style_context_add_class(gtk_widget_get_style_context(_frame.get()), "tilvesen-root");
  gtk_widget_set_hexpand(_frame.get(), TRUE);
  gtk_widget_set_vexpand(_frame.get(), TRUE);
  // A frame is realized only once it sits in a toplevel, so the window to be titled can be found
  // then.
  g_signal_connect(_frame.get(), "realize", G_CALLBACK(_onFrameRealized), this);

  _css.reset(gtk_css_provider_new());
  _screen = engine::RefObject(gdk_screen_get_default());
  if (_screen) {
    gtk_style_context_add_provider_for_screen(_screen.get(), GTK_STYLE_PROVIDER(_css.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // Both must run before the screen is built: localizations() dereferences a pointer that is null
  // until _applyLanguage() sets it.
  _applyTheme();
  _applyLanguage();

  GtkWidget* screen = buildOrFallback([&] { return buildScreen ? buildScreen(*this) : nullptr; }, _localizations);
  gtk_widget_set_hexpand(screen, TRUE);
  gtk_widget_set_vexpand(screen, TRUE);
  gtk_box_pack_start(GTK_BOX(_frame.get()), screen, TRUE, TRUE, 0);
  gtk_widget_show(screen);
}

TilvesenApp::~TilvesenApp() {
  _state->unmount();
  _listeners.clear();
  if (_frame) {
    // A window may still hold the frame after this object is gone, so the handler carrying its
    // pointer is disconnected first.
    g_signal_handlers_disconnect_by_data(_frame.get(), this);
    _frame.reset();
  }
  _desktop.reset();
  if (_screen) {
    // The screen holds its own reference to the provider, so the styles would stay in force
    // without this call.
    gtk_style_context_remove_provider_for_screen(_screen.get(), GTK_STYLE_PROVIDER(_css.get()));
    _screen.reset();
  }
  _css.reset();
}

int TilvesenApp::addRebuildListener(std::function<void()> listener) {
  const int id = _nextListener++;
  _listeners.emplace(id, std::move(listener));
  return id;
}

void TilvesenApp::removeRebuildListener(int id) { _listeners.erase(id); }

void TilvesenApp::_rebuild() {
  if (!_state->mounted()) {
    return;
  }
  _applyTheme();
  _applyLanguage();
  // A listener may remove itself or others while it runs.
  const auto listeners = _listeners;
  for (const auto& [id, listener] : listeners) {
    // The copy keeps the iteration valid, while the live map tells whether an earlier listener
    // removed this one. A listener added meanwhile first runs at the next rebuild.
    if (_listeners.contains(id)) {
      listener();
    }
  }
}

void TilvesenApp::_applyTheme() {
  _theme = selectTheme(_state->themeMode(), _desktop->current());
  const std::string css = _theme.css() + transitionsCss();
  GError* error = nullptr;
  // Parse errors are GTK's to skip; what parsed is in force.
  gtk_css_provider_load_from_data(_css.get(), css.c_str(), -1, &error);
  g_clear_error(&error);
}

void TilvesenApp::_applyLanguage() {
  const std::string language = effectiveLanguage(_state->lang(), systemLanguage());
  _localizations = &lookupAppLocalizations(language);
  // Arabic is the one supported language written from right to left.
  const GtkTextDirection direction = language == "ar" ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  // The default reaches every widget without a direction of its own, in every window, now and
  // later; GTK 3 passes no widget's own setting on to its children.
  gtk_widget_set_default_direction(direction);
}

void TilvesenApp::_onFrameRealized(GtkWidget* widget, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  // gtk_widget_get_toplevel returns the topmost ancestor, which need not be a window.
  if (GTK_IS_WINDOW(toplevel)) {
    gtk_window_set_title(GTK_WINDOW(toplevel), std::string(kTitle).c_str());
  }
}

}  // namespace tilvesen
