/*
 * Drives LaunchChime from the app end of a method channel and checks both its replies and the
 * audio bytes that reach a fake GStreamer sink. The fixture joins two channels through one
 * MessageHub, and a call runs the main loop until its reply arrives. The sound is a temporary file
 * that a test writes, damages or deletes between calls. ChimeFilePath is checked on its own,
 * without the fixture.
 */
#include "src/launch_chime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/main_loop.h"
#include "support/temp_folder.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace tilvesen::runner {
namespace {

using engine::MethodReply;
using tilvesen::testing::RunUntil;

constexpr char kAsset[] = TILVESEN_CHIME_ASSET;
// Subtracted from the asset's size to get the bytes the sink should receive, so the asset needs
// its samples to start at byte 44 and run to the end.
constexpr std::size_t kHeaderBytes = 44;

TEST(ChimeFilePath, AssetsFolderFromTheProgramsFolder) {
  struct Case {
    std::string program;
    std::string assets;
    std::optional<std::string> path;
  };
  // A relative assets folder is joined to the program's folder, while an absolute one replaces it.
  // With no program folder, "data/assets" has nothing to start from and gives nullopt.
  const std::vector<Case> cases = {
      {"/opt/tilvesen/", "data/assets", "/opt/tilvesen/data/assets/assets/sounds/launch_chime.wav"},
      {"/opt/tilvesen", "data/assets/", "/opt/tilvesen/data/assets/assets/sounds/launch_chime.wav"},
      {"/opt/tilvesen/", "/srv/assets", "/srv/assets/assets/sounds/launch_chime.wav"},
      {"", "/srv/assets", "/srv/assets/assets/sounds/launch_chime.wav"},
      {"", "data/assets", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChimeFilePath(c.program, c.assets), c.path) << c.program << " + " << c.assets;
  }
}

// A silent output that counts what reaches it; `sync` makes it take as long as the sound.
struct CountingOutput {
  int opened = 0;
  std::size_t bytes = 0;
  bool sync = false;
  bool available = true;

  // The factory captures this object, so it must outlive every chime using it. The flags are read
  // when an output is opened, which lets a test change them after SetUp.
  AudioOutputFactory Factory() {
    return [this]() -> GstElement* {
      if (!available) {
        return nullptr;
      }
      ++opened;
      GstElement* sink = gst_element_factory_make("fakesink", nullptr);
      // fakesink emits "handoff" only with "signal-handoffs" on; otherwise `bytes` would stay 0.
      g_object_set(sink, "sync", sync ? TRUE : FALSE, "signal-handoffs", TRUE, nullptr);
      g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                         static_cast<CountingOutput*>(data)->bytes += gst_buffer_get_size(buffer);
                       }),
                       this);
      return sink;
    };
  }
};

class LaunchChimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (folder_.path() / "launch_chime.wav").string();
    runnerChannel_ = std::make_unique<engine::MethodChannel>(hub_.RunnerSide(), "com.tessaro.tilvesen/launch_sound");
    appChannel_ = std::make_unique<engine::MethodChannel>(hub_.AppSide(), "com.tessaro.tilvesen/launch_sound");
    chime_ = std::make_unique<LaunchChime>(path_, output_.Factory());
    chime_->Attach(*runnerChannel_);
  }
  // Left to member order, the chime would be destroyed first, while the channel it attached to
  // still existed.
  void TearDown() override {
    runnerChannel_.reset();
    chime_.reset();
  }

  void WriteFile(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string AssetBytes(std::size_t limit = std::string::npos) {
    std::ifstream file(kAsset, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.substr(0, limit);
  }

  MethodReply Call(const std::string& method) {
    std::optional<MethodReply> reply;
    appChannel_->InvokeMethod(method, {}, [&reply](MethodReply r) { reply = std::move(r); });
    EXPECT_TRUE(RunUntil([&] { return reply.has_value(); })) << method;
    // Without a reply the expectation above has already failed, and a default reply lets the test
    // carry on.
    return reply.value_or(MethodReply{});
  }
  // An error, an unimplemented method or a non-bool value gives nullopt, which equals neither true
  // nor false, so either expectation fails.
  std::optional<bool> Answer(const std::string& method) {
    MethodReply reply = Call(method);
    if (reply.kind != MethodReply::Kind::kSuccess || reply.value.GetIf<bool>() == nullptr) {
      return std::nullopt;
    }
    return *reply.value.GetIf<bool>();
  }

  TempFolder folder_;
  std::string path_;
  CountingOutput output_;
  engine::MessageHub hub_;
  std::unique_ptr<engine::MethodChannel> runnerChannel_;
  std::unique_ptr<engine::MethodChannel> appChannel_;
  std::unique_ptr<LaunchChime> chime_;
};

TEST_F(LaunchChimeTest, PrepareReadsTheFileOnceAndPlayPlaysAllOfItFromMemory) {
  const std::string asset = AssetBytes();
  ASSERT_GT(asset.size(), kHeaderBytes);
  WriteFile(asset);
  EXPECT_EQ(Answer("prepare"), true);
  // With the file gone, the next two calls can succeed only from the bytes already read.
  std::filesystem::remove(path_);
  EXPECT_EQ(Answer("prepare"), true);
  EXPECT_EQ(Answer("play"), true);
  // The reply to "play" need not wait for the sound to end, so the byte count is awaited
  // separately.
  EXPECT_TRUE(RunUntil([&] { return output_.bytes == asset.size() - kHeaderBytes; })) << output_.bytes;
  EXPECT_EQ(output_.opened, 1);
}

TEST_F(LaunchChimeTest, MissingFileIsLookedForAgainOnEveryCall) {
  EXPECT_EQ(Answer("prepare"), false);
  EXPECT_EQ(Answer("play"), false);
  EXPECT_EQ(output_.opened, 0);
  WriteFile(AssetBytes());
  EXPECT_EQ(Answer("play"), true);
  EXPECT_EQ(output_.opened, 1);
}

TEST_F(LaunchChimeTest, FilesThatCannotBePlayed) {
  struct Case {
    const char* name;
    std::string bytes;
    bool prepared;
  };
  // "prepare" fails only for the empty file here; bytes that aren't playable audio are found out
  // by "play".
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"not audio", "<html>not a sound</html>", true},
      {"header cut short", AssetBytes(20), true},
  };
  for (const auto& c : cases) {
    // A new chime for each case keeps bytes loaded by an earlier one from answering.
    auto chime = std::make_unique<LaunchChime>(path_, output_.Factory());
    chime->Attach(*runnerChannel_);
    WriteFile(c.bytes);
    EXPECT_EQ(Answer("prepare"), c.prepared) << c.name;
    EXPECT_EQ(Answer("play"), false) << c.name;
    EXPECT_EQ(output_.bytes, 0u) << c.name;
    // Drops the handler before this iteration's chime is destroyed.
    runnerChannel_->SetMethodCallHandler(nullptr);
  }
}

TEST_F(LaunchChimeTest, NoAudioOutputAnswersFalse) {
  WriteFile(AssetBytes());
  output_.available = false;
  EXPECT_EQ(Answer("prepare"), true);
  EXPECT_EQ(Answer("play"), false);
}

TEST_F(LaunchChimeTest, PlayWhileSoundingStartsNoSecondOne) {
  WriteFile(AssetBytes());
  // Keeps the first sound running in real time, so it is still sounding when the second call
  // arrives.
  output_.sync = true;
  std::vector<MethodReply> replies;
  for (int i = 0; i < 2; ++i) {
    appChannel_->InvokeMethod("play", {}, [&replies](MethodReply r) { replies.push_back(std::move(r)); });
  }
  ASSERT_TRUE(RunUntil([&] { return replies.size() == 2; }));
  for (const auto& reply : replies) {
    ASSERT_NE(reply.value.GetIf<bool>(), nullptr);
    EXPECT_TRUE(*reply.value.GetIf<bool>());
  }
  EXPECT_EQ(output_.opened, 1);
}

TEST_F(LaunchChimeTest, OtherMethodNamesAreNotImplemented) {
  WriteFile(AssetBytes());
  // Names must match exactly, including case and spaces.
  for (const char* method : {"Play", "play ", " prepare", "PREPARE", "stop", ""}) {
    EXPECT_EQ(Call(method).kind, MethodReply::Kind::kNotImplemented) << '"' << method << '"';
  }
  EXPECT_EQ(output_.opened, 0);
}

}  // namespace
}  // namespace tilvesen::runner
