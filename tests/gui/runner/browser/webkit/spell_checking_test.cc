// Spell checking in the page's text fields on the real engine, with Debian's dictionaries: a
// right click (xdotool) on a misspelt word offers the dictionary's guesses in the language set,
// and follows when the language changes. Runs alone on the display: the click goes to the window
// under the pointer.
#include <glib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/webkit/context_menu_filter.h"
#include "browser/webkit/spell_checking.h"
#include "gui/runner/browser/webkit/webkit_backend_fixture.h"

namespace tilvesen::browser {
namespace {

struct Field {
  const char* id;
  const char* word;   // misspelt in its language
  const char* guess;  // what that language's dictionary offers for it
  bool rtl;
  int top;
};

// One field per language, where the pointer can find it.
constexpr Field kFields[] = {
    {"tr", "kitapp", "kitap", false, 0},
    {"en", "recieve", "receive", false, 120},
    {"ar", "كتابب", "كتاب", true, 240},
};
constexpr int kFieldWidth = 600;

std::string PageWithFields() {
  std::string body = "<html><head><meta charset=utf-8></head><body style='margin:0'>";
  for (const Field& field : kFields) {
    body += std::string("<textarea id=") + field.id + " dir=" + (field.rtl ? "rtl" : "ltr") +
            " style='position:fixed;left:0;top:" + std::to_string(field.top) +
            "px;width:" + std::to_string(kFieldWidth) +
            "px;height:90px;margin:0;padding:0;border:0;font:40px sans-serif'>" + field.word +
            "</textarea>";
  }
  return body + "</body></html>";
}

struct Menu {
  std::vector<WebKitContextMenuAction> actions;
  std::vector<std::string> guesses;
};

Menu Read(WebKitContextMenu* menu) {
  Menu read;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    read.actions.push_back(action);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
      // A guess is named only by its label, which the GTK 3 API gives through its GtkAction.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      const char* label = gtk_action_get_label(webkit_context_menu_item_get_action(item));
      G_GNUC_END_IGNORE_DEPRECATIONS
      read.guesses.emplace_back(label != nullptr ? label : "");
    }
  }
  return read;
}

bool Has(const std::vector<WebKitContextMenuAction>& actions, WebKitContextMenuAction action) {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

bool Has(const std::vector<std::string>& guesses, const std::string& guess) {
  return std::find(guesses.begin(), guesses.end(), guess) != guesses.end();
}

std::string Joined(const std::vector<std::string>& guesses) {
  std::string out;
  for (const auto& guess : guesses) {
    out += (out.empty() ? "" : ", ") + guess;
  }
  return out;
}

class SpellCheckingTest : public WebKitBackendTest {
 protected:
  void SetUp() override {
    WebKitBackendTest::SetUp();
    pages_["/fields"] = {200, PageWithFields()};
    web_view_->Navigate(Url("/fields"));
    ASSERT_TRUE(WaitForCompletions(1));
    ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window_); }));
    controller_->MoveFocus(MoveFocusReason::Programmatic);
    // Connected after the browser's own handler: sees the menu as it would be shown, and shows
    // none.
    g_signal_connect(View(), "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer data) -> gboolean {
                       static_cast<std::vector<Menu>*>(data)->push_back(Read(menu));
                       return TRUE;
                     }),
                     &menus_);
  }

  void TearDown() override {
    if (controller_) {
      g_signal_handlers_disconnect_by_data(View(), &menus_);
    }
    WebKitBackendTest::TearDown();
  }

  WebKitWebView* View() const {
    return static_cast<BrowserController*>(controller_.get())->page()->widget();
  }

  // The menu a right click on the field's word brings up.
  Menu RightClick(const Field& field) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window_)), &x, &y);
    int view_x = 0;
    int view_y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(View()), GTK_WIDGET(window_), 0, 0, &view_x,
                                     &view_y);
    // Inside the word's first letters, at its end of the field.
    x += view_x + (field.rtl ? kFieldWidth - 30 : 30);
    y += view_y + field.top + 25;
    const std::string at_x = std::to_string(x);
    const std::string at_y = std::to_string(y);
    const char* argv[] = {"xdotool", "mousemove", at_x.c_str(), at_y.c_str(),
                          "click",   "3",         nullptr};
    int status = 0;
    const std::size_t shown = menus_.size() + 1;
    const bool clicked =
        g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, nullptr, nullptr, &status, nullptr) &&
        g_spawn_check_wait_status(status, nullptr);
    EXPECT_TRUE(clicked) << field.id;
    EXPECT_TRUE(clicked && RunUntil([&] { return menus_.size() >= shown; })) << field.id;
    return menus_.size() >= shown ? menus_.back() : Menu{};
  }

  std::vector<Menu> menus_;
};

