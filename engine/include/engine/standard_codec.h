#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/encodable_value.h"

namespace tilvesen::engine {

// Bounds on what a decoder accepts; hostile input fails instead of recursing or allocating without end.
inline constexpr int kMaxNestingDepth = 64;

// The standard message codec: one value per message.
class StandardMessageCodec {
 public:
  static std::vector<uint8_t> Encode(const EncodableValue& value);
  // nullopt when the bytes are not exactly one well-formed value.
  static std::optional<EncodableValue> Decode(const uint8_t* data, size_t size);
  static std::optional<EncodableValue> Decode(const std::vector<uint8_t>& bytes) {
    return Decode(bytes.data(), bytes.size());
  }
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// A reply as the caller sees it. kMissingHandler is reported by the messenger when nobody
// listens on the channel; the other kinds come from the handler.
struct MethodReply {
  enum class Kind { kSuccess, kError, kNotImplemented, kMissingHandler };

  Kind kind = Kind::kNotImplemented;
  EncodableValue value;  // the result, or the error details
  std::string errorCode;
  std::string errorMessage;

  bool IsSuccess() const { return kind == Kind::kSuccess; }
  static MethodReply Success(EncodableValue value = {});
  static MethodReply Error(std::string code, std::string message = {}, EncodableValue details = {});
  static MethodReply NotImplemented();
  static MethodReply MissingHandler();
};

// The standard method codec: a call is the method name followed by its argument; a success
// envelope is 0 + value, an error envelope is 1 + code + message + details, and an empty
// message means "not implemented".
class StandardMethodCodec {
 public:
  static std::vector<uint8_t> EncodeMethodCall(const MethodCall& call);
  static std::optional<MethodCall> DecodeMethodCall(const uint8_t* data, size_t size);

  static std::vector<uint8_t> EncodeSuccess(const EncodableValue& value);
  static std::vector<uint8_t> EncodeError(const std::string& code, const std::string& message,
                                          const EncodableValue& details);
  // Decodes an envelope; an empty message is "not implemented"; undecodable bytes are an error reply.
  static MethodReply DecodeReply(const uint8_t* data, size_t size);
};

}  // namespace tilvesen::engine
