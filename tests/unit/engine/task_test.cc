/*
 * Checks coroutine tasks that run on the GLib main loop. A Task does nothing until it is awaited;
 * a TaskScope starts the tasks spawned in it, counts the unfinished ones and stops them when it is
 * destroyed. Delays, method calls and GIO operations suspend a task, and the loop resumes it
 * later. The tests spawn small coroutines that write to local variables, and turn the loop until
 * the expected value appears.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <stdexcept>

#include "engine/task.h"
#include "support/main_loop.h"

namespace tilvesen::engine {
namespace {

using namespace std::chrono_literals;
using tilvesen::testing::Drain;
using tilvesen::testing::RunUntil;

Task<int> Answer(std::vector<std::string>& log) {
  log.push_back("answer starts");
  co_await Delay(5ms);
  log.push_back("answer ends");
  co_return 42;
}

Task<int> Fails() {
  co_await Delay(1ms);
  throw std::runtime_error("boom");
}

TEST(Task, StartsWhenAwaitedAndResumesOnTheMainLoop) {
  std::vector<std::string> log;
  TaskScope scope;
  std::optional<int> result;
  auto task = Answer(log);
  EXPECT_TRUE(log.empty());  // lazily started
  // The lambda captures nothing and takes what it needs as parameters. The closure is a temporary
  // that is gone after this statement, while parameters are kept in the coroutine's frame until it
  // ends.
  scope.Spawn([](Task<int> inner, std::optional<int>& out) -> Task<void> { out = co_await inner; }(std::move(task),
                                                                                                      result));
  // Spawn runs the task at once up to its first suspension, so this entry is there before the loop
  // has turned.
  EXPECT_EQ(log, std::vector<std::string>{"answer starts"});
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 42);
  EXPECT_EQ(scope.Pending(), 0u);
}

TEST(Task, ExceptionsTravelThroughCoAwait) {
  TaskScope scope;
  std::string caught;
  bool done = false;
  scope.Spawn([](std::string& out, bool& finished) -> Task<void> {
    try {
      // The exception is thrown after the delay, in a later turn of the loop, and still surfaces
      // at this co_await.
      co_await Fails();
    } catch (const std::runtime_error& error) {
      out = error.what();
    }
    finished = true;
  }(caught, done));
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(caught, "boom");
}

TEST(Task, AnEscapedExceptionGoesToTheHandler) {
  int reported = 0;
  SetUnhandledTaskErrorHandler([&](std::exception_ptr) { ++reported; });
  TaskScope scope;
  scope.Spawn([]() -> Task<void> { co_await Fails(); }());
  ASSERT_TRUE(RunUntil([&] { return reported == 1; }));
  // The handler refers to the local counter and is not tied to the scope, so it is taken away
  // before the test ends.
  SetUnhandledTaskErrorHandler(nullptr);
  EXPECT_EQ(scope.Pending(), 0u);
}

TEST(Task, DestroyingTheScopeStopsItsTasks) {
  bool resumed = false;
  {
    TaskScope scope;
    scope.Spawn([](bool& flag) -> Task<void> {
      co_await Delay(20ms);
      flag = true;
    }(resumed));
    EXPECT_EQ(scope.Pending(), 1u);
  }
  // Twice the 20 ms delay: a timer that outlived the scope would be due when Drain runs.
  g_usleep(40000);
  Drain();
  EXPECT_FALSE(resumed);
}

TEST(Task, DelaysResumeInTheirOrder) {
  std::vector<int> order;
  TaskScope scope;
  // Started as 30, 10, 20 but expected as 10, 20, 30, so the order of spawning cannot pass for the
  // order of waking.
  for (int ms : {30, 10, 20}) {
    scope.Spawn([](int wait, std::vector<int>& out) -> Task<void> {
      co_await Delay(std::chrono::milliseconds(wait));
      out.push_back(wait);
    }(ms, order));
  }
  ASSERT_TRUE(RunUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
}

TEST(Task, CallMethodResumesWithTheReply) {
  MessageHub hub;
  MethodChannel runner(hub.RunnerSide(), "c");
  MethodChannel app(hub.AppSide(), "c");
  runner.SetMethodCallHandler([](const MethodCall& call, MethodResult result) {
    result.Success(EncodableValue(call.method + "!"));
  });
  TaskScope scope;
  std::vector<MethodReply> replies;
  scope.Spawn([](MethodChannel& channel, std::vector<MethodReply>& out) -> Task<void> {
    out.push_back(co_await CallMethod(channel, "canGoBack"));
    // Sent only after the first reply has resumed the task, which fixes the order of the two
    // entries.
    out.push_back(co_await CallMethod(channel, "goBack"));
  }(app, replies));
  ASSERT_TRUE(RunUntil([&] { return replies.size() == 2; }));
  EXPECT_EQ(replies[0].value, EncodableValue("canGoBack!"));
  EXPECT_EQ(replies[1].value, EncodableValue("goBack!"));

  // With nobody listening the reply says so.
  runner.SetMethodCallHandler(nullptr);
  replies.clear();
  scope.Spawn([](MethodChannel& channel, std::vector<MethodReply>& out) -> Task<void> {
    out.push_back(co_await CallMethod(channel, "create"));
  }(app, replies));
  ASSERT_TRUE(RunUntil([&] { return replies.size() == 1; }));
  EXPECT_EQ(replies[0].kind, MethodReply::Kind::kMissingHandler);
}

Task<std::string> ReadFile(GFile* file) {
  // The awaiter supplies the cancellable, the callback and its data. The coroutine resumes with
  // the async result, which the matching finish call turns into contents or an error.
  auto result = co_await AsyncOperation([file](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    g_file_load_contents_async(file, cancellable, callback, data);
  });
  char* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_load_contents_finish(file, result.get(), &contents, &length, nullptr, &error)) {
    // The message is copied before the error that owns it is freed, as the throw leaves the
    // function.
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  // The explicit length keeps zero bytes inside the file's contents.
  std::string text(contents, length);
  g_free(contents);
  co_return text;
}

TEST(Task, AwaitsGioOperations) {
  char* path = g_build_filename(g_get_tmp_dir(), "tilvesen-task-test.txt", nullptr);
  ASSERT_TRUE(g_file_set_contents(path, "merhaba", -1, nullptr));
  GFile* file = g_file_new_for_path(path);
  GFile* missing = g_file_new_for_path("/nonexistent/tilvesen");

  TaskScope scope;
  std::string text;
  std::string failure;
  scope.Spawn([](GFile* f, GFile* m, std::string& out, std::string& err) -> Task<void> {
    out = co_await ReadFile(f);
    try {
      co_await ReadFile(m);
    } catch (const std::runtime_error& e) {
      err = e.what();
    }
  }(file, missing, text, failure));
  // The missing file is read last, so once failure is set the first read has finished too.
  ASSERT_TRUE(RunUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(text, "merhaba");

  // Destroying a task that waits on an operation cancels it; the late completion is harmless.
  {
    TaskScope shortLived;
    shortLived.Spawn([](GFile* f, std::string& out) -> Task<void> { out = co_await ReadFile(f); }(file, text));
  }
  // Cleared after the scope has gone, so a late write by the cancelled read would show up in the
  // check below.
  text.clear();
  Drain();
  g_usleep(20000);
  Drain();
  EXPECT_TRUE(text.empty());

  // The coroutines hold plain pointers without a reference of their own, so both files are kept
  // until no task can use them.
  g_object_unref(file);
  g_object_unref(missing);
  g_unlink(path);
  g_free(path);
}

}  // namespace
}  // namespace tilvesen::engine
