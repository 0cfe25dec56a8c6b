// The method call and reply decoders on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "engine/standard_codec.h"
#include "fuzz_check.h"

using tilvesen::engine::MethodReply;
using tilvesen::engine::StandardMessageCodec;
using tilvesen::engine::StandardMethodCodec;

// Gives the same bytes to both decoders, independently of each other, and sends whatever they
// accept through a second round trip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const auto call = StandardMethodCodec::DecodeMethodCall(data, size)) {
    // Not compared with the input itself: nonzero padding or a short size in its long form is
    // accepted but written differently.
    const auto encoded = StandardMethodCodec::EncodeMethodCall(*call);
    const auto again = StandardMethodCodec::DecodeMethodCall(encoded.data(), encoded.size());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->method == call->method);
    FUZZ_CHECK(StandardMessageCodec::Encode(again->arguments) == StandardMessageCodec::Encode(call->arguments));
  }

  const MethodReply reply = StandardMethodCodec::DecodeReply(data, size);
  // This kind has no form on the wire, so decoding must not produce it.
  FUZZ_CHECK(reply.kind != MethodReply::Kind::kMissingHandler);
  // Empty input must mean "not implemented"; the reverse is not checked.
  FUZZ_CHECK(size != 0 || reply.kind == MethodReply::Kind::kNotImplemented);
  if (reply.kind == MethodReply::Kind::kSuccess) {
    const auto encoded = StandardMethodCodec::EncodeSuccess(reply.value);
    const MethodReply again = StandardMethodCodec::DecodeReply(encoded.data(), encoded.size());
    FUZZ_CHECK(again.kind == MethodReply::Kind::kSuccess);
    FUZZ_CHECK(StandardMessageCodec::Encode(again.value) == StandardMessageCodec::Encode(reply.value));
  }
  // Undecodable input arrives here too, since the decoder reports it as an error reply, and that
  // reply must survive the round trip as well.
  if (reply.kind == MethodReply::Kind::kError) {
    const auto encoded = StandardMethodCodec::EncodeError(reply.errorCode, reply.errorMessage, reply.value);
    const MethodReply again = StandardMethodCodec::DecodeReply(encoded.data(), encoded.size());
    FUZZ_CHECK(again.kind == MethodReply::Kind::kError);
    FUZZ_CHECK(again.errorCode == reply.errorCode && again.errorMessage == reply.errorMessage);
    FUZZ_CHECK(StandardMessageCodec::Encode(again.value) == StandardMessageCodec::Encode(reply.value));
  }
  return 0;
}
