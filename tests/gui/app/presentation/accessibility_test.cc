/*
 * Checks what assistive technology is told about the status and loading views, by reading them
 * back over the accessibility bus. Each test shows a view in a window and calls accessibleTree(),
 * which has readTree() run a Python helper with the pid of the test process. The helper's
 * tab-separated lines become Node values, which withRole() and hasRole() filter and dump() prints
 * when an expectation fails. The main loop has to keep turning while the helper works, because GTK
 * answers its questions from there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/gtk_test_support.h"
#include "l10n/app_localizations.h"
#include "src/presentation/loading_view.h"
#include "src/presentation/status_view.h"
#include "src/presentation/unexpected_error_view.h"

namespace tilvesen {
namespace {

using testing::iterateUntil;
using testing::ShownWindow;

// One line of the helper's output. Nesting is kept only as a depth, so what lies inside a node is
// the run of deeper nodes right after it.
struct Node {
  int depth;
  std::string role;
  std::string name;
};

// One reading of the tree screen readers see of this process, by a separate process while this
// one keeps answering; empty when the reader could not reach the bus.
std::string readTree(std::string& errors) {
  GError* error = nullptr;
  const std::string pid = std::to_string(getpid());
  GSubprocess* process =
      g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
                       &error, "/usr/bin/python3", TILVESEN_ATSPI_TREE, pid.c_str(), nullptr);
  if (process == nullptr) {
    errors += error->message;
    g_error_free(error);
    return {};
  }
  struct Result {
    bool done = false;
    std::string out;
    std::string err;
  } result;
  // Asynchronous, because a blocking wait would stop the main loop while the helper is waiting for
  // answers from it.
  g_subprocess_communicate_utf8_async(
      process, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* r = static_cast<Result*>(data);
        char* out = nullptr;
        char* err = nullptr;
        // If this fails, both texts stay empty but done is still set, so the wait ends at once and
        // the caller sees an empty reading.
        if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), async, &out, &err, nullptr)) {
          r->out = out != nullptr ? out : "";
          r->err = err != nullptr ? err : "";
        }
        g_free(out);
        g_free(err);
        r->done = true;
      },
      &result);
  iterateUntil([&] { return result.done; }, 20000);
  g_object_unref(process);
  errors += result.err;
  return result.out;
}

// The tree screen readers see of this process. A reader started while many test processes
// register with the accessibility bus at once can fail to connect; it is started again then.
std::vector<Node> accessibleTree() {
  std::string errors;
  std::string out;
  // At most four readings, 500 ms apart. The messages of failed ones pile up in errors and are
  // shown only if none gave a tree.
  for (int attempt = 0; attempt < 4 && out.empty(); ++attempt) {
    if (attempt > 0) {
      iterateUntil([] { return false; }, 500);
    }
    out = readTree(errors);
  }
  if (out.empty()) {
    ADD_FAILURE() << "no accessibility tree for this process: " << errors;
  }
  std::vector<Node> nodes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    Node node;
    std::string depth;
    std::getline(fields, depth, '\t');
    std::getline(fields, node.role, '\t');
    // No delimiter here: the name is the rest of the line, further tabs included, and may be
    // empty.
    std::getline(fields, node.name);
    // stoi throws on text that does not start with a number, so each line must begin with its
    // depth.
    node.depth = std::stoi(depth);
    nodes.push_back(node);
  }
  return nodes;
}

std::vector<Node> withRole(const std::vector<Node>& nodes, const std::string& role) {
  std::vector<Node> found;
  for (const Node& node : nodes) {
    if (node.role == role) {
      found.push_back(node);
    }
  }
  return found;
}

bool hasRole(const std::vector<Node>& nodes, const std::string& role) { return !withRole(nodes, role).empty(); }

// A node of depth 2 with role push button and name Try again becomes four spaces and then push
// button 'Try again'.
std::string dump(const std::vector<Node>& nodes) {
  std::string text;
  for (const Node& node : nodes) {
    text += std::string(static_cast<size_t>(node.depth) * 2, ' ') + node.role + " '" + node.name + "'\n";
  }
  return text;
}

TEST(StatusViewAccessibility, OneHeadingTheButtonsByNameAndNoPictogram) {
  const AppLocalizations& l = lookupAppLocalizations("en");
  GtkWidget* view = StatusView::create(
      LoadError(LoadErrorKind::notFound, "HTTP 404"), l, [] {}, [] {}, [] {});
  ShownWindow shown(view, 900, 700);
  const std::vector<Node> tree = accessibleTree();
  ASSERT_FALSE(tree.empty());

  const std::vector<Node> headings = withRole(tree, "heading");
  ASSERT_EQ(headings.size(), 1u) << dump(tree);
  EXPECT_EQ(headings[0].name, "Page not found");
  const std::vector<Node> buttons = withRole(tree, "push button");
  ASSERT_EQ(buttons.size(), 2u) << dump(tree);
  EXPECT_EQ(buttons[0].name, "Try again");
  EXPECT_EQ(buttons[1].name, "Go to home page");
  EXPECT_FALSE(hasRole(tree, "image")) << dump(tree);
  // The pictogram's glyph is nowhere in the tree.
  for (const Node& node : tree) {
    EXPECT_EQ(node.name.find("\xee\xa9\xb6"), std::string::npos) << dump(tree);
  }
}

TEST(LoadingViewAccessibility, OneLabelledLiveNodeWithNothingInside) {
  GtkWidget* view = LoadingView::create(Brightness::light, lookupAppLocalizations("tr"), [] {});
  ShownWindow shown(view, 800, 600);
  const std::vector<Node> tree = accessibleTree();
  ASSERT_FALSE(tree.empty());
  // The size of the tree stands for "not found yet": a second match finds it already replaced by
  // an index and fails, and no match at all fails the ASSERT_LT below.
  size_t at = tree.size();
  for (size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].name == "Tilvesen yükleniyor") {
      EXPECT_EQ(at, tree.size()) << "labelled twice\n" << dump(tree);
      at = i;
    }
  }
  ASSERT_LT(at, tree.size()) << dump(tree);
  EXPECT_EQ(tree[at].role, "alert");
  // Nothing below it: no spinner, no mascot.
  EXPECT_TRUE(at + 1 == tree.size() || tree[at + 1].depth <= tree[at].depth) << dump(tree);
  EXPECT_FALSE(hasRole(tree, "image")) << dump(tree);
}

}  // namespace
}  // namespace tilvesen
