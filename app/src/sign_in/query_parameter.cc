#include "src/sign_in/query_parameter.h"

#include <glib.h>

namespace tilvesen {

std::optional<std::string> singleQueryParameter(std::string_view query, std::string_view name) {
  const std::string text(query);
  GUriParamsIter iter;
  g_uri_params_iter_init(&iter, text.c_str(), static_cast<gssize>(text.size()), "&", G_URI_PARAMS_NONE);
  std::optional<std::string> found;
  for (;;) {
    gchar* key = nullptr;
    gchar* value = nullptr;
    GError* error = nullptr;
    const gboolean more = g_uri_params_iter_next(&iter, &key, &value, &error);
    if (error != nullptr) {
      g_error_free(error);
      return std::nullopt;
    }
    if (!more) {
      break;
    }
    const bool match = name == key;
    if (match && found) {
      g_free(key);
      g_free(value);
      return std::nullopt;
    }
    if (match) {
      found.emplace(value);
    }
    g_free(key);
    g_free(value);
  }
  return found;
}

}  // namespace tilvesen
