// Downloads on the real engine: what it cannot show, or is told to save, lands in the downloads
// folder under a safe name of its own, and the page hears of it.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "gui/runner/browser/webkit/webkit_backend_fixture.h"
#include "browser/webkit/browser_controller.h"
#include "browser/webkit/notice_bar.h"

namespace tilvesen::browser {
namespace {

// Serves a small table of files with chosen types and Content-Disposition headers, lets the engine
// download or show them, and compares the records the fixture keeps in downloads_ with what is on
// disk. A test navigates, waits with WaitForDownloads for the total number of records, then reads
// the folder through Saved and Content. Pages made by script cover data and blob links, and the
// last test covers the notice bar's place, focus and visibility.
struct Served {
  const char* mime_type;
  const char* disposition;  // nullptr: none
  const char* body;
};

// Built once and kept for the whole run. ServeFile passes the bodies on as SOUP_MEMORY_STATIC,
// without a copy, so they have to stay string literals or other static memory.
const std::map<std::string, Served>& Files() {
  static const std::map<std::string, Served> files{
      {"/files/report.txt", {"text/plain", "attachment; filename=\"../../evil.sh\"", "report"}},
      {"/files/dot", {"text/plain", "attachment; filename=\".bashrc\"", "rc"}},
      {"/files/blob.bin", {"application/x-tilvesen-unknown", nullptr, "binary"}},
      {"/files/shown.txt", {"text/plain", "inline", "shown"}},
  };
  return files;
}

class DownloadTest : public WebKitBackendTest {
 protected:
  void SetUp() override {
    WebKitBackendTest::SetUp();
    soup_server_add_handler(server_.get(), "/files", &DownloadTest::ServeFile, nullptr, nullptr);
  }

  static void ServeFile(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
    // The whole path must match an entry; anything else below /files gets a 404.
    const auto it = Files().find(path);
    if (it == Files().end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    const Served& file = it->second;
    if (file.disposition != nullptr) {
      soup_message_headers_append(soup_server_message_get_response_headers(message), "Content-Disposition",
                                  file.disposition);
    }
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, file.mime_type, SOUP_MEMORY_STATIC, file.body, strlen(file.body));
  }

