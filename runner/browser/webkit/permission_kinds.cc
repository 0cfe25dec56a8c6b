/*
 * Translates an engine permission request into the browser's own kinds by testing its GObject
 * type, with a single unknown entry as the fallback.
 */
#include "browser/webkit/permission_kinds.h"

namespace tilvesen::browser {

std::vector<PermissionKind> PermissionKindsOf(WebKitPermissionRequest* request) {
  std::vector<PermissionKind> kinds;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Screen capture is reported as unknown, ahead of the devices below.
    if (webkit_user_media_permission_is_for_display_device(media)) {
      kinds.push_back(PermissionKind::UnknownPermission);
    }
    // Separate tests, not a chain: a request for both devices yields Microphone, then Camera.
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      kinds.push_back(PermissionKind::Microphone);
    }
    if (webkit_user_media_permission_is_for_video_device(media)) {
      kinds.push_back(PermissionKind::Camera);
    }
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::Geolocation);
  } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::Notifications);
  } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    kinds.push_back(PermissionKind::ClipboardRead);
  }
  // Empty here means an unlisted request type, or user media that reports no device.
  if (kinds.empty()) {
    kinds.push_back(PermissionKind::UnknownPermission);
  }
  return kinds;
}

}  // namespace tilvesen::browser
