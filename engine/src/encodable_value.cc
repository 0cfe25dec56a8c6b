/*
 * Orders encodable values so that they can serve as map keys, and reads them back by integer width
 * or string key. The type held is compared first, so int32 5 and int64 5 are two different keys.
 */
#include "engine/encodable_value.h"

#include <algorithm>

namespace tilvesen::engine {

bool EncodableValueLess::operator()(const EncodableValue& a, const EncodableValue& b) const {
  if (a.index() != b.index()) {
    return a.index() < b.index();
  }
  // Both values hold the same alternative from here on, so the second GetIf cannot return null. A
  // list that is a prefix of a longer one sorts before it.
  if (const auto* list = a.GetIf<EncodableList>()) {
    const auto& other = *b.GetIf<EncodableList>();
    return std::lexicographical_compare(list->begin(), list->end(), other.begin(), other.end(), *this);
  }
  if (const auto* map = a.GetIf<EncodableMap>()) {
    const auto& other = *b.GetIf<EncodableMap>();
    return std::lexicographical_compare(map->begin(), map->end(), other.begin(), other.end(),
                                        [this](const auto& x, const auto& y) {
                                          if ((*this)(x.first, y.first)) {
                                            return true;
                                          }
                                          if ((*this)(y.first, x.first)) {
                                            return false;
                                          }
                                          return (*this)(x.second, y.second);
                                        });
  }
  return std::visit(
      [&b](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, EncodableMap>) {
          return false;  // handled above
        } else {
          return x < *std::get_if<T>(static_cast<const EncodableVariant*>(&b));
        }
      },
      static_cast<const EncodableVariant&>(a));
}

// Callers need not care which width a number was stored in. Other types, doubles included, give
// nullopt.
std::optional<int64_t> EncodableValue::AsInteger() const {
  if (const auto* narrow = GetIf<int32_t>()) {
    return *narrow;
  }
  if (const auto* wide = GetIf<int64_t>()) {
    return *wide;
  }
  return std::nullopt;
}

// The result points into this value's map, so it is usable only while that entry exists.
const EncodableValue* EncodableValue::Find(const std::string& key) const {
  const auto* map = GetIf<EncodableMap>();
  if (map == nullptr) {
    return nullptr;
  }
  auto it = map->find(EncodableValue(key));
  return it == map->end() ? nullptr : &it->second;
}

}  // namespace tilvesen::engine
