/*
 * Loads a LoopbackReceiver with 1000 bad requests from eight worker threads while forty more
 * threads trickle bytes into half-open requests, then checks that the one proper redirect is still
 * answered quickly. Hostile builds each bad request and StatusOf sends it and reads the status. A
 * coroutine waits for the receiver's result during all of this, and no bad request may complete
 * it. The tricklers run until the redirect has been timed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "engine/task.h"
#include "unit/app/sign_in/loopback_client.h"
#include "src/sign_in/loopback_receiver.h"
#include "src/sign_in/pkce.h"

namespace tilvesen {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::RunUntil;

constexpr int kHostileRequests = 1000;
constexpr int kWorkers = 8;
constexpr int kTricklers = 40;

// Sends the bytes and reads until the server closes or `patience` passes; the status line's code,
// or 0 when there was none.
int StatusOf(int port, const std::string& request, std::chrono::milliseconds patience) {
  const int fd = LoopbackClient::Connect(port);
  if (fd < 0) {
    return 0;
  }
  // The whole wait goes into the microseconds field, so patience has to stay below one second. The
  // limit applies to each recv, not to the exchange as a whole.
  timeval timeout{0, static_cast<suseconds_t>(std::chrono::microseconds(patience).count())};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[1024];
  for (;;) {
    const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) {
      break;
    }
    reply.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  // In "HTTP/1.1 200" the code starts at index 9 and ends at the twelfth character, hence the
  // minimum length.
  return reply.rfind("HTTP/1.", 0) == 0 && reply.size() >= 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

// Picks the kind of request from i. Case 0 carries the right state and fails only on its Host: i =
// 12 names localhost with the real port, i = 6 the address with port 1. Case 1 is the reverse, a
// right Host with a state of its own.
std::string Hostile(int i, int port, const std::string& state, std::mt19937& random) {
  const std::string host = "127.0.0.1:" + std::to_string(port);
  const std::string target = "/google-sign-in?state=" + state + "&code=" + Pkce::randomToken();
  switch (i % 6) {
    case 0:
      return LoopbackClient::Get(target, i % 12 == 0 ? "localhost:" + std::to_string(port) : "127.0.0.1:1");
    case 1:
      return LoopbackClient::Get("/google-sign-in?state=" + Pkce::randomToken() + "&code=x", host);
    case 2: {
      std::string garbage(300, '\0');
      for (char& c : garbage) {
        c = static_cast<char>(random() & 0xff);
      }
      return garbage + "\r\n\r\n";
    }
    case 3:
      return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nX-Big: " + std::string(256 * 1024, 'a') + "\r\n\r\n";
    case 4: {
      std::string request = "GET /favicon.ico HTTP/1.1\r\nHost: " + host + "\r\n";
      for (int h = 0; h < 3000; ++h) {
        request += "X-" + std::to_string(h) + ": v\r\n";
      }
      return request + "\r\n";
    }
    default:
      // A body announced and never sent.
      return "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 100000000\r\n\r\n";
  }
}

TEST(LoopbackReceiverStress, AThousandHostileRequestsLeaveTheRedirectServedAtOnce) {
  const std::string state = Pkce::randomToken();
  LoopbackReceiver receiver(state, LoopbackPage::forLanguage("tr"));
  const int port = receiver.start();
  engine::TaskScope scope;
  // The outer optional tells whether the coroutine has finished, the inner one is what the
  // receiver gave.
  std::optional<std::optional<std::string>> result;
  // The references are passed as parameters, not captured: the lambda object is gone after this
  // statement, while parameters live on in the coroutine's frame.
  scope.Spawn([](LoopbackReceiver& r, std::optional<std::optional<std::string>>& out) -> engine::Task<void> {
    out = co_await r.result();
  }(receiver, result));

  std::atomic<bool> stop = false;
  std::vector<std::thread> tricklers;
  for (int t = 0; t < kTricklers; ++t) {
    tricklers.emplace_back([&stop, port] {
      const std::string slow = "GET /google-sign-in?state=";
      int fd = -1;
      size_t next = 0;
      while (!stop) {
        if (fd < 0) {
          fd = LoopbackClient::Connect(port);
          next = 0;
        }
        // Sends one byte and then waits about a second. The 26 characters repeat without ever a
        // line end, so the request stays incomplete; when the server drops the connection, the
        // thread opens a new one at once.
        if (fd >= 0 && send(fd, &slow[next % slow.size()], 1, MSG_NOSIGNAL) != 1) {
          close(fd);
          fd = -1;
          continue;
        }
        ++next;
        // Ten short sleeps instead of one long one let the thread notice stop within about 100 ms.
        for (int tick = 0; tick < 10 && !stop; ++tick) {
          std::this_thread::sleep_for(100ms);
        }
      }
      if (fd >= 0) {
        close(fd);
      }
    });
  }

  std::atomic<int> sent = 0;
  std::atomic<int> accepted = 0;
  std::atomic<int> finished = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      std::mt19937 random(static_cast<unsigned>(w));
      // The atomic increment gives each index to one worker only. A worker leaves on its first
      // index of 1000 or more.
      for (int i = sent++; i < kHostileRequests; i = sent++) {
        if (StatusOf(port, Hostile(i, port, state, random), 300ms) == 200) {
          ++accepted;
        }
      }
      ++finished;
    });
  }
  // If every request waited out its 300 ms, a worker's share of 125 would take 37.5 seconds, so 90
  // leaves room for a slow machine.
  const bool allSent = RunUntil([&] { return finished == kWorkers; }, 90s);
  for (auto& worker : workers) {
    worker.join();
  }
  ASSERT_TRUE(allSent);
  EXPECT_EQ(accepted, 0);
  EXPECT_FALSE(receiver.finished());

  // The tricklers are still at it while the browser arrives.
  const auto begun = std::chrono::steady_clock::now();
  const std::string target = "/google-sign-in?state=" + state + "&code=" + Pkce::randomToken();
  const auto reply = LoopbackClient::Send(port, LoopbackClient::Get(target, "127.0.0.1:" + std::to_string(port)));
  const auto took = std::chrono::steady_clock::now() - begun;
  // Set only after the time is taken, so the measurement includes the tricklers' load.
  stop = true;
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, LoopbackPage::forLanguage("tr").html(true));
  // Well under the five seconds a stalling sender may hold its own connection.
  EXPECT_LT(took, 2s);
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, "http://127.0.0.1:" + std::to_string(port) + target);
  for (auto& trickler : tricklers) {
    trickler.join();
  }
}

}  // namespace
}  // namespace tilvesen
