#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tilvesen::engine {

class EncodableValue;

// Orders values by type, then by content. Declared here and defined out of line: the variant's own
// three-way comparison cannot be instantiated for a type that contains itself.
struct EncodableValueLess {
  bool operator()(const EncodableValue& a, const EncodableValue& b) const;
};

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue, EncodableValueLess>;

// A value of the standard codec. Strings hold their bytes exactly as received;
// readers that need text validate UTF-8 themselves.
using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      std::vector<uint8_t>, EncodableList, EncodableMap>;

class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  using EncodableVariant::operator=;

  EncodableValue() = default;
  // Without these, a string literal would pick bool.
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}
  EncodableValue& operator=(const char* text) {
    *this = std::string(text);
    return *this;
  }

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  template <typename T>
  const T* GetIf() const {
    return std::get_if<T>(static_cast<const EncodableVariant*>(this));
  }
  template <typename T>
  T* GetIf() {
    return std::get_if<T>(static_cast<EncodableVariant*>(this));
  }

  // Either integer width, as the caller may send colours as 64-bit values.
  std::optional<int64_t> AsInteger() const;

  // A map member by string key, or nullptr.
  const EncodableValue* Find(const std::string& key) const;
};

}  // namespace tilvesen::engine
