/*
 * Drives a modal dialog in a real GTK window with key presses and clicks sent through the X
 * server, then checks what its closing delivers. The fixture puts a focusable button under the
 * dialog; show() opens a dialog, starts a task that awaits closed() and stores the outcome in
 * _result, and waits until the widgets are laid out. A test then performs an Action and calls
 * settled(), which runs the main loop until _result is filled or the wait ends. A test that opens
 * several dialogs has to empty _result before each one, or the earlier outcome would pass for the
 * new one.
 */
#include "src/update/update_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "support/gtk_test_support.h"
#include "engine/gobject_ptr.h"
#include "engine/task.h"
#include "src/core/app_theme.h"
#include "gui/app/update/x_input.h"

namespace tilvesen {
namespace {

using testing::iterateUntil;

// The returned widgets are borrowed from the container: g_list_free releases the list's nodes and
// leaves the widgets alone.
std::vector<GtkWidget*> childrenOf(GtkWidget* container) {
  std::vector<GtkWidget*> children;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* item = list; item != nullptr; item = item->next) {
    children.push_back(static_cast<GtkWidget*>(item->data));
  }
  g_list_free(list);
  return children;
}

bool hasCssClass(GtkWidget* widget, const char* name) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), name);
}

// The left edge of `widget` in the coordinates of `other`.
int leftIn(GtkWidget* widget, GtkWidget* other) {
  // If the two widgets share no toplevel, the call fails, the expectation is recorded and -1 is
  // returned.
  int x = -1;
  int y = -1;
  EXPECT_TRUE(gtk_widget_translate_coordinates(widget, other, 0, 0, &x, &y));
  return x;
}

// A font's size in pixels: GTK 3 gives the CSS pixel size in points at the screen's resolution.
double pixelSize(const PangoFontDescription* font) {
  // Pango stores sizes multiplied by PANGO_SCALE (1024). A 16 px font at 96 dpi is 12 points,
  // stored as 12288; this gives 12, and 12 * 96 / 72 is 16 again.
  const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
  if (pango_font_description_get_size_is_absolute(font)) {
    return size;
  }
  // GDK reports a negative resolution when none is set, hence the fallback to 96.
  const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  return size * (dpi > 0 ? dpi : 96.0) / 72.0;
}

// True when `accessible` has a relation of `type` with the accessible of `target`.
bool related(AtkObject* accessible, AtkRelationType type, GtkWidget* target) {
  // ATK hands over a new reference here, so a smart pointer holds it until the function returns.
  const engine::GObjectPtr<AtkRelationSet> relations(atk_object_ref_relation_set(accessible));
  return atk_relation_set_contains_target(relations.get(), type, gtk_widget_get_accessible(target));
}

// A view with a button of its own under the dialog, in a window with the light theme.
class UpdateDialogTest : public ::testing::Test {
 protected:
  UpdateDialogTest() {
    // The theme is installed before any widget exists, so the first layout already uses its
    // styles.
    gtk_css_provider_load_from_data(_css.get(), AppTheme::light().css().c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_css.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    _overlay = GTK_OVERLAY(gtk_overlay_new());
    _below = gtk_button_new_with_label("below");
    gtk_widget_show(_below);
    gtk_container_add(GTK_CONTAINER(_overlay), _below);
    _window.emplace(GTK_WIDGET(_overlay), 800, 600);
    // Without a window manager the X server takes a focus request only from a window on screen.
    gtk_window_present(_window->window());
    gtk_widget_grab_focus(_below);
    // gtk_widget_has_focus is true only while the toplevel has the input focus too, so the focus
    // checks in the tests depend on this wait.
    EXPECT_TRUE(iterateUntil([&] { return gtk_window_is_active(_window->window()); }));
  }
  ~UpdateDialogTest() override {
    // Destroys the widgets while their style provider is still installed. The members, _css among
    // them, go after this body has run.
    _window.reset();
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(_css.get()));
  }

  // The last field is the action of the primary button. Left empty, as here, a press closes the
  // dialog with true.
  static UpdateDialog suggestion() { return {"New version available", "Version 9 is out.", "Update", "Later", {}}; }

