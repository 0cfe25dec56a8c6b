// The plumbing the real browser and the fake share: verdicts from the one delegate, reports to
// the observers present when each report is made.
#include "browser/web_view_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tilvesen::browser {
namespace {

// Gives verdicts that differ from the untouched arguments, so a test can tell an answer from none.
// Main navigations go to a function the test supplies; it must be set before one is raised,
// because calling an empty std::function throws.
struct Delegate : WebViewDelegate {
  std::function<void(NavigationStartingArgs&)> main;
  void OnNavigationStarting(NavigationStartingArgs& args) override { main(args); }
  void OnFrameNavigationStarting(NavigationStartingArgs& args) override { args.cancel = true; }
  void OnNewWindowRequested(NewWindowRequestedArgs& args) override { args.handled = true; }
  void OnPermissionRequested(PermissionRequestedArgs& args) override {
    args.state = PermissionState::Allow;
  }
  void OnMoveFocusRequested(MoveFocusRequestedArgs& args) override { args.handled = true; }
};

// Writes each report down as text, in order of arrival. on_report runs after the entry is made,
// which lets a test remove observers or close the events in the middle of a report.
struct Observer : WebViewObserver {
  std::vector<std::string> seen;
  std::function<void()> on_report;
  void Note(const std::string& what) {
    seen.push_back(what);
    if (on_report) {
      on_report();
    }
  }
  void OnLoadStarted(const std::string& uri) override { Note("started " + uri); }
  void OnLoadFinished(int32_t status) override { Note("finished " + std::to_string(status)); }
  // The status appears as its number, and the HTTP status only when it is not zero: a timeout
  // without one reads "failed 7".
  void OnLoadFailed(WebErrorStatus status, int32_t http_status) override {
    Note("failed " + std::to_string(static_cast<int>(status)) +
         (http_status != 0 ? " " + std::to_string(http_status) : ""));
  }
  void OnWebMessageReceived(const WebMessageReceivedArgs& args) override {
    Note("message " + args.json);
  }
  void OnProcessFailed(const ProcessFailedArgs&) override { Note("process"); }
};

TEST(WebViewEvents, WithoutADelegateNavigationsGoAheadAndNothingElseIsGranted) {
  WebViewEvents events;
  Observer observer;
  events.AddObserver(&observer);
  NavigationStartingArgs main{"https://a.example/"};
  events.NavigationStarting(main);
  NavigationStartingArgs frame{"https://b.example/"};
  events.FrameNavigationStarting(frame);
  NewWindowRequestedArgs window{"https://c.example/"};
  events.NewWindowRequested(window);
  PermissionRequestedArgs permission{"https://a.example/", PermissionKind::Camera};
  events.PermissionRequested(permission);
  MoveFocusRequestedArgs focus{MoveFocusReason::Next};
  events.MoveFocusRequested(focus);
  // With nobody to ask, the arguments keep their initial values. For navigations that means going
  // ahead, for the other requests that nothing was handled or allowed.
  EXPECT_FALSE(main.cancel);
  EXPECT_FALSE(frame.cancel);
  EXPECT_FALSE(window.handled);
  EXPECT_EQ(permission.state, PermissionState::Default);
  EXPECT_FALSE(focus.handled);
  // Of the five events only the main navigation is reported; the frame's navigation leaves no
  // entry.
  EXPECT_EQ(observer.seen, std::vector<std::string>{"started https://a.example/"});
}

TEST(WebViewEvents, OnlyANavigationTheDelegateAllowsIsReportedStarted) {
  WebViewEvents events;
  Delegate delegate;
  // The delegate decides before observers are told, so the cancelled http: address never reaches
  // them.
  delegate.main = [](NavigationStartingArgs& args) { args.cancel = args.uri.starts_with("http:"); };
  Observer observer;
  events.SetDelegate(&delegate);
  events.AddObserver(&observer);
  for (const char* uri : {"http://a.example/", "https://a.example/"}) {
    // The verdict is written into the arguments, so each address gets fresh ones.
    NavigationStartingArgs args{uri};
    events.NavigationStarting(args);
    EXPECT_EQ(args.cancel, std::string(uri).starts_with("http:")) << uri;
  }
  EXPECT_EQ(observer.seen, std::vector<std::string>{"started https://a.example/"});
}

TEST(WebViewEvents, AnObserverRemovedDuringAReportIsNotToldAndOneAddedTwiceIsToldOnce) {
  WebViewEvents events;
  Observer first;
  Observer second;
  events.AddObserver(&first);
  events.AddObserver(&first);
  events.AddObserver(&second);
  // Runs after first has been told and before second has its turn, so the removal must take effect
  // within the report already under way.
  first.on_report = [&] { events.RemoveObserver(&second); };
  events.LoadFinished(200);
  EXPECT_EQ(first.seen, std::vector<std::string>{"finished 200"});
  EXPECT_TRUE(second.seen.empty());
  // One is left: adding first twice made a single entry, and second is gone.
  EXPECT_EQ(events.ObserverCount(), 1u);
}

TEST(WebViewEvents, NothingIsAskedOrToldOnceClosedEvenFromInsideAReport) {
  WebViewEvents events;
  Delegate delegate;
  int asked = 0;
  delegate.main = [&](NavigationStartingArgs&) { ++asked; };
  Observer first;
  Observer second;
  events.SetDelegate(&delegate);
  events.AddObserver(&first);
  events.AddObserver(&second);
  // Closes in the middle of the report, so second must miss even the failure that first is being
  // told about.
  first.on_report = [&] { events.Close(); };
  events.LoadFailed(WebErrorStatus::Timeout);
  EXPECT_EQ(first.seen, std::vector<std::string>{"failed 7"});
  EXPECT_TRUE(second.seen.empty());

  NavigationStartingArgs args{"https://a.example/"};
  events.NavigationStarting(args);
  events.ProcessFailed(ProcessFailedArgs{});
  // Adding an observer after closing does not bring reports back: second still sees nothing of the
  // message that follows.
  events.AddObserver(&second);
  events.WebMessageReceived(WebMessageReceivedArgs{"https://a.example/", "{}"});
  EXPECT_EQ(asked, 0);
  // The single entry is the timeout from before the close.
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_TRUE(second.seen.empty());
}

TEST(WebViewEvents, DepthCountsTheEventsBeingRaised) {
  WebViewEvents events;
  Delegate delegate;
  // No real depth is negative, so the test also fails if the delegate is never called.
  int depth_inside = -1;
  delegate.main = [&](NavigationStartingArgs&) { depth_inside = events.depth(); };
  events.SetDelegate(&delegate);
  NavigationStartingArgs args{"https://a.example/"};
  events.NavigationStarting(args);
  EXPECT_EQ(depth_inside, 1);
  // The count is 1 while the delegate runs and must fall back to 0 once the event is over.
  EXPECT_EQ(events.depth(), 0);
}

}  // namespace
}  // namespace tilvesen::browser
