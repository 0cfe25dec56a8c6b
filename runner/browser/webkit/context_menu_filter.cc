/*
 * Cuts a menu down in place by checking each item's stock action against a fixed list.
 * FilterContextMenu asks IsContextMenuActionKept about each item, calls itself on the submenus of
 * those that stay, and tidies separators last. No state is kept: the two flags come from the
 * caller and pass unchanged through the recursion. Items to remove are collected first and removed
 * afterwards, so the engine's list does not change while it is being walked.
 */
#include "browser/webkit/context_menu_filter.h"

#include <vector>

namespace tilvesen::browser {
namespace {

bool IsSeparator(WebKitContextMenuItem* item) {
  return webkit_context_menu_item_is_separator(item) != FALSE;
}

void DropStraySeparators(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> stray;
  WebKitContextMenuItem* previous = nullptr;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    // `previous` is the last item that stays, so a separator is stray when nothing stays before it
    // or another separator does. With S for a separator, the menu S A S S B S loses its first and
    // fourth items here.
    if (IsSeparator(item) && (previous == nullptr || IsSeparator(previous))) {
      stray.push_back(item);
    } else {
      previous = item;
    }
  }
  // A separator still held in `previous` ends the menu: the sixth item in that example, leaving A
  // S B. It is not in `stray` yet, so nothing is removed twice.
  if (previous != nullptr && IsSeparator(previous)) {
    stray.push_back(previous);
  }
  for (WebKitContextMenuItem* item : stray) {
    webkit_context_menu_remove(menu, item);
  }
}

}  // namespace

bool IsContextMenuActionKept(WebKitContextMenuAction action, bool dev_tools_enabled,
                             bool spell_checking_enabled) {
  switch (action) {
    // What stays in this page or only touches the clipboard, the editor or a media element.
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:  // in this view, so the policy decides
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return true;
    // "Learn" adds the word to the user's own dictionary; "ignore" lasts for the session.
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return spell_checking_enabled;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return dev_tools_enabled;
    // Custom items, which have no stock action, end up here too.
    default:
      return false;
  }
}

void FilterContextMenu(WebKitContextMenu* menu, bool dev_tools_enabled,
                       bool spell_checking_enabled) {
  std::vector<WebKitContextMenuItem*> dropped;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    // A separator reports NO_ACTION, which is kept, so separators pass this test and are left to
    // DropStraySeparators.
    if (!IsContextMenuActionKept(webkit_context_menu_item_get_stock_action(item), dev_tools_enabled,
                                 spell_checking_enabled)) {
      dropped.push_back(item);
      continue;
    }
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
      FilterContextMenu(submenu, dev_tools_enabled, spell_checking_enabled);
      // Counted after the recursion, which also removes stray separators, so a submenu left with
      // nothing but separators is empty by now.
      if (webkit_context_menu_get_n_items(submenu) == 0) {
        dropped.push_back(item);
      }
    }
  }
  for (WebKitContextMenuItem* item : dropped) {
    webkit_context_menu_remove(menu, item);
  }
  // Has to follow the removals: taking out the items between two separators is what makes them
  // neighbours.
  DropStraySeparators(menu);
}

}  // namespace tilvesen::browser
