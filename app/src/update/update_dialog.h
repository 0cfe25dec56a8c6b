#pragma once

#include <gtk/gtk.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tilvesen {

// The update prompt: a modal layer over the app's own view with a barrier that takes every
// pointer event, a card with the heading, the message and the buttons (the filled primary last,
// with the keyboard focus). It knows nothing of versions: the caller gives every text and, for a
// prompt that must stay, what the primary button does.
struct UpdateDialog {
  std::string title;
  std::string message;
  std::string primaryLabel;
  // Absent: no secondary button, and nothing but the primary button closes the dialog.
  std::optional<std::string> secondaryLabel;
  // Absent: the primary button closes the dialog with true. Present: it runs this, and stays.
  std::function<void()> onPrimary;

  static constexpr int kMessageFontPx = 18;

  class Shown;

  // Puts the dialog over everything in `context`. With `barrierDismissible` (and a secondary
  // button) a click on the barrier or Escape closes it without a value; back closes it so only
  // while the secondary button exists.
  static Shown show(GtkOverlay* context, UpdateDialog dialog, bool barrierDismissible);

  // Whether a dialog is open in `context`: the view's own back handling then leaves the key to it.
  static bool isShowing(GtkOverlay* context);

  struct State;
};

// A dialog on screen. Dropping this handle leaves the dialog as it is.
class UpdateDialog::Shown {
 public:
  explicit Shown(std::shared_ptr<State> state) : _state(std::move(state)) {}

  // Completes when the dialog is closed: true or false from a button, none when dismissed or when
  // its view went away.
  class Closed {
   public:
    explicit Closed(std::shared_ptr<State> state) : _state(std::move(state)) {}
    ~Closed();
    Closed(const Closed&) = delete;
    Closed& operator=(const Closed&) = delete;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting) noexcept;
    std::optional<bool> await_resume() const noexcept;

   private:
    std::shared_ptr<State> _state;
  };
  Closed closed() const { return Closed(_state); }

  bool isOpen() const;
  // Shows other texts (the language changed); the buttons keep what they do.
  void retitle(const std::string& title, const std::string& message, const std::string& primaryLabel,
               const std::optional<std::string>& secondaryLabel);

  // The parts, for tests and screen readers: the card (role dialog), the heading, the message and
  // the buttons (secondary null when absent).
  GtkWidget* barrier() const;
  GtkWidget* card() const;
  GtkWidget* heading() const;
  GtkWidget* messageLabel() const;
  GtkWidget* primaryButton() const;
  GtkWidget* secondaryButton() const;

 private:
  std::shared_ptr<State> _state;
};

}  // namespace tilvesen
