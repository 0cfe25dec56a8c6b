#include "src/update/update_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/gtk_test_support.h"
#include "engine/task.h"
#include "src/core/app_theme.h"
#include "gui/app/update/x_input.h"

namespace tilvesen {
namespace {

using testing::iterateUntil;

// A view with a button of its own under the dialog, in a window with the light theme.
class UpdateDialogTest : public ::testing::Test {
 protected:
  UpdateDialogTest() {
    gtk_css_provider_load_from_data(_css, AppTheme::light().css().c_str(), -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(_css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    _overlay = GTK_OVERLAY(gtk_overlay_new());
    _below = gtk_button_new_with_label("below");
    gtk_overlay_set_child(_overlay, _below);
    _window.emplace(GTK_WIDGET(_overlay), 800, 600);
    gtk_widget_grab_focus(_below);
    EXPECT_TRUE(iterateUntil([&] { return gtk_window_is_active(_window->window()); }));
  }
  ~UpdateDialogTest() override {
    _window.reset();
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(_css));
    g_object_unref(_css);
  }

  static UpdateDialog suggestion() { return {"New version available", "Version 9 is out.", "Update", "Later", {}}; }

  // Shows the dialog and records its result once it closes.
  UpdateDialog::Shown show(UpdateDialog dialog, bool dismissible) {
    UpdateDialog::Shown shown = UpdateDialog::show(_overlay, std::move(dialog), dismissible);
    _scope.Spawn([](UpdateDialog::Shown s, std::optional<std::optional<bool>>& out) -> engine::Task<void> {
      out = co_await s.closed();
    }(shown, _result));
    // Drawn and laid out before anything is typed or clicked.
    EXPECT_TRUE(iterateUntil([&] {
      return gtk_widget_get_mapped(shown.primaryButton()) && gtk_widget_get_width(shown.primaryButton()) > 0 &&
             gtk_widget_get_width(shown.barrier()) > 0;
    }));
    return shown;
  }

  // Lets an input arrive; true when the dialog closed meanwhile.
  bool settled(const UpdateDialog::Shown& shown) {
    iterateUntil([&] { return _result.has_value(); }, 600);
    return !shown.isOpen();
  }

  GtkCssProvider* _css = gtk_css_provider_new();
  GtkOverlay* _overlay = nullptr;
  GtkWidget* _below = nullptr;
  std::optional<testing::ShownWindow> _window;
  engine::TaskScope _scope;
  std::optional<std::optional<bool>> _result;
};

using Act = std::function<bool(const UpdateDialog::Shown&)>;

struct Action {
  const char* name;
  Act act;
};

const Action kEnter{"Enter", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "Return"); }};
const Action kSpace{"Space", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "space"); }};
const Action kEscape{"Escape", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "Escape"); }};
const Action kBack{"Alt+Left", [](const UpdateDialog::Shown& s) { return testing::typeInto(s.card(), "alt+Left"); }};
const Action kBarrier{"barrier", [](const UpdateDialog::Shown& s) { return testing::clickOn(s.barrier(), 10, 10); }};
const Action kCard{"card", [](const UpdateDialog::Shown& s) { return testing::clickOn(s.heading()); }};
const Action kPrimary{"primary", [](const UpdateDialog::Shown& s) { return testing::clickOn(s.primaryButton()); }};
const Action kSecondary{"secondary",
                        [](const UpdateDialog::Shown& s) { return testing::clickOn(s.secondaryButton()); }};

TEST_F(UpdateDialogTest, EachWayOfClosingTheSuggestionGivesItsResult) {
  struct Case {
    Action action;
    std::optional<std::optional<bool>> expected;  // none: stays open
  };
  const Case cases[] = {
      {kEnter, true},          {kPrimary, true},   {kSecondary, false}, {kEscape, std::optional<bool>()},
      {kBarrier, std::optional<bool>()}, {kBack, std::optional<bool>()}, {kCard, std::nullopt},
  };
  for (const Case& c : cases) {
    _result.reset();
    UpdateDialog::Shown shown = show(suggestion(), /*dismissible=*/true);
    ASSERT_TRUE(c.action.act(shown)) << c.action.name;
    EXPECT_EQ(settled(shown), c.expected.has_value()) << c.action.name;
    EXPECT_EQ(_result, c.expected) << c.action.name;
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
  EXPECT_EQ(_result, std::optional<std::optional<bool>>(std::optional<bool>()));
}

TEST_F(UpdateDialogTest, TheMandatoryDialogRefusesEverythingButRunsItsActionOnEachPress) {
  int pressed = 0;
  UpdateDialog::Shown shown =
      show({"Update required", "No longer supported.", "Update", std::nullopt, [&] { ++pressed; }}, true);
  EXPECT_EQ(shown.secondaryButton(), nullptr);
  for (const Action& action : {kEscape, kBack, kBarrier, kCard}) {
    ASSERT_TRUE(action.act(shown));
    EXPECT_FALSE(settled(shown)) << action.name;
  }
  EXPECT_EQ(pressed, 0);
  const Action presses[] = {kEnter, kPrimary, kSpace, kEnter};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(presses[i].act(shown));
    EXPECT_TRUE(iterateUntil([&] { return pressed == i + 1; })) << presses[i].name;
    EXPECT_TRUE(shown.isOpen());
  }
  // The focus cannot leave for the view below.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(testing::typeInto(shown.card(), "Tab"));
  }
  EXPECT_FALSE(settled(shown));
  EXPECT_FALSE(gtk_widget_has_focus(_below));
  EXPECT_TRUE(gtk_widget_is_ancestor(gtk_root_get_focus(GTK_ROOT(_window->window())), shown.card()));
}