TEST_F(SpellCheckingTest, MisspeltWordsGetTheGuessesOfTheLanguageSetAndFollowItsChanges) {
  for (const char* language : {"tr", "en", "ar", "tr"}) {
    environment_->SetSpellCheckingLanguage(language);
    for (const Field& field : kFields) {
      const Menu menu = RightClick(field);
      const bool checked = std::string(field.id) == language;
      EXPECT_EQ(Has(menu.guesses, field.guess), checked)
          << language << " on " << field.id << ": " << Joined(menu.guesses);
      if (checked) {
        EXPECT_TRUE(Has(menu.actions, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING)) << language;
        EXPECT_TRUE(Has(menu.actions, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING)) << language;
        EXPECT_TRUE(Has(menu.actions, WEBKIT_CONTEXT_MENU_ACTION_PASTE)) << language;
      }
      // What the filter refuses stays out with the spelling entries in.
      for (WebKitContextMenuAction action : menu.actions) {
        EXPECT_TRUE(IsContextMenuActionKept(action, false, true))
            << language << ": action " << action;
      }
    }
  }
}

TEST_F(SpellCheckingTest, ALanguageWithoutADictionaryChecksNothing) {
  const struct {
    const char* name;
    std::function<void()> set;
  } cases[] = {
      {"a language of no dictionary", [&] { environment_->SetSpellCheckingLanguage("de"); }},
      {"no language", [&] { environment_->SetSpellCheckingLanguage(""); }},
      {"a dictionary not installed",
       [&] { CheckSpellingWith(webkit_web_view_get_context(View()), std::string("tr_CY")); }},
  };
  for (const auto& c : cases) {
    environment_->SetSpellCheckingLanguage("en");
    ASSERT_TRUE(Has(RightClick(kFields[1]).guesses, kFields[1].guess)) << c.name;
    c.set();
    const Menu menu = RightClick(kFields[1]);
    EXPECT_FALSE(Has(menu.actions, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS))
        << c.name << ": " << Joined(menu.guesses);
    EXPECT_FALSE(Has(menu.actions, WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND)) << c.name;
    EXPECT_TRUE(Has(menu.actions, WEBKIT_CONTEXT_MENU_ACTION_PASTE)) << c.name;
  }
}

// A dictionary takes the window's thread for a while (Turkish: 0.2 s): it is loaded once the first
// page has, never on the way to it.
TEST_F(WebKitBackendTest, TheDictionaryIsLoadedOnlyOnceTheFirstPageHasLoaded) {
  auto* controller = static_cast<BrowserController*>(controller_.get());
  WebKitWebContext* context = webkit_web_view_get_context(controller->page()->widget());
  const auto languages = [&] {
    const gchar* const* kept = webkit_web_context_get_spell_checking_languages(context);
    return kept != nullptr && kept[0] != nullptr ? std::string(kept[0]) : std::string();
  };
  environment_->SetSpellCheckingLanguage("tr");
  RunUntil([] { return false; }, 200);
  EXPECT_EQ(languages(), "");
  pages_["/page"] = {200, "<html><body><textarea></textarea></body></html>"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_TRUE(RunUntil([&] { return languages() == "tr_TR"; })) << languages();
  // Later changes apply at once.
  environment_->SetSpellCheckingLanguage("en");
  EXPECT_EQ(languages(), "en_US");
}

}  // namespace
}  // namespace tilvesen::browser
