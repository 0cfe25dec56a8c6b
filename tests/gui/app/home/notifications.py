#!/usr/bin/python3
"""Prints "ready", then the text of every notification that is shown, one a line, until the timeout.

  notifications.py --timeout S

An application speaks to the screen reader by showing an object whose role is notification: the
screen reader says its text then. The role and the text travel with each event, so an object this
listener has never seen, and one changed or gone since it was shown, is reported as it was.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def main(argv):
    args = argv[1:]
    if len(args) != 2 or args[0] != "--timeout":
        return 2
    try:
        timeout = min(float(args[1]), 120.0)
    except ValueError:
        return 2

    def on_showing(event):
        if event.detail1 != 1:
            return
        try:
            if event.source.get_role() != Atspi.Role.NOTIFICATION:
                return
            text = event.source.get_name()
        except GLib.Error:  # the sender may be gone
            return
        if text:
            print(text, flush=True)

    Atspi.set_timeout(2000, 5000)
    listener = Atspi.EventListener.new(on_showing)
    listener.register_full("object:state-changed:showing", ["accessible-role", "accessible-name"])
    print("ready", flush=True)
    GLib.timeout_add(int(timeout * 1000), lambda: Atspi.event_quit() and False)
    Atspi.event_main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