  // Shows the dialog and records its result once it closes.
  UpdateDialog::Shown show(UpdateDialog dialog, bool dismissible) {
    UpdateDialog::Shown shown = UpdateDialog::show(_overlay, std::move(dialog), dismissible);
    // The lambda captures nothing on purpose: captures would live in the temporary closure, which
    // is gone once this statement ends, while parameters are kept in the coroutine's frame for as
    // long as it waits.
    _scope.Spawn([](UpdateDialog::Shown s, std::optional<std::optional<bool>>& out) -> engine::Task<void> {
      // An empty optional<bool> still fills the outer optional, so closing without an answer
      // counts as a result.
      out = co_await s.closed();
    }(shown, _result));
    // Drawn and laid out before anything is typed or clicked.
    EXPECT_TRUE(iterateUntil([&] {
      // GTK gives a widget without an allocation a width of 1, so a larger width means that layout
      // has happened.
      return gtk_widget_get_mapped(shown.primaryButton()) &&
             gtk_widget_get_allocated_width(shown.primaryButton()) > 1 &&
             gtk_widget_get_allocated_width(shown.barrier()) > 1;
    }));
    return shown;
  }

  // Lets an input arrive; true when the dialog closed meanwhile.
  bool settled(const UpdateDialog::Shown& shown) {
    // The wait's own return value is ignored, because running out of time is the expected course
    // for a dialog that stays open.
    iterateUntil([&] { return _result.has_value(); }, 600);
    return !shown.isOpen();
  }

  engine::GObjectPtr<GtkCssProvider> _css{gtk_css_provider_new()};
  GtkOverlay* _overlay = nullptr;
  GtkWidget* _below = nullptr;
  // Optional so that a test can destroy the window early; the reset in the destructor then does
  // nothing.
  std::optional<testing::ShownWindow> _window;
  engine::TaskScope _scope;
  // Empty while the dialog is open. Afterwards it holds true for the primary button, false for the
  // secondary one, or an empty inner optional for Escape, Back or the barrier.
  std::optional<std::optional<bool>> _result;
};

using Act = std::function<bool(const UpdateDialog::Shown&)>;

// The name labels failures. The result of act tells whether the input was sent, not whether the
// dialog reacted to it.
struct Action {
  const char* name;
  Act act;
};

// The card serves just to find the window. The key goes to the focused widget, so Enter works
// through the primary button's focus.
const Action kEnter{"Enter", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "Return"); }};
const Action kSpace{"Space", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "space"); }};
const Action kEscape{"Escape", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "Escape"); }};
const Action kBack{"Alt+Left", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "alt+Left"); }};
// Clicks near the corner, since the barrier's centre may be covered by the card.
const Action kBarrier{"barrier", [](const UpdateDialog::Shown& s) { return testing::clickOn(s.barrier(), 10, 10); }};
const Action kCard{"card", [](const UpdateDialog::Shown& s) { return testing::clickOn(s.heading()); }};
const Action kPrimary{"primary", [](const UpdateDialog::Shown& s) { return testing::clickOn(s.primaryButton()); }};
// Needs a dialog with a secondary button, as secondaryButton() is null without one.
const Action kSecondary{"secondary",
                        [](const UpdateDialog::Shown& s) { return testing::clickOn(s.secondaryButton()); }};

TEST_F(UpdateDialogTest, EachWayOfClosingTheSuggestionGivesItsResult) {
  struct Case {
    Action action;
    std::optional<std::optional<bool>> expected;  // none: stays open
  };
  // std::optional<bool>() fills the outer optional with an empty inner one: closed without an
  // answer. std::nullopt leaves the outer one empty: not closed.
  const Case cases[] = {
      {kEnter, true},
      {kPrimary, true},
      {kSecondary, false},
      {kEscape, std::optional<bool>()},
      {kBarrier, std::optional<bool>()},
      {kBack, std::optional<bool>()},
      {kCard, std::nullopt},
  };
  for (const Case& c : cases) {
    _result.reset();
    UpdateDialog::Shown shown = show(suggestion(), /*dismissible=*/true);
    // Stops at input that could not be sent, which would otherwise look like input the dialog
    // ignored.
    ASSERT_TRUE(c.action.act(shown)) << c.action.name;
    EXPECT_EQ(settled(shown), c.expected.has_value()) << c.action.name;
    EXPECT_EQ(_result, c.expected) << c.action.name;
    // The card case leaves its dialog open, so it is closed here before the focus check and the
    // next round.
    if (shown.isOpen()) {
      ASSERT_TRUE(kSecondary.act(shown));
      ASSERT_TRUE(settled(shown));
    }
    // The view below has its focus back.
    EXPECT_TRUE(gtk_widget_has_focus(_below)) << c.action.name;
  }
}

