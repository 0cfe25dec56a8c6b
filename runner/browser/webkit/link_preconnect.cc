/*
 * Looks a feature up by its identifier and disables it in the given settings; if the engine has
 * none by that name, nothing changes.
 */
#include "browser/webkit/link_preconnect.h"

#include <cstring>

namespace tilvesen::browser {

void TurnOffLinkPreconnect(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::strcmp(webkit_feature_get_identifier(feature), "LinkPreconnect") == 0) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
  // The features belong to the list, so it is released only after the loop.
  webkit_feature_list_unref(features);
}

}  // namespace tilvesen::browser
