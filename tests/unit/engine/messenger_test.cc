/*
 * Checks how calls, events and replies travel between the two sides of a MessageHub and the
 * MethodChannels built on them. Sending only queues a message: handlers and reply callbacks run
 * once RunUntil or Drain turns the main loop. A test therefore sends, turns the loop until
 * something has been recorded, and then compares the record. The cases cover order, the single
 * reply to a call, the different outcomes of calls nobody answers, and a hub destroyed while
 * messages wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/method_channel.h"
#include "support/main_loop.h"

namespace tilvesen::engine {
namespace {

using tilvesen::testing::Drain;
using tilvesen::testing::RunUntil;

constexpr const char* kChannel = "com.tessaro.tilvesen/windows_web_view";

class MessengerTest : public ::testing::Test {
 protected:
  MessageHub hub;
  // Both channels are built from the hub's sides, so hub is declared before them and is destroyed
  // after them.
  MethodChannel runner{hub.RunnerSide(), kChannel};
  MethodChannel app{hub.AppSide(), kChannel};
  std::vector<std::string> log;
};

TEST_F(MessengerTest, AnEventSentWhileHandlingACallArrivesBeforeItsReply) {
  runner.SetMethodCallHandler([this](const MethodCall& call, MethodResult result) {
    log.push_back("runner handles " + call.method);
    // Sent before the call is answered, so it is ahead of the reply on the way to the app. The
    // reply must not overtake it, which the third place of "create replied" shows.
    runner.InvokeMethod("environmentFailed", EncodableMap{{"hresult", "0x80070002"}});
    result.Success();
  });
  app.SetMethodCallHandler([this](const MethodCall& call, MethodResult result) {
    log.push_back("app handles " + call.method);
    result.Success();
  });
  app.InvokeMethod("create", {}, [this](MethodReply reply) {
    log.push_back(reply.IsSuccess() ? "create replied" : "create failed");
  });
  // Nothing is handled inside the send.
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(RunUntil([&] { return log.size() == 3; }));
  EXPECT_EQ(log, (std::vector<std::string>{"runner handles create", "app handles environmentFailed", "create replied"}));
}

TEST_F(MessengerTest, MessagesOfOneDirectionArriveInOrder) {
  runner.SetMethodCallHandler([this](const MethodCall& call, MethodResult result) {
    log.push_back(call.method);
    result.Success();
  });
  for (const char* method : {"create", "load", "setCovered", "load", "goBack"}) {
    app.InvokeMethod(method);
  }
  ASSERT_TRUE(RunUntil([&] { return log.size() == 5; }));
  // "load" is sent twice and must arrive twice: equal messages are not merged.
  EXPECT_EQ(log, (std::vector<std::string>{"create", "load", "setCovered", "load", "goBack"}));
}

TEST_F(MessengerTest, EveryCallGetsExactlyOneReply) {
  struct Case {
    const char* method;
    MethodReply::Kind expected;
  };
  runner.SetMethodCallHandler([](const MethodCall& call, MethodResult result) {
    if (call.method == "twice") {
      // The first answer wins. Here the later Error is ignored, and in the next branch the later
      // Success.
      result.Success(1);
      result.Error("late", "ignored");
    } else if (call.method == "error") {
      result.Error("E", "failed", 5);
      result.Success();
    } else if (call.method == "held") {
      // Kept beyond the handler and answered later.
      g_timeout_add_once(10, [](gpointer data) {
        // The heap copy keeps the call open after the handler returns, although the handler's own
        // result is gone by then. This callback owns the copy and deletes it once it has answered.
        auto* held = static_cast<MethodResult*>(data);
        held->Success("late but once");
        delete held;
      }, new MethodResult(result));
    }
    // Anything else is dropped unanswered.
  });
  const std::vector<Case> cases = {
      {"twice", MethodReply::Kind::kSuccess},
      {"error", MethodReply::Kind::kError},
      {"held", MethodReply::Kind::kSuccess},
      {"dropped", MethodReply::Kind::kNotImplemented},
  };
  std::vector<std::vector<MethodReply::Kind>> replies(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // i is captured by value so that each callback writes to its own slot; replies got its full
    // size beforehand, so the slots stay where they are.
    app.InvokeMethod(cases[i].method, {}, [&replies, i](MethodReply reply) { replies[i].push_back(reply.kind); });
  }
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& r : replies) {
      if (r.empty()) {
        return false;
      }
    }
    return true;
  }));
  // Each call has a reply by now. A surplus one would still need time to show up, so the test
  // waits 30 ms, longer than the 10 ms timer, and drains the loop.
  g_usleep(30000);
  Drain();
  for (size_t i = 0; i < cases.size(); ++i) {
    // Comparing with a list of one checks the number of replies as well as the kind.
    EXPECT_EQ(replies[i], std::vector<MethodReply::Kind>{cases[i].expected}) << cases[i].method;
  }
}

TEST_F(MessengerTest, ACallWithoutHandlerIsReportedAsMissingHandler) {
  std::optional<MethodReply> reply;
  app.InvokeMethod("create", {}, [&](MethodReply r) { reply = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
  // Differs from the "dropped" call above, where a handler ran but let its result go unanswered
  // and the caller got kNotImplemented.
  EXPECT_EQ(reply->kind, MethodReply::Kind::kMissingHandler);

  // A handler that is removed, or whose channel is gone, no longer answers.
  reply.reset();
  {
    // Leaves the block with its handler still set, so only its destruction can take the handler
    // off the hub.
    MethodChannel temporary(hub.RunnerSide(), "other");
    temporary.SetMethodCallHandler([](const MethodCall&, MethodResult result) { result.Success(); });
  }
  MethodChannel other(hub.AppSide(), "other");
  other.InvokeMethod("x", {}, [&](MethodReply r) { reply = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, MethodReply::Kind::kMissingHandler);
}

TEST_F(MessengerTest, AReplacedHandlerIsTheOneThatAnswers) {
  runner.SetMethodCallHandler([](const MethodCall&, MethodResult result) { result.Success("first"); });
  runner.SetMethodCallHandler([](const MethodCall&, MethodResult result) { result.Success("second"); });
  std::optional<MethodReply> reply;
  app.InvokeMethod("x", {}, [&](MethodReply r) { reply = std::move(r); });
  ASSERT_TRUE(RunUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->value, EncodableValue("second"));
}

TEST_F(MessengerTest, AnUndecodableMessageIsNotImplementedAndNamed) {
  bool handled = false;
  runner.SetMethodCallHandler([&](const MethodCall&, MethodResult result) {
    handled = true;
    result.Success();
  });
  std::optional<std::vector<uint8_t>> reply;
  ::testing::internal::CaptureStderr();
  hub.AppSide().Send(kChannel, {0xff, 0x01, 0x02}, [&](std::optional<std::vector<uint8_t>> r) { reply = r; });
  // Kept in a variable and asserted later, because a failing ASSERT returns at once and would
  // leave stderr captured.
  bool arrived = RunUntil([&] { return reply.has_value(); });
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(handled);
  // The reply is present but has no bytes, which is not the same as a reply of nullopt.
  EXPECT_TRUE(reply->empty());
  EXPECT_EQ(err, std::string("Unable to construct method call from message on channel ") + kChannel + "\n");
}

TEST(MessageHub, PendingMessagesDieWithTheHub) {
  bool called = false;
  {
    MessageHub hub;
    MethodChannel runner(hub.RunnerSide(), "c");
    runner.SetMethodCallHandler([&](const MethodCall&, MethodResult result) {
      called = true;
      result.Success();
    });
    MethodChannel app(hub.AppSide(), "c");
    app.InvokeMethod("x", {}, [&](MethodReply) { called = true; });
  }
  // The call was queued but the loop never turned while the hub lived. Handler and reply callback
  // share one flag, so either of them running now would fail the test.
  Drain();
  EXPECT_FALSE(called);
}

TEST(MessageHub, AHandlerMayDestroyTheHub) {
  auto hub = std::make_unique<MessageHub>();
  int handled = 0;
  hub->RunnerSide().SetMessageHandler("c", [&](std::vector<uint8_t>, BinaryResponder responder) {
    ++handled;
    responder.Send({1});
    // The hub is destroyed from inside a handler it is running, so it must not use its own state
    // once the handler returns. The second message is still queued then and is dropped, which
    // leaves handled at 1.
    hub.reset();
  });
  hub->AppSide().Send("c", {});
  hub->AppSide().Send("c", {});
  ASSERT_TRUE(RunUntil([&] { return !hub; }));
  Drain();
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace tilvesen::engine
