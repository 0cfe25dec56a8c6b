// The loopback receiver's request handling on arbitrary bytes from a client on its port. "{port}" in
// an input stands for the bound port, which differs from run to run. Beyond "no crash": every answer
// carries the security headers; a refusal is an empty 404; a request is accepted exactly when a plain
// reading of it (below, independent of the server's parser) finds a GET of /google-sign-in, one Host
// header naming 127.0.0.1 and the bound port, and the state exactly once in the query; an accepted
// request's URL is the result and nothing after it is accepted.
#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "src/sign_in/loopback_receiver.h"

namespace {

using namespace std::chrono_literals;
using tilvesen::LoopbackPage;
using tilvesen::LoopbackReceiver;

const std::string kState(43, 'A');
constexpr std::string_view kPath = "/google-sign-in";

std::string WithPort(const uint8_t* data, size_t size, int port) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string marker = "{port}";
  const std::string value = std::to_string(port);
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
  return text;
}

// Sends the bytes, ends the sending side and reads the answer, while the main loop serves.
std::string Exchange(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  // From another loopback address: the closed connections this end waits out hold ports of
  // 127.0.0.2, never one the next receiver may bind on 127.0.0.1.
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
  bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
    close(fd);
    return {};
  }
  std::string answer;
  size_t sent = 0;
  bool shut = false;
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    if (sent < request.size()) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINPROGRESS && errno != ENOTCONN) {
        sent = request.size();
      }
    }
    char buffer[4096];
    const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got > 0) {
      answer.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != ENOTCONN)) {
      break;
    }
    // The end of the request only once the receiver has nothing left to do and has not answered:
    // where it answers and closes first, this end resets below, and the receiver's port is left with
    // no closed connection to wait out (tens of thousands of those a minute fill the port range).
    if (sent == request.size() && !shut && answer.empty() && !g_main_context_pending(nullptr)) {
      shutdown(fd, SHUT_WR);
      shut = true;
    }
  }
  const linger reset{.l_onoff = 1, .l_linger = 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
  close(fd);
  return answer;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Only spaces and tabs: a carriage return inside the request line is part of the target.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The path with "." and ".." segments resolved, as the server's URL parser resolves them.
std::string WithoutDotSegments(std::string_view in) {
  std::string out;
  const auto dropLast = [&out] { out.erase(std::min(out.rfind('/'), out.size())); };
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./") || in.starts_with("/./")) {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../")) {
      in.remove_prefix(3);
      dropLast();
    } else if (in == "/..") {
      in = "/";
      dropLast();
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      const size_t segmentEnd = std::min(in.find('/', 1), in.size());
      out += in.substr(0, segmentEnd);
      in.remove_prefix(segmentEnd);
    }
  }
  return out;
}

// Percent-decoding; none for a broken escape or a decoded NUL. The bytes need not be UTF-8.
std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      return std::nullopt;
    }
    const char c = static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    if (c == '\0') {
      return std::nullopt;
    }
    out += c;
    i += 2;
  }
  return out;
}

// One "&"-separated pair as the receiver reads it: each on its own; without "=" its value is
// empty; a name or value with a broken escape is unreadable (none).
struct Pair {
  std::optional<std::string> key;
  std::optional<std::string> value;
  friend bool operator==(const Pair&, const Pair&) = default;
};
using Params = std::vector<Pair>;

Params Read(std::string_view query) {
  Params params;
  for (size_t at = 0; at <= query.size();) {
    const size_t next = std::min(query.find('&', at), query.size());
    const std::string_view pair = query.substr(at, next - at);
    at = next + 1;
    if (pair.empty()) {
      continue;  // nothing in it: neither the receiver nor a server that spells the query anew keeps it
    }
    const size_t equals = pair.find('=');
    params.push_back({Decode(pair.substr(0, equals)),
                      equals == std::string_view::npos ? std::optional<std::string>("")
                                                       : Decode(pair.substr(equals + 1))});
  }
  return params;
}

