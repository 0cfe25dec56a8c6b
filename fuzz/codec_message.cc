// The message decoder on arbitrary bytes: never a crash, and whatever it accepts encodes to bytes
// that decode again to the same encoding.
#include <cstddef>
#include <cstdint>

#include "engine/standard_codec.h"
#include "fuzz_check.h"

using tilvesen::engine::StandardMessageCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto value = StandardMessageCodec::Decode(data, size);
  if (!value) {
    return 0;
  }
  // Compared as bytes: a NaN never equals itself as a value.
  const auto encoded = StandardMessageCodec::Encode(*value);
  const auto again = StandardMessageCodec::Decode(encoded);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(StandardMessageCodec::Encode(*again) == encoded);
  return 0;
}
