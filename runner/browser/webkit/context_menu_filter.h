// The page's context menu without the entries that would leave the navigation policy: a new
// window, a download of any address, and the inspector unless developer tools are on; and without
// the spelling entries while spell checking is off (the engine offers guesses from the last
// dictionary it loaded even then). Entries are kept by stock action, so an action the engine adds
// later stays out until it is listed.
#pragma once

#include <webkit2/webkit2.h>

namespace tilvesen::browser {

bool IsContextMenuActionKept(WebKitContextMenuAction action, bool dev_tools_enabled,
                             bool spell_checking_enabled);
// Also in submenus; separators left at an end or doubled go too, and so does an emptied submenu.
void FilterContextMenu(WebKitContextMenu* menu, bool dev_tools_enabled,
                       bool spell_checking_enabled);

}  // namespace tilvesen::browser
