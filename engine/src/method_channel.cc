/*
 * Carries method calls over a binary messenger, encoded by StandardMethodCodec and sent under the
 * channel's name. An incoming call is decoded, passed to the handler and answered through a
 * MethodResult; for an outgoing one, the reply bytes are turned back into a MethodReply.
 */
#include "engine/method_channel.h"

#include <cstdio>

namespace tilvesen::engine {

void MethodResult::Success(const EncodableValue& value) const {
  if (!Replied()) {
    responder_.Send(StandardMethodCodec::EncodeSuccess(value));
  }
}

void MethodResult::Error(const std::string& code, const std::string& message, const EncodableValue& details) const {
  if (!Replied()) {
    responder_.Send(StandardMethodCodec::EncodeError(code, message, details));
  }
}

// An empty reply is what DecodeReply reads as not implemented.
void MethodResult::NotImplemented() const { responder_.Send({}); }

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
  // A channel that only sends must not remove a handler another channel registered under the same
  // name.
  if (hasHandler_) {
    messenger_.SetMessageHandler(name_, nullptr);
  }
}

void MethodChannel::SetMethodCallHandler(MethodCallHandler handler) {
  hasHandler_ = static_cast<bool>(handler);
  if (!handler) {
    messenger_.SetMessageHandler(name_, nullptr);
    return;
  }
  messenger_.SetMessageHandler(
      name_, [name = name_, handler = std::move(handler)](std::vector<uint8_t> message, BinaryResponder responder) {
        auto call = StandardMethodCodec::DecodeMethodCall(message.data(), message.size());
        if (!call) {
          std::fprintf(stderr, "Unable to construct method call from message on channel %s\n", name.c_str());
          // The caller still gets an answer, the empty one, instead of waiting for a reply.
          responder.Send({});
          return;
        }
        handler(*call, MethodResult(std::move(responder)));
      });
}

void MethodChannel::InvokeMethod(const std::string& method, EncodableValue arguments, MethodReplyHandler onReply) {
  auto message = StandardMethodCodec::EncodeMethodCall(MethodCall{method, std::move(arguments)});
  BinaryReply reply;
  if (onReply) {
    reply = [onReply = std::move(onReply)](std::optional<std::vector<uint8_t>> bytes) {
      // Absent bytes become a missing handler, while an empty vector goes on to DecodeReply and
      // becomes not implemented.
      if (!bytes) {
        onReply(MethodReply::MissingHandler());
        return;
      }
      onReply(StandardMethodCodec::DecodeReply(bytes->data(), bytes->size()));
    };
  }
  messenger_.Send(name_, std::move(message), std::move(reply));
}

}  // namespace tilvesen::engine
