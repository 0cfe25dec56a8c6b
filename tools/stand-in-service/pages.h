#pragma once

#include "hosts.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tilvesen::stand_in {

struct Page {
  Page() = default;
  Page(int code, std::string type, std::string text, std::vector<std::pair<std::string, std::string>> extra = {})
      : status(code), contentType(std::move(type)), body(std::move(text)), headers(std::move(extra)) {}

  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The fixed content of the site. Every page is compiled in; no request path ever names a file.
class Pages {
 public:
  explicit Pages(const Hosts& hosts) : hosts_(hosts) {}

  // A page of the service's main or www host, or none for an unknown path.
  std::optional<Page> Main(std::string_view path) const;
  // The simple page every path of a sign-in frame host or the foreign host shows.
  Page Other(std::string_view host, std::string_view path) const;
  Page NotFound() const;
  Page Status(int status) const;
  Page BadSignInRequest() const;
  // A file to be saved: text offered as an attachment named `name` (as given, hostile or not; none
  // when empty), or a body of a type no browser shows.
  Page Attachment(std::string_view name) const;
  Page UnshownFile() const;
  // Loads, reports {"kind":"hang"}, and once that report is answered never yields again.
  Page Hanging() const;

 private:
  std::string Home() const;
  std::string Appearance() const;
  std::string Links() const;
  std::string Frames() const;
  std::string Camera() const;
  std::string Location() const;
  std::string Bridge() const;
  std::string Downloads() const;
  std::string Writing() const;
  std::string Document(std::string_view title, std::string_view body) const;

  const Hosts& hosts_;
};

}  // namespace tilvesen::stand_in
