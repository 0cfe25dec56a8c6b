#!/usr/bin/python3
"""Prints the accessibility tree that the process PID offers on the accessibility bus, one node a
line: depth, role and name separated by tabs. It asks the process itself (and the processes whose
objects it embeds, as a web view embeds its page) rather than the registry, so that it does not
depend on the process having registered there. Waits up to 10 s for a node with role WANTED (when
given) to show; exits 1 when the process offers no tree."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

ROOT = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"
MAX_NODES = 5000
TIMEOUT_MS = 2000


def a11y_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)[0]
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
             Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def call(bus, name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE,
                         TIMEOUT_MS, None)


def connections_of(bus, pid):
    names = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "ListNames", None, "(as)")[0]
    found = []
    for name in names:
        if not name.startswith(":"):
            continue
        try:
            owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]
        except GLib.Error:
            continue
        if owner == pid:
            found.append(name)
    return found


def walk(bus, name, path, depth, lines):
    if len(lines) >= MAX_NODES or depth > 64:
        return
    # By number, as screen readers read it: not every toolkit answers with a name.
    role = Atspi.role_get_name(Atspi.Role(call(bus, name, path, ACCESSIBLE, "GetRole", None, "(u)")[0]))
    label = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (ACCESSIBLE, "Name")), "(v)")[0]
    lines.append("%d\t%s\t%s" % (depth, role, label.replace("\n", " ")))
    count = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (ACCESSIBLE, "ChildCount")), "(v)")[0]
    # One by one: an embedded tree (a web view's page) is reached only this way.
    for index in range(count):
        child_name, child_path = call(bus, name, path, ACCESSIBLE, "GetChildAtIndex",
                                      GLib.Variant("(i)", (index,)), "((so))")[0]
        if child_path == "/org/a11y/atspi/null":
            continue
        try:
            walk(bus, child_name or name, child_path, depth + 1, lines)
        except GLib.Error as error:  # a child going away
            print(error.message, file=sys.stderr)


def main(argv):
    if len(argv) not in (2, 3):
        return 2
    pid = int(argv[1])
    wanted = argv[2] if len(argv) == 3 else None
    deadline = time.monotonic() + 10
    lines = []
    while True:
        try:
            bus = a11y_bus()
            for name in connections_of(bus, pid):
                tree = []
                try:
                    walk(bus, name, ROOT, 0, tree)
                except GLib.Error as error:  # not the toolkit's connection
                    print(error.message, file=sys.stderr)
                if len(tree) > len(lines):
                    lines = tree
        except GLib.Error as error:  # the bus starting up, or busy
            print(error.message, file=sys.stderr)
        done = lines and (wanted is None or any(line.split("\t")[1] == wanted for line in lines))
        if done or time.monotonic() >= deadline:
            break
        time.sleep(0.2)
    print("\n".join(lines))
    return 0 if lines else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
