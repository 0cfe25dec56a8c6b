// The host's UTF-8 reader: validation, repair and UTF-16 length agree with each other and with
// GLib's converter, which shares no code with it.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/utf8.h"

namespace {

using tilvesen::host::IsValidUtf8;
using tilvesen::host::ToValidUtf8;
using tilvesen::host::Utf16Length;
using tilvesen::host::Utf8SequenceAt;

// GLib stops at a NUL byte, so texts holding one are compared by the reader's own rules only.
long GLibUtf16Length(std::string_view text) {
  glong written = 0;
  gunichar2* converted = g_utf8_to_utf16(text.data(), static_cast<glong>(text.size()), nullptr, &written, nullptr);
  if (converted == nullptr) {
    return -1;
  }
  g_free(converted);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool hasNul = std::memchr(data, 0, size) != nullptr;

  const bool valid = IsValidUtf8(text);
  const std::string repaired = ToValidUtf8(text);
  FUZZ_CHECK(IsValidUtf8(repaired));
  FUZZ_CHECK(valid == (repaired == text));
  FUZZ_CHECK(Utf16Length(repaired) == Utf16Length(text));
  FUZZ_CHECK(Utf16Length(text) <= text.size());

  // Each ill-formed byte became three bytes of U+FFFD; everything else was kept.
  size_t i = 0;
  size_t kept = 0;
  size_t replaced = 0;
  while (i < text.size()) {
    const auto sequence = Utf8SequenceAt(text, i);
    if (sequence.length == 0) {
      ++replaced;
      ++i;
      continue;
    }
    FUZZ_CHECK(sequence.length <= 4 && i + sequence.length <= text.size());
    if (!hasNul) {
      FUZZ_CHECK(g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(sequence.length)) == sequence.code);
    }
    kept += sequence.length;
    i += sequence.length;
  }
  FUZZ_CHECK(repaired.size() == kept + 3 * replaced);
  FUZZ_CHECK(valid == (replaced == 0));

  if (!hasNul) {
    FUZZ_CHECK(valid == static_cast<bool>(g_utf8_validate_len(text.data(), text.size(), nullptr)));
    FUZZ_CHECK(GLibUtf16Length(repaired) == static_cast<long>(Utf16Length(text)));
  }
  return 0;
}