// The request's raw query, when it is the one a sign-in ends with, read from the bytes with the
// request line ending at `end`. The server takes a line without a version as HTTP/1.0, and skips a
// header line without a colon.
std::optional<std::string> RightQuery(const std::string& request, int port, size_t end) {
  if (end == std::string::npos) {
    return std::nullopt;
  }
  // Any run of spaces and tabs separates the line's parts.
  std::string_view line = std::string_view(request).substr(0, end);
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  line = TrimBlanks(line);
  const size_t methodEnd = line.find_first_of(" \t");
  if (methodEnd == std::string_view::npos || line.substr(0, methodEnd) != "GET") {
    return std::nullopt;
  }
  std::string_view target = TrimBlanks(line.substr(methodEnd));
  const size_t last = target.find_last_of(" \t");
  if (last != std::string_view::npos && target.substr(last + 1).starts_with("HTTP/1.")) {
    target = TrimBlanks(target.substr(0, last));
  } else if (target.find_first_of(" \t") != std::string_view::npos) {
    return std::nullopt;
  }
  target = target.substr(0, target.find('#'));
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos || WithoutDotSegments(target.substr(0, mark)) != kPath) {
    return std::nullopt;
  }
  const std::string_view query = target.substr(mark + 1);
  const Params params = Read(query);
  const auto states = std::count_if(params.begin(), params.end(), [](const Pair& p) { return p.key == "state"; });
  if (states != 1 || std::find(params.begin(), params.end(), Pair{"state", kState}) == params.end()) {
    return std::nullopt;
  }
  // The head's lines; one that starts with a space or tab continues the line before it, whatever
  // that line is. Lines without a colon are no fields.
  std::vector<std::string> lines;
  for (size_t at = end + 1; at < request.size();) {
    const size_t next = std::min(request.find('\n', at), request.size());
    const std::string_view line = std::string_view(request).substr(at, next - at);
    at = next + 1;
    // Only a line with nothing before its line end ends the head; "\r\r" is a line without a colon.
    if (line.empty() || line == "\r") {
      break;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
      lines.back() = std::string(Trim(lines.back())) + " " + std::string(Trim(line));
    } else {
      lines.emplace_back(line);
    }
  }
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& line : lines) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      fields.emplace_back(Lower(line.substr(0, colon)), std::string(Trim(std::string_view(line).substr(colon + 1))));
    }
  }
  int hosts = 0;
  bool hostRight = false;
  for (const auto& [name, value] : fields) {
    if (name == "host") {
      ++hosts;
      hostRight = Trim(value) == "127.0.0.1:" + std::to_string(port);
    }
  }
  if (hosts != 1 || !hostRight) {
    return std::nullopt;
  }
  return std::string(query);
}

}  // namespace

// libsoup 3.2's request-line parser leaks a string it has read when a later header line is
// malformed, before any of the receiver's code runs. Its frames carry no frame pointers, so only the
// slow unwinder sees far enough to tell that leak from one of ours.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
// Also GLib's one-time allocations in its library constructor, which the exit check of a long run
// can miss the pointer to.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:soup_headers_parse_request\nleak:_dl_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) {
    return 0;
  }
  LoopbackReceiver receiver(kState, LoopbackPage::forLanguage("en"), {.requestDeadline = 500ms});
  const int port = receiver.start();
  const std::string request = WithPort(data, size, port);
  std::string answer = Exchange(port, request);
  const auto until = std::chrono::steady_clock::now() + 1s;
  while (!receiver.finished() && answer.find(" 200 ") != std::string::npos &&
         std::chrono::steady_clock::now() < until) {
    g_main_context_iteration(nullptr, FALSE);
  }
  // Empty lines before the request line are skipped. Where a line feed comes before the version, the
  // server may end the request line at either.
  const std::string read = request.substr(std::min(request.find_first_not_of("\r\n"), request.size()));
  const size_t version = std::min(read.find(" HTTP/1."), read.find("\tHTTP/1."));
  const std::optional<std::string> early = RightQuery(read, port, read.find('\n'));
  const std::optional<std::string> late =
      RightQuery(read, port, version == std::string::npos ? version : read.find('\n', version));
  const std::optional<std::string> right = early ? early : late;
  // An interim answer ("100 Continue", when the client asks for one) comes before the answer.
  while (Lower(answer.substr(0, 10)).starts_with("http/1.") && answer.size() > 9 && answer[9] == '1' &&
         answer.find("\r\n\r\n") != std::string::npos) {
    answer.erase(0, answer.find("\r\n\r\n") + 4);
  }
  const size_t split = answer.find("\r\n\r\n");
  const std::string head = Lower(answer.substr(0, split));
  if (head.rfind("http/1.", 0) != 0) {
    FUZZ_CHECK(!receiver.finished());
    return 0;
  }
  FUZZ_CHECK(head.find("\r\ncache-control: no-store") != std::string::npos);
  FUZZ_CHECK(head.find("\r\nreferrer-policy: no-referrer") != std::string::npos);
  FUZZ_CHECK(head.find("\r\ncontent-security-policy: default-src 'none'") != std::string::npos);
  FUZZ_CHECK(head.find("\r\nx-content-type-options: nosniff") != std::string::npos);
  const bool accepted = head.compare(8, 5, " 200 ") == 0;
  FUZZ_CHECK(accepted == receiver.finished());
  if (accepted) {
    FUZZ_CHECK(right.has_value());
    auto result = receiver.result();
    FUZZ_CHECK(result.await_ready());
    // The URL may spell the query differently, but it must read the same.
    const std::optional<std::string> url = result.await_resume();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port) + std::string(kPath) + "?";
    FUZZ_CHECK(url && url->starts_with(prefix));
    const Params params = Read(std::string_view(*url).substr(prefix.size()));
    FUZZ_CHECK((early && params == Read(*early)) || (late && params == Read(*late)));
    // The receiver is done: the same request again finds nobody listening.
    FUZZ_CHECK(Exchange(port, request).empty());
  } else if (head.compare(8, 5, " 404 ") == 0) {
    // The server read the request and handed it over, yet refused it.
    FUZZ_CHECK(!early || !late);
    FUZZ_CHECK(split != std::string::npos && split + 4 == answer.size());
  }
  return 0;
}
