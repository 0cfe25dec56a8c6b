#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/standard_codec.h"

namespace tilvesen::engine {

// The handler's side of one call: exactly one of the three replies is sent; later ones are
// ignored, and a result dropped without a reply answers "not implemented".
class MethodResult {
 public:
  explicit MethodResult(BinaryResponder responder) : responder_(std::move(responder)) {}

  void Success(const EncodableValue& value = {}) const;
  void Error(const std::string& code, const std::string& message = {}, const EncodableValue& details = {}) const;
  void NotImplemented() const;
  bool Replied() const { return responder_.Sent(); }

 private:
  BinaryResponder responder_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;
using MethodReplyHandler = std::function<void(MethodReply reply)>;

// A named channel on a messenger, using the standard method codec. The handler it installed is
// removed when the channel is destroyed.
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name);
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& Name() const { return name_; }

  void SetMethodCallHandler(MethodCallHandler handler);
  void InvokeMethod(const std::string& method, EncodableValue arguments = {}, MethodReplyHandler onReply = nullptr);

 private:
  BinaryMessenger& messenger_;
  std::string name_;
  bool hasHandler_ = false;
};

}  // namespace tilvesen::engine