TEST_F(UpdateDialogTest, TheBarrierAndEscapeCloseOnlyWhenTheCallerAllowsIt) {
  UpdateDialog::Shown shown = show(suggestion(), /*dismissible=*/false);
  for (const Action& action : {kEscape, kBarrier}) {
    ASSERT_TRUE(action.act(shown));
    EXPECT_FALSE(settled(shown)) << action.name;
  }
  // Back still closes while there is a secondary button.
  ASSERT_TRUE(kBack.act(shown));
  EXPECT_TRUE(settled(shown));
  // Back depends on the secondary button being there, yet it gives no answer rather than that
  // button's false.
  EXPECT_EQ(_result, std::optional<std::optional<bool>>(std::optional<bool>()));
}

TEST_F(UpdateDialogTest, TheMandatoryDialogRefusesEverythingButRunsItsActionOnEachPress) {
  int pressed = 0;
  UpdateDialog::Shown shown =
      show({"Update required", "No longer supported.", "Update", std::nullopt, [&] { ++pressed; }}, true);
  EXPECT_EQ(shown.secondaryButton(), nullptr);
  // Escape and the barrier are refused although dismissible is true: without a secondary button
  // the flag has no effect.
  for (const Action& action : {kEscape, kBack, kBarrier, kCard}) {
    ASSERT_TRUE(action.act(shown));
    EXPECT_FALSE(settled(shown)) << action.name;
  }
  EXPECT_EQ(pressed, 0);
  const Action presses[] = {kEnter, kPrimary, kSpace, kEnter};
  // Waiting for the exact count ties each press to one run of the action: after the third press,
  // Space, pressed has to be 3.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(presses[i].act(shown));
    EXPECT_TRUE(iterateUntil([&] { return pressed == i + 1; })) << presses[i].name;
    EXPECT_TRUE(shown.isOpen());
  }
  // The focus cannot leave for the view below.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(testing::typeInto(shown.card(), "Tab"));
  }
  // Besides checking that the dialog is open, this gives the Tab presses time to arrive before the
  // focus is examined.
  EXPECT_FALSE(settled(shown));
  EXPECT_FALSE(gtk_widget_has_focus(_below));
  EXPECT_TRUE(gtk_widget_is_ancestor(gtk_window_get_focus(_window->window()), shown.card()));
}

TEST_F(UpdateDialogTest, WithoutSecondaryOrActionOnlyThePrimaryClosesItWithTrue) {
  // Differs from the mandatory dialog in the empty action, which is what lets the primary button
  // close it.
  UpdateDialog::Shown shown = show({"Title", "Message", "OK", std::nullopt, {}}, true);
  for (const Action& action : {kEscape, kBack, kBarrier}) {
    ASSERT_TRUE(action.act(shown));
    EXPECT_FALSE(settled(shown)) << action.name;
  }
  ASSERT_TRUE(kEnter.act(shown));
  EXPECT_TRUE(settled(shown));
  EXPECT_EQ(_result, std::optional<std::optional<bool>>(true));
}

