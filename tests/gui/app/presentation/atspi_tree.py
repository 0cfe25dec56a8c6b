#!/usr/bin/python3
"""Prints the accessibility tree of the application with process id PID, one node a line:
depth, role and name separated by tabs. Exits 1 when no such application shows within 10 s."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_NODES = 5000


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application going away
            continue
    return None


def walk(node, depth, lines):
    if node is None or len(lines) >= MAX_NODES:
        return
    lines.append("%d\t%s\t%s" % (depth, node.get_role_name(), node.get_name() or ""))
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), depth + 1, lines)


def main(argv):
    pid = int(argv[1])
    Atspi.set_timeout(2000, 5000)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            app = application(pid)
            if app is not None and app.get_child_count() > 0:
                lines = []
                walk(app, 0, lines)
                print("\n".join(lines))
                return 0
        except Exception as error:  # the registry starting up, or the bus busy
            print(error, file=sys.stderr)
        time.sleep(0.1)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
