/*
 * Turns EncodableValue trees into tagged little-endian bytes and back, and builds method calls and
 * replies on top of them. Writer appends to a borrowed vector, Reader walks a borrowed buffer by
 * position, and both recurse through Value for lists and maps. A call is two values in a row; a
 * reply is an envelope byte followed by one value on success or three on error. Input is accepted
 * only when its last byte has been consumed, and an empty reply stands for "not implemented".
 */
#include "engine/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tilvesen::engine {
namespace {

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

// The first byte of a value. Reader::Value refuses numbers that have no entry here, such as 5.
enum Type : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kByteList = 8,
  kList = 12,
  kMap = 13,
};

constexpr uint8_t kEnvelopeSuccess = 0;
constexpr uint8_t kEnvelopeError = 1;

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  void Byte(uint8_t b) { out_.push_back(b); }

  // Copies the value's memory as it stands, so the byte order on the wire rests on the
  // little-endian assertion above.
  template <typename T>
  void Raw(T v) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out_.insert(out_.end(), bytes, bytes + sizeof(T));
  }

  // Up to 253 the size is the byte itself; 254 and 255 announce a 16-bit or 32-bit size after
  // them. So 300 becomes 254, 44, 1. Reader::Size must use the same limits.
  void Size(size_t n) {
    if (n < 254) {
      Byte(static_cast<uint8_t>(n));
    } else if (n <= 0xffff) {
      Byte(254);
      Raw(static_cast<uint16_t>(n));
    } else {
      Byte(255);
      Raw(static_cast<uint32_t>(n));
    }
  }

  // Pads by the offset in the whole output, not in the current value. A double on its own has its
  // tag at offset 0, seven zero bytes, and its data at offset 8; after an envelope byte the tag is
  // at 1 and six zeros suffice.
  void Align(size_t alignment) {
    while (out_.size() % alignment != 0) {
      Byte(0);
    }
  }

  void Value(const EncodableValue& value) {
    // The type held picks the Write overload. Lists and maps call Value again for their items, so
    // nesting needs no code of its own.
    std::visit([this](const auto& v) { Write(v); }, static_cast<const EncodableVariant&>(value));
  }

 private:
  void Write(std::monostate) { Byte(kNull); }
  void Write(bool b) { Byte(b ? kTrue : kFalse); }
  void Write(int32_t v) {
    Byte(kInt32);
    Raw(v);
  }
  void Write(int64_t v) {
    Byte(kInt64);
    Raw(v);
  }
  void Write(double v) {
    Byte(kFloat64);
    Align(8);
    Raw(v);
  }
  void Write(const std::string& s) {
    Byte(kString);
    Size(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void Write(const std::vector<uint8_t>& bytes) {
    Byte(kByteList);
    Size(bytes.size());
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  void Write(const EncodableList& list) {
    Byte(kList);
    Size(list.size());
    for (const auto& item : list) {
      Value(item);
    }
  }
  void Write(const EncodableMap& map) {
    Byte(kMap);
    Size(map.size());
    for (const auto& [key, item] : map) {
      Value(key);
      Value(item);
    }
  }

  // Must outlive the Writer. Each encoder passes an empty vector, because Align takes its size as
  // the offset in the message, and Reader counts from the message's first byte.
  std::vector<uint8_t>& out_;
};

// Every read is bounds-checked; a failed read leaves the reader failed and all later reads fail.
class Reader {
 public:
  // A null pointer counts as an empty buffer whatever size comes with it, so the first read fails
  // before touching it.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

  bool AtEnd() const { return pos_ == size_; }
  // pos_ never passes size_, so this cannot wrap. Reads compare their length with it rather than
  // adding to pos_, since that sum could overflow for a huge length.
  size_t Remaining() const { return size_ - pos_; }

  bool Byte(uint8_t& out) {
    if (Remaining() < 1) {
      return false;
    }
    out = data_[pos_++];
    return true;
  }

  template <typename T>
  bool Raw(T& out) {
    if (Remaining() < sizeof(T)) {
      return false;
    }
    std::memcpy(&out, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  bool Size(size_t& out) {
    uint8_t first = 0;
    if (!Byte(first)) {
      return false;
    }
    if (first < 254) {
      out = first;
      return true;
    }
    if (first == 254) {
      uint16_t n = 0;
      if (!Raw(n)) {
        return false;
      }
      out = n;
      return true;
    }
    uint32_t n = 0;
    if (!Raw(n)) {
      return false;
    }
    out = n;
    return true;
  }

  bool Align(size_t alignment) {
    // The outer modulo turns a full step into none: at position 3 the pad is 5, at position 8 it
    // is 0 rather than 8. The skipped bytes are not required to be zero.
    size_t pad = (alignment - pos_ % alignment) % alignment;
    if (Remaining() < pad) {
      return false;
    }
    pos_ += pad;
    return true;
  }

  // Gives a pointer into the message rather than a copy, valid only as long as the caller's
  // buffer. Value copies the bytes before it returns.
  bool Bytes(size_t n, const uint8_t*& out) {
    if (Remaining() < n) {
      return false;
    }
    out = data_ + pos_;
    pos_ += n;
    return true;
  }

  bool Value(EncodableValue& out, int depth) {
    // Each nested list or map is another call on the stack, so input made of little but list tags
    // must be stopped here. The root has depth 0, and a value at exactly kMaxNestingDepth is still
    // read.
    if (depth > kMaxNestingDepth) {
      return false;
    }
    uint8_t type = 0;
    if (!Byte(type)) {
      return false;
    }
    switch (type) {
      case kNull:
        out = EncodableValue();
        return true;
      case kTrue:
        out = true;
        return true;
      case kFalse:
        out = false;
        return true;
      case kInt32: {
        int32_t v = 0;
        if (!Raw(v)) {
          return false;
        }
        out = v;
        return true;
      }
      case kInt64: {
        int64_t v = 0;
        if (!Raw(v)) {
          return false;
        }
        out = v;
        return true;
      }
      case kFloat64: {
        double v = 0;
        if (!Align(8) || !Raw(v)) {
          return false;
        }
        out = v;
        return true;
      }
      case kString:
      case kByteList: {
        size_t n = 0;
        const uint8_t* bytes = nullptr;
        if (!Size(n) || !Bytes(n, bytes)) {
          return false;
        }
        if (type == kString) {
          out = std::string(reinterpret_cast<const char*>(bytes), n);
        } else {
          out = std::vector<uint8_t>(bytes, bytes + n);
        }
        return true;
      }
      case kList: {
        size_t n = 0;
        // Each item takes at least one byte, so a count beyond the rest is a lie.
        if (!Size(n) || n > Remaining()) {
          return false;
        }
        // No reserve: nested lists each claiming the rest of the message would together
        // allocate the message's size many times over before failing.
        EncodableList list;
        for (size_t i = 0; i < n; ++i) {
          EncodableValue item;
          if (!Value(item, depth + 1)) {
            return false;
          }
          list.push_back(std::move(item));
        }
        // Assigned only once each item has been read, so a list that fails halfway leaves out
        // unchanged.
        out = std::move(list);
        return true;
      }
      case kMap: {
        size_t n = 0;
        // An entry takes at least two bytes, one tag each for key and item. With 5 bytes left, a
        // count of 3 is refused.
        if (!Size(n) || n > Remaining() / 2) {
          return false;
        }
        EncodableMap map;
        for (size_t i = 0; i < n; ++i) {
          EncodableValue key;
          EncodableValue item;
          if (!Value(key, depth + 1) || !Value(item, depth + 1)) {
            return false;
          }
          // For a repeated key the last item wins, so the map can hold fewer entries than the
          // count read.
          map.insert_or_assign(std::move(key), std::move(item));
        }
        out = std::move(map);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> StandardMessageCodec::Encode(const EncodableValue& value) {
  std::vector<uint8_t> out;
  Writer(out).Value(value);
  return out;
}

// No value means the bytes were refused, which callers must keep apart from a decoded null.
std::optional<EncodableValue> StandardMessageCodec::Decode(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  EncodableValue value;
  if (!reader.Value(value, 0) || !reader.AtEnd()) {
    return std::nullopt;
  }
  return value;
}

MethodReply MethodReply::Success(EncodableValue value) {
  MethodReply reply;
  reply.kind = Kind::kSuccess;
  reply.value = std::move(value);
  return reply;
}

MethodReply MethodReply::Error(std::string code, std::string message, EncodableValue details) {
  MethodReply reply;
  reply.kind = Kind::kError;
  reply.errorCode = std::move(code);
  reply.errorMessage = std::move(message);
  // An error's details share the field that holds the result of a success, so kind has to be
  // checked before reading it.
  reply.value = std::move(details);
  return reply;
}

// Relies on a default MethodReply already being of this kind; another default in the struct would
// change what an empty reply means.
MethodReply MethodReply::NotImplemented() { return MethodReply{}; }

MethodReply MethodReply::MissingHandler() {
  MethodReply reply;
  reply.kind = Kind::kMissingHandler;
  return reply;
}

std::vector<uint8_t> StandardMethodCodec::EncodeMethodCall(const MethodCall& call) {
  std::vector<uint8_t> out;
  // One Writer serves both values: padding in the arguments depends on their offset in the call,
  // with the method name counted in.
  Writer writer(out);
  writer.Value(EncodableValue(call.method));
  writer.Value(call.arguments);
  return out;
}

std::optional<MethodCall> StandardMethodCodec::DecodeMethodCall(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  EncodableValue name;
  EncodableValue arguments;
  if (!reader.Value(name, 0) || !reader.Value(arguments, 0) || !reader.AtEnd()) {
    return std::nullopt;
  }
  // A first value of another type refuses the whole call. The pointer leads into name, which gives
  // up its string below.
  auto* method = name.GetIf<std::string>();
  if (method == nullptr) {
    return std::nullopt;
  }
  return MethodCall{std::move(*method), std::move(arguments)};
}

std::vector<uint8_t> StandardMethodCodec::EncodeSuccess(const EncodableValue& value) {
  std::vector<uint8_t> out;
  Writer writer(out);
  writer.Byte(kEnvelopeSuccess);
  writer.Value(value);
  return out;
}

std::vector<uint8_t> StandardMethodCodec::EncodeError(const std::string& code, const std::string& message,
                                                      const EncodableValue& details) {
  std::vector<uint8_t> out;
  Writer writer(out);
  writer.Byte(kEnvelopeError);
  writer.Value(EncodableValue(code));
  // An empty message travels as null, and DecodeReply turns null back into an empty string.
  writer.Value(message.empty() ? EncodableValue() : EncodableValue(message));
  writer.Value(details);
  return out;
}

MethodReply StandardMethodCodec::DecodeReply(const uint8_t* data, size_t size) {
  // Also ensures that the envelope read below has a byte to take, which is why its result is not
  // looked at.
  if (data == nullptr || size == 0) {
    return MethodReply::NotImplemented();
  }
  Reader reader(data, size);
  uint8_t envelope = 0;
  reader.Byte(envelope);
  if (envelope == kEnvelopeSuccess) {
    EncodableValue value;
    if (reader.Value(value, 0) && reader.AtEnd()) {
      return MethodReply::Success(std::move(value));
    }
  } else if (envelope == kEnvelopeError) {
    EncodableValue code;
    EncodableValue message;
    EncodableValue details;
    if (reader.Value(code, 0) && reader.Value(message, 0) && reader.Value(details, 0) && reader.AtEnd()) {
      const auto* codeText = code.GetIf<std::string>();
      const auto* messageText = message.GetIf<std::string>();
      // The code must be a string and the message a string or null; details may be of any type.
      if (codeText != nullptr && (messageText != nullptr || message.IsNull())) {
        return MethodReply::Error(*codeText, messageText ? *messageText : std::string(), std::move(details));
      }
    }
  }
  // An unknown envelope, a cut-off value, leftover bytes and wrong types all end here, so callers
  // get an error reply rather than no reply.
  return MethodReply::Error("decode-error", "Reply could not be decoded");
}

}  // namespace tilvesen::engine