TEST_F(UpdateDialogTest, WithoutSecondaryOrActionOnlyThePrimaryClosesItWithTrue) {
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
    EXPECT_EQ(gtk_widget_get_next_sibling(shown.secondaryButton()), shown.primaryButton());
    graphene_rect_t primary, secondary;
    ASSERT_TRUE(gtk_widget_compute_bounds(shown.primaryButton(), shown.card(), &primary));
    ASSERT_TRUE(gtk_widget_compute_bounds(shown.secondaryButton(), shown.card(), &secondary));
    EXPECT_EQ(primary.origin.x > secondary.origin.x, direction == GTK_TEXT_DIR_LTR);
    EXPECT_TRUE(gtk_widget_has_css_class(shown.primaryButton(), "filled"));
    EXPECT_TRUE(gtk_widget_has_css_class(shown.secondaryButton(), "text"));

    const PangoFontDescription* font = pango_context_get_font_description(gtk_widget_get_pango_context(shown.messageLabel()));
    EXPECT_EQ(pango_font_description_get_size(font), UpdateDialog::kMessageFontPx * PANGO_SCALE);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(font));

    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(shown.card())), GTK_ACCESSIBLE_ROLE_DIALOG);
    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(shown.heading())), GTK_ACCESSIBLE_ROLE_HEADING);
    EXPECT_TRUE(gtk_test_accessible_has_property(GTK_ACCESSIBLE(shown.card()), GTK_ACCESSIBLE_PROPERTY_MODAL));
    EXPECT_TRUE(gtk_test_accessible_has_relation(GTK_ACCESSIBLE(shown.card()), GTK_ACCESSIBLE_RELATION_LABELLED_BY));
    char* label = gtk_test_accessible_check_property(GTK_ACCESSIBLE(shown.card()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                     "New version available");
    EXPECT_EQ(label, nullptr) << label;
    g_free(label);

    // The barrier takes the whole view, so no click reaches what lies below.
    EXPECT_EQ(gtk_widget_get_width(shown.barrier()), gtk_widget_get_width(GTK_WIDGET(_overlay)));
    EXPECT_EQ(gtk_widget_get_height(shown.barrier()), gtk_widget_get_height(GTK_WIDGET(_overlay)));
    ASSERT_TRUE(kSecondary.act(shown));
    ASSERT_TRUE(settled(shown));
  }
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
}

TEST_F(UpdateDialogTest, ALayerAddedLaterStaysBelowTheDialogAndCannotTakeTheFocus) {
  UpdateDialog::Shown shown = show(suggestion(), true);
  EXPECT_TRUE(UpdateDialog::isShowing(_overlay));
  GtkWidget* status = gtk_button_new_with_label("status");
  gtk_overlay_add_overlay(_overlay, status);
  EXPECT_EQ(gtk_widget_get_last_child(GTK_WIDGET(_overlay)), shown.barrier());
  EXPECT_FALSE(gtk_widget_get_can_focus(status));
  // A click where the new layer lies reaches the barrier, not the layer.
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_width(status) > 0; }));
  ASSERT_TRUE(testing::clickOn(status, 5, 5));
  EXPECT_TRUE(settled(shown));
  EXPECT_FALSE(UpdateDialog::isShowing(_overlay));
  EXPECT_TRUE(gtk_widget_get_can_focus(status));
}

TEST_F(UpdateDialogTest, AViewThatGoesEndsTheWaitWithoutAValue) {
  UpdateDialog::Shown shown = show({"Update required", "Message", "Update", std::nullopt, [] {}}, false);
  _window.reset();
  EXPECT_TRUE(iterateUntil([&] { return _result.has_value(); }));
  EXPECT_EQ(_result, std::optional<std::optional<bool>>(std::optional<bool>()));
  EXPECT_FALSE(shown.isOpen());
}

}  // namespace
}  // namespace tilvesen