TEST_F(UpdateDialogTest, LayoutFocusAndWhatScreenReadersHear) {
  for (const GtkTextDirection direction : {GTK_TEXT_DIR_LTR, GTK_TEXT_DIR_RTL}) {
    // As the root does for Arabic: new widgets take the default direction.
    gtk_widget_set_default_direction(direction);
    _result.reset();
    UpdateDialog::Shown shown = show(suggestion(), true);
    EXPECT_TRUE(gtk_widget_has_focus(shown.primaryButton()));
    // The primary button stands last, at the row's trailing end.
    EXPECT_EQ(childrenOf(gtk_widget_get_parent(shown.secondaryButton())),
              (std::vector<GtkWidget*>{shown.secondaryButton(), shown.primaryButton()}));
    // The child order is the same in both directions and GTK mirrors the row. Left to right the
    // primary button has the larger x; right to left it has the smaller one.
    EXPECT_EQ(leftIn(shown.primaryButton(), shown.card()) > leftIn(shown.secondaryButton(), shown.card()),
              direction == GTK_TEXT_DIR_LTR);
    EXPECT_TRUE(hasCssClass(shown.primaryButton(), "filled"));
    EXPECT_TRUE(hasCssClass(shown.secondaryButton(), "text"));

    // Read from the label's Pango context, so this is the size after the CSS has been applied.
    const PangoFontDescription* font =
        pango_context_get_font_description(gtk_widget_get_pango_context(shown.messageLabel()));
    EXPECT_NEAR(pixelSize(font), UpdateDialog::kMessageFontPx, 0.01);

    AtkObject* card = gtk_widget_get_accessible(shown.card());
    EXPECT_EQ(atk_object_get_role(card), ATK_ROLE_DIALOG);
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(shown.heading())), ATK_ROLE_HEADING);
    const engine::GObjectPtr<AtkStateSet> states(atk_object_ref_state_set(card));
    EXPECT_TRUE(atk_state_set_contains_state(states.get(), ATK_STATE_MODAL));
    EXPECT_TRUE(related(card, ATK_RELATION_LABELLED_BY, shown.heading()));
    EXPECT_TRUE(related(card, ATK_RELATION_DESCRIBED_BY, shown.messageLabel()));
    EXPECT_STREQ(atk_object_get_name(card), "New version available");
    // The message is text a screen reader can read.
    AtkObject* message = gtk_widget_get_accessible(shown.messageLabel());
    ASSERT_TRUE(ATK_IS_TEXT(message));
    // An end offset of -1 reads to the end of the text. The returned copy belongs to the caller,
    // hence the g_free.
    char* text = atk_text_get_text(ATK_TEXT(message), 0, -1);
    EXPECT_STREQ(text, "Version 9 is out.");
    g_free(text);

    // The barrier takes the whole view, so no click reaches what lies below.
    EXPECT_EQ(gtk_widget_get_allocated_width(shown.barrier()), gtk_widget_get_allocated_width(GTK_WIDGET(_overlay)));
    EXPECT_EQ(gtk_widget_get_allocated_height(shown.barrier()), gtk_widget_get_allocated_height(GTK_WIDGET(_overlay)));
    ASSERT_TRUE(kSecondary.act(shown));
    ASSERT_TRUE(settled(shown));
  }
  // The default direction is global to the process and would carry over into later tests.
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
}

TEST_F(UpdateDialogTest, ALayerAddedLaterStaysBelowTheDialogAndCannotTakeTheFocus) {
  UpdateDialog::Shown shown = show(suggestion(), true);
  EXPECT_TRUE(UpdateDialog::isShowing(_overlay));
  GtkWidget* status = gtk_button_new_with_label("status");
  gtk_widget_show(status);
  gtk_overlay_add_overlay(_overlay, status);
  // An overlay stacks its children in list order with the last on top, so the barrier has to be
  // last although the button was added after it.
  EXPECT_EQ(childrenOf(GTK_WIDGET(_overlay)).back(), shown.barrier());
  // Focusability is taken away while the dialog is open and is back once it has closed, as the end
  // of the test checks.
  EXPECT_FALSE(gtk_widget_get_can_focus(status));
  // A click where the new layer lies reaches the barrier, not the layer.
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_allocated_width(status) > 1; }));
  // The button just supplies the position. The dialog is dismissible, so a click that lands on the
  // barrier closes it.
  ASSERT_TRUE(testing::clickOn(status, 5, 5));
  EXPECT_TRUE(settled(shown));
  EXPECT_FALSE(UpdateDialog::isShowing(_overlay));
  EXPECT_TRUE(gtk_widget_get_can_focus(status));
}

TEST_F(UpdateDialogTest, AViewThatGoesEndsTheWaitWithoutAValue) {
  UpdateDialog::Shown shown = show({"Update required", "Message", "Update", std::nullopt, [] {}}, false);
  // No input closes this kind of dialog, so destroying the window is what has to end the wait in
  // closed().
  _window.reset();
  EXPECT_TRUE(iterateUntil([&] { return _result.has_value(); }));
  EXPECT_EQ(_result, std::optional<std::optional<bool>>(std::optional<bool>()));
  // The handle can still be asked after its widgets are gone.
  EXPECT_FALSE(shown.isOpen());
}

}  // namespace
}  // namespace tilvesen