  std::set<std::string> Saved() const {
    std::set<std::string> names;
    // With an error code the iterator does not throw: a folder that does not exist gives an empty
    // set, which is what a test that saves nothing expects.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Downloads(), ec)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // A file that is missing reads as empty text, the same as an empty file, so callers can poll
  // this until the content is there.
  std::string Content(const std::string& name) const {
    std::ifstream in(Downloads() + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  bool WaitForDownloads(std::size_t count) {
    return RunUntil([&] { return downloads_.size() >= count; });
  }
};

TEST_F(DownloadTest, AttachmentsAndUnshownTypesAreSavedUnderSafeUniqueNames) {
  // The order matters: the second report.txt finds evil.sh taken and becomes "evil (1).sh". From
  // "../../evil.sh" the directories are dropped, from ".bashrc" the leading dot, and blob.bin,
  // sent without a disposition, is named after its address.
  const struct {
    const char* path;
    const char* saved_as;
    const char* content;
  } cases[] = {
      {"/files/report.txt", "evil.sh", "report"},
      {"/files/report.txt", "evil (1).sh", "report"},
      {"/files/dot", "bashrc", "rc"},
      {"/files/blob.bin", "blob.bin", "binary"},
  };
  for (const auto& c : cases) {
    const std::size_t count = downloads_.size() + 1;
    web_view_->Navigate(Url(c.path));
    ASSERT_TRUE(WaitForDownloads(count)) << c.path;
    EXPECT_TRUE(downloads_.back().saved) << c.path;
    EXPECT_EQ(downloads_.back().file_name, c.saved_as) << c.path;
    // Polled, so the check does not depend on the bytes being readable at the moment the record
    // arrives.
    ASSERT_TRUE(RunUntil([&] { return Content(c.saved_as) == c.content; })) << c.saved_as;
    struct stat info {};
    ASSERT_EQ(::stat((Downloads() + "/" + c.saved_as).c_str(), &info), 0);
    // 0111 is octal for the execute bits of owner, group and others; a mode of 0644 gives 0 here.
    EXPECT_EQ(info.st_mode & 0111, 0u) << c.saved_as;
  }
  EXPECT_EQ(Saved(), (std::set<std::string>{"evil.sh", "evil (1).sh", "bashrc", "blob.bin"}));
}

TEST_F(DownloadTest, NoFileBesideTheSavedOneIsReplaced) {
  std::filesystem::create_directories(Downloads());
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // download starts.
  std::ofstream(Downloads() + "/evil.sh.wkdownload") << "keep";
  web_view_->Navigate(Url("/files/report.txt"));
  ASSERT_TRUE(WaitForDownloads(1));
  EXPECT_TRUE(downloads_.back().saved);
  // No evil.sh exists, but evil.sh.wkdownload does, and that alone is enough to move the download
  // on to the next free name.
  EXPECT_EQ(downloads_.back().file_name, "evil (1).sh");
  EXPECT_EQ(Content(downloads_.back().file_name), "report");
  EXPECT_EQ(Saved(), (std::set<std::string>{"evil.sh.wkdownload", "evil (1).sh"}));
  EXPECT_EQ(Content("evil.sh.wkdownload"), "keep");
}

TEST_F(DownloadTest, WhereNoFileCanBeMadeTheDownloadFailsAndNothingIsReplaced) {
  // A regular file in the folder's place means that neither the folder nor a file in it can be
  // made.
  std::ofstream(Downloads()) << "a file where the folder should be";
  web_view_->Navigate(Url("/files/report.txt"));
  ASSERT_TRUE(WaitForDownloads(1));
  EXPECT_FALSE(downloads_.back().saved);
  // A failed download still reports the name it would have had, and the folder's name without its
  // path.
  EXPECT_EQ(downloads_.back().file_name, "evil.sh");
  EXPECT_EQ(downloads_.back().folder_name, "Downloads");
  // Reads the path itself, since Content would look for a name inside it.
  std::ifstream in(Downloads());
  std::ostringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "a file where the folder should be");
}

TEST_F(DownloadTest, AShownTypeIsNotSaved) {
  web_view_->Navigate(Url("/files/shown.txt"));
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_TRUE(completions_.back().is_success);
  // Gives a download that should not happen time to show up before the lists are checked for being
  // empty.
  RunUntil([] { return false; }, 300);
  EXPECT_TRUE(downloads_.empty());
  EXPECT_TRUE(Saved().empty());
}

TEST_F(DownloadTest, PageDataAndBlobLinksGetANameFromTheirType) {
  // The first two links carry no name, so "download" gets an extension from the type:
  // application/pdf gives .pdf and text/csv gives .csv. The third names itself and keeps
  // notes.txt.
  const struct {
    const char* link;
    const char* saved_as;
    const char* content;
  } cases[] = {
      {"a.href = 'data:application/pdf;base64,JVBERi0=';", "download.pdf", "%PDF-"},
      {"a.href = URL.createObjectURL(new Blob(['a,b\\n'], {type: 'text/csv'}));", "download.csv", "a,b\n"},
      {"a.href = URL.createObjectURL(new Blob(['x'], {type: 'text/plain'})); a.download = 'notes.txt';", "notes.txt",
       "x"},
  };
  for (const auto& c : cases) {
    const std::size_t count = downloads_.size() + 1;
    // The page is replaced on each pass. The empty a.download, which makes the click a download,
    // is set ahead of the case's script so that the third case can overwrite it.
    pages_["/page"] = {200, std::string("<script>onload = () => { const a = document.createElement('a');"
                                        " a.download = ''; ") +
                                c.link + " document.body.append(a); a.click(); };</script>"};
    web_view_->Navigate(Url("/page"));
    ASSERT_TRUE(WaitForDownloads(count)) << c.link;
    EXPECT_TRUE(downloads_.back().saved) << c.link;
    EXPECT_EQ(downloads_.back().file_name, c.saved_as) << c.link;
    ASSERT_TRUE(RunUntil([&] { return Content(c.saved_as) == c.content; })) << c.saved_as;
  }
  EXPECT_EQ(Saved(), (std::set<std::string>{"download.pdf", "download.csv", "notes.txt"}));
}

TEST_F(DownloadTest, ANoticeShowsAboveThePageWithoutTakingTheKeyboardAndOnlyWhileThePageShows) {
  pages_["/page"] = {200, "<html><body><input id=field autofocus></body></html>"};
  web_view_->Navigate(Url("/page"));
  ASSERT_TRUE(WaitForCompletions(1));
  controller_->MoveFocus(MoveFocusReason::Programmatic);
  auto* browser = static_cast<BrowserController*>(controller_.get());
  NoticeBar* bar = browser->notice_bar();
  WebKitWebView* view = browser->page()->widget();
  // The window's keyboard focus, whether or not the window is the active one: the test shares the
  // display with others.
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_is_focus(GTK_WIDGET(view)); }));

  controller_->ShowNotice("\u201creport.pdf\u201d was saved in the Downloads folder.");
  ASSERT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Text(), "\u201creport.pdf\u201d was saved in the Downloads folder.");
  // Declared outside the condition so that the failure message can print the last position, or -1
  // if there was none.
  std::optional<GdkRectangle> bounds;
  // Over the page's lower part, once laid out, and what a pointer there reaches.
  EXPECT_TRUE(RunUntil([&] {
    bounds = BoundsInWindow(bar->widget());
    return bounds && bounds->width > 1 &&
           bounds->y > gtk_widget_get_allocated_height(GTK_WIDGET(window_)) / 2.0;
  })) << (bounds ? bounds->y : -1);
  std::string picked;
  EXPECT_TRUE(PointerReaches(bar->widget(), picked)) << picked;
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(view)));

  // A second notice replaces the first at once instead of waiting behind it.
  controller_->ShowNotice("second");
  EXPECT_EQ(bar->Text(), "second");
  controller_->SetIsVisible(false);
  EXPECT_FALSE(bar->Visible());
  // A notice given while the page is hidden is dropped, not kept: after SetIsVisible(true) the bar
  // stays hidden, and the notice that hiding took away does not return either.
  controller_->ShowNotice("while covered");
  EXPECT_FALSE(bar->Visible());
  controller_->SetIsVisible(true);
  EXPECT_FALSE(bar->Visible());
}

}  // namespace
}  // namespace tilvesen::browser
