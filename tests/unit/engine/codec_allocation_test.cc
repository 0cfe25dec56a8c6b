// How much the message decoder allocates for hostile input, counted by a replaced operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/standard_codec.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> allocated{0};

}  // namespace

void* operator new(size_t size) {
  if (counting) {
    allocated += size;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tilvesen::engine {
namespace {

size_t AllocatedByDecoding(const std::vector<uint8_t>& bytes) {
  allocated = 0;
  counting = true;
  const bool decoded = StandardMessageCodec::Decode(bytes).has_value();
  counting = false;
  EXPECT_FALSE(decoded);
  return allocated;
}

// Lists nested to the depth limit, each claiming as many items as bytes remain, then nulls.
std::vector<uint8_t> NestedClaims(size_t fill) {
  const int levels = kMaxNestingDepth;
  std::vector<uint8_t> bytes;
  for (int level = 0; level < levels; ++level) {
    const auto remaining = static_cast<uint32_t>((levels - level - 1) * 6 + fill);
    bytes.insert(bytes.end(), {12, 255, static_cast<uint8_t>(remaining), static_cast<uint8_t>(remaining >> 8),
                               static_cast<uint8_t>(remaining >> 16), static_cast<uint8_t>(remaining >> 24)});
  }
  bytes.insert(bytes.end(), fill, 0);
  return bytes;
}

TEST(CodecAllocation, StaysProportionalToTheMessage) {
  const auto bytes = NestedClaims(64 * 1024);
  // Every decoded null is one value; growing a list at most doubles that.
  const size_t bound = 4 * sizeof(EncodableValue) * bytes.size();
  EXPECT_LT(AllocatedByDecoding(bytes), bound);
}

}  // namespace
}  // namespace tilvesen::engine
